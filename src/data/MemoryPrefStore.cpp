/*
 * Keeps settings in one map of int or string values and finished games in a list in playing order.
 * A key has one value of one type at a time, and nothing reaches the disk.
 */
#include "data/MemoryPrefStore.h"

#include <algorithm>

namespace glint {

int MemoryPrefStore::getInt(std::string_view key) {
    const auto found = values_.find(key);
    // A missing key and a key holding a string both give 0; getString likewise gives an empty
    // string for an int.
    const int* value = found == values_.end() ? nullptr : std::get_if<int>(&found->second);
    return value ? *value : 0;
}

std::string MemoryPrefStore::getString(std::string_view key) {
    const auto found = values_.find(key);
    const std::string* value = found == values_.end() ? nullptr : std::get_if<std::string>(&found->second);
    return value ? *value : std::string();
}

void MemoryPrefStore::setInt(std::string_view key, int value) {
    // Replaces the old value even when it was a string.
    values_.insert_or_assign(std::string(key), value);
}

void MemoryPrefStore::setString(std::string_view key, std::string_view value) {
    values_.insert_or_assign(std::string(key), std::string(value));
}

std::vector<PrefStore::Entry> MemoryPrefStore::entries() {
    std::vector<Entry> all;
    for (const auto& [key, value] : values_) {
        all.push_back({key, value});
    }
    return all;
}

std::vector<PrefStore::Game> MemoryPrefStore::bestGames(std::size_t count) {
    return best(games_, count);
}

std::vector<PrefStore::Game> MemoryPrefStore::best(std::vector<Game> games, std::size_t count) {
    // The stable sort keeps equal scores in playing order: from 50, 80, 50 with a count of 2 come
    // 80 and the earlier 50.
    std::stable_sort(games.begin(), games.end(),
                     [](const Game& a, const Game& b) { return a.score > b.score; });
    if (games.size() > count) {
        games.resize(count);
    }
    return games;
}

} // namespace glint

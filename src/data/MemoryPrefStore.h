#pragma once

#include "data/PrefStore.h"

#include <map>

namespace glint {

// A preference store that lasts as long as the process: for tests, and for a run whose data folder cannot
// be written.
class MemoryPrefStore : public PrefStore {
public:
    int getInt(std::string_view key) override;
    std::string getString(std::string_view key) override;
    void setInt(std::string_view key, int value) override;
    void setString(std::string_view key, std::string_view value) override;
    std::vector<Entry> entries() override;
    void addGame(const Game& game) override { games_.push_back(game); }
    std::vector<Game> bestGames(std::size_t count) override;
    int gamesPlayed() override { return static_cast<int>(games_.size()); }
    bool persistent() const override { return false; }

    // The `count` best of `games`, given in the order they were played.
    static std::vector<Game> best(std::vector<Game> games, std::size_t count);

private:
    std::map<std::string, std::variant<int, std::string>, std::less<>> values_;
    std::vector<Game> games_;
};

} // namespace glint

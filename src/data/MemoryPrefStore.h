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
    bool persistent() const override { return false; }

private:
    std::map<std::string, std::variant<int, std::string>, std::less<>> values_;
};

} // namespace glint

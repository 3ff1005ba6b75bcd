#pragma once

#include <filesystem>
#include <string>

namespace glint {

// The folders the game makes for itself (the data and cache folders): for their owner alone, and only the
// ones a path really needs, so that "a/../b" makes "b" and no "a". Folders that exist keep their access.
class PrivateFolder {
public:
    PrivateFolder() = delete;

    // `path` made absolute, its existing part resolved (links followed) and the rest without "." and "..",
    // which is what the system reaches through it.
    static std::filesystem::path resolve(const std::filesystem::path& path);
    // Makes the resolved `path` and its missing parents with access for the owner alone. False, with the
    // reason, when one cannot be made.
    static bool make(const std::filesystem::path& path, std::string& reason);
};

} // namespace glint

/*
 * Resolves a path to absolute form, then makes its folders from the root down, stopping at the
 * first failure.
 */
#include "data/PrivateFolder.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <system_error>

namespace glint {

namespace fs = std::filesystem;

fs::path PrivateFolder::resolve(const fs::path& path) {
    std::error_code error;
    fs::path resolved = fs::weakly_canonical(path, error);
    return error ? fs::absolute(path, error).lexically_normal() : resolved;
}

bool PrivateFolder::make(const fs::path& path, std::string& reason) {
    fs::path folder;
    std::error_code error;
    for (const fs::path& part : resolve(path)) {
        folder /= part;
        // Fails for a folder that already exists too, "/" being the first; the directory check
        // below lets those pass.
        if (::mkdir(folder.c_str(), 0700) == 0) {
            continue;
        }
        // Saved first, as the directory check may overwrite errno.
        const int cause = errno;
        if (!fs::is_directory(folder, error)) {
            reason = "cannot make " + folder.string() + ": " + std::strerror(cause);
            return false;
        }
    }
    return true;
}

} // namespace glint

#pragma once

#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace glint::server {

// Replies given in place of the real ones, for tests of the game's handling of odd servers. The file is a
// JSON array of objects, used in order, each once:
//     [{"synctype": "branddata", "status": 200, "body": "not json"}, {"body": "{\"state\":7}"}]
// An entry answers the next post whose "synctype" equals its own ("" or absent: any post). "status" is
// 200 when absent. Once no entry matches, the server answers as usual.
class CannedReplies {
public:
    struct Reply {
        std::string synctype;
        int status = 200;
        std::string body;
    };

    explicit CannedReplies(std::vector<Reply> replies = {}) : replies_(std::move(replies)) {}
    // Throw std::runtime_error, saying what is wrong, for a file that cannot be read or is malformed.
    static std::vector<Reply> load(const std::filesystem::path& file);
    static std::vector<Reply> parse(std::string_view text);

    // The next unused entry for a post of this synctype; thread-safe.
    std::optional<Reply> take(std::string_view synctype);

private:
    std::mutex mutex_;
    std::vector<Reply> replies_;
};

} // namespace glint::server

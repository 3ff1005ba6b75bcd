/*
 * Reads a list of prepared replies from JSON and hands them out one at a time. load passes the
 * whole file to parse, which checks each entry and throws at the first bad one, so a list is taken
 * completely or not at all. take then searches the stored list under the mutex and removes what it
 * returns.
 */
#include "server/CannedReplies.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace glint::server {

std::vector<CannedReplies::Reply> CannedReplies::load(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read the canned replies in " + file.string());
    std::ostringstream text;
    text << in.rdbuf();
    return parse(text.str());
}

std::vector<CannedReplies::Reply> CannedReplies::parse(std::string_view text) {
    using json = nlohmann::json;
    // With exceptions off, broken JSON gives a discarded value, which is no array, so the next
    // test reports it too.
    const json list = json::parse(text, nullptr, false);
    if (!list.is_array())
        throw std::runtime_error("canned replies: the file must hold a JSON array");
    std::vector<Reply> replies;
    for (const json& entry : list) {
        if (!entry.is_object() || !entry.contains("body") || !entry["body"].is_string())
            throw std::runtime_error("canned replies: every entry needs a \"body\" text");
        Reply reply{.body = entry["body"].get<std::string>()};
        // Operator[] on a const object needs the key to exist, hence contains first.
        if (entry.contains("synctype")) {
            if (!entry["synctype"].is_string())
                throw std::runtime_error("canned replies: \"synctype\" must be a text");
            reply.synctype = entry["synctype"].get<std::string>();
        }
        if (entry.contains("status")) {
            const json& status = entry["status"];
            if (!status.is_number_integer() || status.get<int>() < 100 || status.get<int>() > 599)
                throw std::runtime_error("canned replies: \"status\" must be an HTTP status from 100 to 599");
            reply.status = status.get<int>();
        }
        replies.push_back(std::move(reply));
    }
    return replies;
}

std::optional<CannedReplies::Reply> CannedReplies::take(std::string_view synctype) {
    const std::lock_guard lock(mutex_);
    for (auto it = replies_.begin(); it != replies_.end(); ++it) {
        // List order decides, not the closer match: an entry without a synctype placed first is
        // taken before a later one that names the post's own.
        if (it->synctype.empty() || it->synctype == synctype) {
            // Moved out first, because erase destroys the element.
            Reply reply = std::move(*it);
            replies_.erase(it);
            return reply;
        }
    }
    return std::nullopt;
}

} // namespace glint::server

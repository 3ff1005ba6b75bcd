/*
 * Turns a post into one line of JSON and appends it to the record file, with a lock around the
 * write so that lines of different threads do not mix.
 */
#include "server/RequestRecorder.h"

#include <nlohmann/json.hpp>

#include <stdexcept>

namespace glint::server {

RequestRecorder::RequestRecorder(const std::filesystem::path& file) : out_(file, std::ios::app) {
    if (!out_)
        throw std::runtime_error("cannot write the record file " + file.string());
}

void RequestRecorder::record(std::string_view path, std::string_view body,
                             const std::optional<FormFields>& fields) {
    using json = nlohmann::json;
    json line = {{"path", path}, {"body", body}, {"fields", nullptr}};
    if (fields) {
        // A form without fields gives [], which stays distinct from the null of a malformed body.
        line["fields"] = json::array();
        for (const auto& [name, value] : *fields)
            line["fields"].push_back({name, value});
    }
    // Bytes that are not UTF-8 become U+FFFD; by default dump() would throw on them. The text is
    // built before the lock, which then covers only the writing.
    const std::string text = line.dump(-1, ' ', false, json::error_handler_t::replace);
    const std::lock_guard lock(mutex_);
    out_ << text << '\n';
    out_.flush();
}

} // namespace glint::server

#pragma once

#include "server/FormParser.h"

#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <string_view>

namespace glint::server {

// Writes every post the server receives to a file, one JSON object a line, flushed at once:
//     {"path":"/","body":"synctype=branddata&...","fields":[["synctype","branddata"],...]}
// "fields" is null when the body is not a well-formed form. Thread-safe.
class RequestRecorder {
public:
    // Appends to `file`; throws std::runtime_error when it cannot be opened.
    explicit RequestRecorder(const std::filesystem::path& file);

    void record(std::string_view path, std::string_view body, const std::optional<FormFields>& fields);

private:
    std::mutex mutex_;
    std::ofstream out_;
};

} // namespace glint::server

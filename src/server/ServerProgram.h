#pragma once

#include "server/GlintServer.h"

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace glint::server {

// The glintfall-server command line:
//     glintfall-server [--port N] [--host ADDRESS] [--db FILE] [--icons DIR] [--icon-port N]
//                      [--max-connections N] [--max-per-address N] [--timeout SECONDS] [--threads N]
//                      [--replies FILE] [--record FILE]
//     glintfall-server config show [--db FILE]
//     glintfall-server config set KEY VALUE [--db FILE]
// `config set` stores a value after checking it against its setting, then shows them all, as `config show`
// does, each with its value or its default.
class ServerProgram {
public:
    enum class Mode { Serve, ConfigShow, ConfigSet, Help };

    Mode mode = Mode::Serve;
    std::string host = "127.0.0.1";
    int port;
    int iconPort = -1;
    GlintServer::Limits limits; // threads 0: as many as the store serves calls at once
    std::string db = "glintfall-server.db";
    std::string icons;
    std::string replies;
    std::string record;
    std::string key;
    std::string value;

    ServerProgram();
    // Nothing, with `error` saying why, for a command line that does not parse.
    static std::optional<ServerProgram> parse(const std::vector<std::string>& args, std::string& error);
    static std::string usage();

    // Runs the command; the exit status. Serving runs until SIGINT or SIGTERM and first writes the line
    // "glintfall-server listening on HOST:PORT" to `out` (the port that was bound, also for --port 0).
    int run(std::ostream& out, std::ostream& err) const;

private:
    int serve(std::ostream& out, std::ostream& err) const;
};

} // namespace glint::server

/*
 * Turns the command line into a ServerProgram and carries it out. parse() fills the fields or
 * gives an error text; run() then prints the help, shows or changes the settings in the store, or
 * hands over to serve(). serve() fits the limits to the system, opens the store, builds the
 * services on it and the server on them, and stays in the server's loop until it ends or a signal
 * stops it. The order in serve() matters: signals are blocked before its threads start, and what
 * the server points to is declared before it.
 */
#include "server/ServerProgram.h"

#include "server/CannedReplies.h"
#include "server/ConfigKeys.h"
#include "server/GlintServer.h"
#include "server/LeaderboardService.h"
#include "server/PrintableText.h"
#include "server/RequestRecorder.h"
#include "server/ServerStore.h"
#include "server/SyncService.h"

#include <algorithm>
#include <atomic>
#include <csignal>
#include <iostream>
#include <memory>
#include <pthread.h>
#include <stdexcept>
#include <sys/resource.h>
#include <thread>

namespace glint::server {

namespace {
// Gives nullopt both for text that is not a number and for one outside 0 to 65535; parse() words
// the error.
std::optional<int> parsePort(const std::string& text) {
    const std::optional<int> port = ConfigKeys::parseInteger(text);
    if (!port || *port < 0 || *port > 65535)
        return std::nullopt;
    return port;
}

// The bounds of the HTTP limits on the command line.
struct LimitOption {
    const char* name;
    // Points to the member of Limits that the option sets, so one branch of parse() serves the
    // whole table.
    unsigned GlintServer::Limits::*field;
    int least;
    int most;
};
// --threads starts at 1, which leaves 0 free to mean that the option was not given.
constexpr LimitOption LIMIT_OPTIONS[] = {
    {"--max-connections", &GlintServer::Limits::connections, 1, 100000},
    {"--max-per-address", &GlintServer::Limits::perAddress, 0, 100000},
    {"--timeout", &GlintServer::Limits::timeoutSeconds, 1, 600},
    {"--threads", &GlintServer::Limits::threads, 1, 64},
};

// Every connection is a file: the soft limit on open files (1024 under systemd) goes up to the hard one, and
// the connection limit down to what the files allow.
void fitFileLimit(GlintServer::Limits& limits, std::ostream& err) {
    constexpr rlim_t SPARE = 64; // the database, the log, the listening sockets, the event loops
    rlimit files{};
    if (getrlimit(RLIMIT_NOFILE, &files) != 0)
        return;
    // For 2048 connections this is 2112 files.
    const rlim_t wanted = limits.connections + SPARE;
    if (files.rlim_cur < wanted) {
        files.rlim_cur = std::min(wanted, files.rlim_max);
        setrlimit(RLIMIT_NOFILE, &files);
        // Read again because setrlimit may have been refused: the check below goes by the limit
        // really in force.
        getrlimit(RLIMIT_NOFILE, &files);
    }
    if (files.rlim_cur < wanted) {
        // With 1024 files 960 connections are served. At 128 files or fewer, taking the spare away
        // would leave too little or wrap below zero, so the number is fixed at 64.
        const rlim_t fit = files.rlim_cur > 2 * SPARE ? files.rlim_cur - SPARE : SPARE;
        err << "glintfall-server: only " << files.rlim_cur << " open files are allowed; serving at most "
            << fit << " connections (raise LimitNOFILE or ulimit -n)\n";
        limits.connections = static_cast<unsigned>(fit);
    }
}
} // namespace

ServerProgram::ServerProgram() : port(GlintServer::DEFAULT_PORT) {
    // 0 stands for "not given"; serve() replaces it once the store is open.
    limits.threads = 0;
}

std::string ServerProgram::usage() {
    std::string text =
        "usage: glintfall-server [--port N] [--host ADDRESS] [--db FILE] [--icons DIR] "
        "[--icon-port N]\n"
        "                        [--max-connections N] [--max-per-address N] [--timeout SECONDS]\n"
        "                        [--threads N] [--replies FILE] [--record FILE]\n"
        "       glintfall-server config show [--db FILE]\n"
        "       glintfall-server config set KEY VALUE [--db FILE]\n\n"
        "Serves Glintfall's registration, online configuration, score upload and leaderboard\n"
        "(GET /leaderboard) on port 7538 (--port 0: any free port) of 127.0.0.1 (--host\n"
        "0.0.0.0: every address), and the promotion icons of --icons DIR under /images/icon/,\n"
        "also on --icon-port when given.\n"
        "--db FILE is a SQLite file, made when missing; a PostgreSQL URI (postgresql://...)\n"
        "in its place names a database that several servers may share.\n"
        "At most --max-connections (2048) connections are served at once, --max-per-address (8)\n"
        "of them from one address (0: no limit; behind a proxy, which is one address for all);\n"
        "a connection idle for --timeout (5) seconds, or that takes longer to deliver a request,\n"
        "is dropped. --threads event loops share the connections: by default 1 with SQLite,\n"
        "8 with PostgreSQL (one for each connection the server opens to it).\n"
        "--replies FILE gives canned replies for tests; --record FILE appends every post.\n\n"
        "Settings:\n";
    // Listed from ConfigKeys, so a new setting appears in the help without a change here.
    for (const ConfigKeys::Key& key : ConfigKeys::all())
        text += "  " + std::string(key.name) + " (default \"" + std::string(key.fallback) +
                "\"): " + std::string(key.meaning) + "\n";
    return text;
}

// Reads the arguments from left to right and stops at the first error, with `error` set and
// nullopt returned. When an option is repeated, the last value counts.
std::optional<ServerProgram> ServerProgram::parse(const std::vector<std::string>& args, std::string& error) {
    ServerProgram program;
    // The words of a command are gathered apart from the options, so "config --db FILE show" means
    // the same as "config show --db FILE".
    std::vector<std::string> words;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--help" || arg == "-h") {
            program.mode = Mode::Help;
            return program;
        }
        // A single dash does not make an option, so a negative VALUE such as -5 reaches `config
        // set` as a word.
        if (!arg.starts_with("--")) {
            words.push_back(arg);
            continue;
        }
        std::string name = arg;
        std::string value;
        // Both "--port=80" and "--port 80" are taken. Only the first "=" splits, so "--db=a=b"
        // gives the value "a=b".
        if (const std::size_t eq = arg.find('='); eq != std::string::npos) {
            name = arg.substr(0, eq);
            value = arg.substr(eq + 1);
        } else if (i + 1 < args.size()) {
            // The next argument is taken whatever it looks like, and the index moves past it, so
            // "--db --help" names a database and does not ask for help.
            value = args[++i];
        } else {
            error = arg + " needs a value";
            return std::nullopt;
        }
        if (name == "--port" || name == "--icon-port") {
            const std::optional<int> port = parsePort(value);
            if (!port) {
                error = name + " takes a port from 0 to 65535";
                return std::nullopt;
            }
            (name == "--port" ? program.port : program.iconPort) = *port;
        } else if (const auto limit = std::find_if(std::begin(LIMIT_OPTIONS), std::end(LIMIT_OPTIONS),
                                                   [&name](const LimitOption& o) { return name == o.name; });
                   limit != std::end(LIMIT_OPTIONS)) {
            const std::optional<int> number = ConfigKeys::parseInteger(value);
            if (!number || *number < limit->least || *number > limit->most) {
                error = name + " takes a number from " + std::to_string(limit->least) + " to " +
                        std::to_string(limit->most);
                return std::nullopt;
            }
            // The bounds above start at 0 or more, so the cast cannot meet a negative number.
            program.limits.*(limit->field) = static_cast<unsigned>(*number);
        } else if (name == "--host") {
            program.host = value;
        } else if (name == "--db") {
            program.db = value;
        } else if (name == "--icons") {
            program.icons = value;
        } else if (name == "--replies") {
            program.replies = value;
        } else if (name == "--record") {
            program.record = value;
        } else {
            error = "unknown option " + name;
            return std::nullopt;
        }
    }
    // Without a command the mode keeps its initial value.
    if (words.empty())
        return program;
    if (words[0] == "config" && words.size() == 2 && words[1] == "show") {
        program.mode = Mode::ConfigShow;
        return program;
    }
    if (words[0] == "config" && words.size() == 4 && words[1] == "set") {
        program.mode = Mode::ConfigSet;
        program.key = words[2];
        program.value = words[3];
        return program;
    }
    // Also reached by `config` with a wrong number of words.
    error = "unknown command \"" + words[0] + "\"";
    return std::nullopt;
}

// Returns the exit status: 0 for success, 2 for a setting that is refused, 1 for a
// std::runtime_error, whose text goes to `err`.
int ServerProgram::run(std::ostream& out, std::ostream& err) const {
    try {
        if (mode == Mode::Help) {
            out << usage();
            return 0;
        }
        if (mode == Mode::Serve)
            return serve(out, err);
        const std::unique_ptr<ServerStore> opened = ServerStore::open(db, err);
        ServerStore& store = *opened;
        if (mode == Mode::ConfigSet) {
            // Checked before the store is touched, so a refused value leaves the old one in place.
            if (const std::optional<std::string> why = ConfigKeys::check(key, value)) {
                err << "glintfall-server: " << *why << '\n';
                return 2;
            }
            store.setConfig(key, value);
        }
        // Reached by `config set` too, which thus shows all the settings after its change.
        for (const ConfigKeys::Key& k : ConfigKeys::all()) {
            // Used only to mark the defaults; the text printed comes from ConfigKeys.
            const std::optional<std::string> stored = store.config(std::string(k.name));
            // A value written into the database by other means than `config set` may hold anything.
            out << k.name << " = " << PrintableText::escape(ConfigKeys::text(store, k.name))
                << (stored ? "" : " (default)") << '\n';
        }
        return 0;
    } catch (const std::runtime_error& e) {
        err << "glintfall-server: " << e.what() << '\n';
        return 1;
    }
}

int ServerProgram::serve(std::ostream& out, std::ostream& err) const {
    // SIGINT and SIGTERM are taken by one waiting thread, which stops the server; the request threads
    // inherit the blocked mask.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    // sigwait() below needs the signals blocked: unblocked, they would end the process by their
    // default action.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    // Writing to a connection the client has closed then fails with an error instead of killing
    // the process.
    std::signal(SIGPIPE, SIG_IGN);
    // A copy, since serve() is const and the fitted numbers hold for this run only.
    GlintServer::Limits fitted = limits;
    fitFileLimit(fitted, err);

    const std::unique_ptr<ServerStore> store = ServerStore::open(db, err);
    // The store says how many calls it can take at once, 8 for PostgresStore; a number given with
    // --threads stands.
    if (fitted.threads == 0)
        fitted.threads = store->concurrentCalls();
    SyncService service(*store);
    LeaderboardService leaderboard(*store);
    std::optional<CannedReplies> canned;
    if (!replies.empty())
        canned.emplace(CannedReplies::load(replies));
    std::optional<RequestRecorder> recorder;
    if (!record.empty())
        recorder.emplace(record);
    // The server gets pointers to the locals above. Being declared after them, it is destroyed
    // before them.
    GlintServer server(service, {.host = host,
                                 .port = port,
                                 .iconPort = iconPort,
                                 .icons = icons,
                                 .canned = canned ? &*canned : nullptr,
                                 .recorder = recorder ? &*recorder : nullptr,
                                 .limits = fitted,
                                 .leaderboard = &leaderboard});
    // Bound before the line below is printed, so that with --port 0 the line names the port really
    // taken; std::endl flushes it for a program that waits to read it.
    const int bound = server.bind();
    out << "glintfall-server listening on " << host << ':' << bound;
    if (server.iconPort() >= 0)
        out << " (icons also on " << host << ':' << server.iconPort() << ')';
    out << std::endl;

    std::atomic<bool> signalled = false;
    std::thread stopper([&server, &signalled, stopSignals] {
        int signal = 0;
        sigwait(&stopSignals, &signal);
        // Set before stop(): run() may return as soon as the server is stopped, and the check
        // after it must already see true.
        signalled = true;
        server.stop();
    });
    server.run();
    // The signal goes to that one thread and ends its sigwait(); without it, join() would wait for
    // a signal from outside.
    if (!signalled) // the server ended on its own: release the waiting thread
        pthread_kill(stopper.native_handle(), SIGTERM);
    // The thread uses `server` and `signalled` by reference, so it must end before they are
    // destroyed.
    stopper.join();
    err << "glintfall-server: stopped\n";
    return 0;
}

} // namespace glint::server

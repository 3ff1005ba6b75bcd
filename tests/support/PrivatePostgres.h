#pragma once

#include "support/Shell.h"

#include <libpq-fe.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace glint::test {

// A PostgreSQL server of this process's own: a cluster made by initdb in a folder of its own under /tmp,
// reached only by a Unix socket in that folder (no TCP port, so that clusters of programs running side by
// side never meet), stopped and removed by the destructor. PostgreSQL refuses to run as root, so as root
// the cluster belongs to the user "nobody". The tests (PostgresCluster) and bench/server-load use it.
class PrivatePostgres {
public:
    static constexpr const char* USER = "glint";
    static constexpr int PORT = 5432; // names the socket file only

    // `settings` are the server's "NAME=VALUE" settings beyond its defaults, each handed to it as "-c".
    // Throws std::runtime_error, with PostgreSQL's reason, when the cluster cannot be made or started.
    explicit PrivatePostgres(const std::vector<std::string>& settings)
        : bin_(binDir()), as_(geteuid() == 0 ? "setpriv --reuid=65534 --regid=65534 --clear-groups " : "") {
        stopOrphans();
        // Short: a socket's path has at most 107 bytes.
        std::string pattern = std::string(PREFIX) + std::to_string(getpid()) + "-XXXXXX";
        if (!mkdtemp(pattern.data()))
            throw std::runtime_error("PrivatePostgres: cannot make a folder under /tmp");
        dir_ = pattern;
        std::filesystem::create_directory(dir_ / "sock");
        if (!as_.empty())
            shell("chown -R 65534:65534 " + dir_.string());
        // ICU's English collation sorts unlike the bytes, as a maker's database most likely does.
        const ShellResult made =
            shell(as_ + bin_ + "/initdb -D " + dataDir() + " -A trust -U " + USER +
                  " -E UTF8 --locale=C.UTF-8 --locale-provider=icu --icu-locale=en --no-sync 2>&1");
        if (made.code != 0)
            fail("initdb failed: " + made.out);
        running_ = true; // from here on stop() has something to stop
        std::string options = "-k " + socketDir() + " -c listen_addresses='' -p " + std::to_string(PORT);
        for (const std::string& setting : settings)
            options += " -c " + setting;
        const ShellResult started = shell(as_ + bin_ + "/pg_ctl -D " + dataDir() + " -l " + logFile() +
                                          " -o \"" + options + "\" -w start 2>&1");
        if (started.code != 0)
            fail("pg_ctl start failed: " + started.out + " " + shell("cat " + logFile()).out);
    }

    PrivatePostgres(const PrivatePostgres&) = delete;
    PrivatePostgres& operator=(const PrivatePostgres&) = delete;
    ~PrivatePostgres() { stop(); }

    // A new, empty database; returns its connection URI.
    std::string createDatabase(const std::string& name) const {
        execute("CREATE DATABASE " + name);
        return uri(name);
    }
    std::string uri(const std::string& database) const {
        return "postgresql:///" + database + "?host=" + socketDir() + "&port=" + std::to_string(PORT) +
               "&user=" + USER;
    }
    // Runs SQL on the "postgres" database as the cluster's owner.
    void execute(const std::string& sql) const {
        PGconn* conn = PQconnectdb(
            ("host=" + socketDir() + " port=" + std::to_string(PORT) + " user=" + USER + " dbname=postgres")
                .c_str());
        std::string why;
        if (PQstatus(conn) != CONNECTION_OK) {
            why = PQerrorMessage(conn);
        } else {
            PGresult* result = PQexec(conn, sql.c_str());
            const ExecStatusType status = PQresultStatus(result);
            if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
                why = PQresultErrorMessage(result);
            PQclear(result);
        }
        PQfinish(conn);
        if (!why.empty())
            throw std::runtime_error("PrivatePostgres: \"" + sql + "\" failed: " + why);
    }

    std::string dataDir() const { return (dir_ / "data").string(); }
    std::string socketDir() const { return (dir_ / "sock").string(); }
    std::string logFile() const { return (dir_ / "log").string(); }

private:
    // A program that crashed left its cluster running: the folder names the process.
    void stopOrphans() const {
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator("/tmp", ec)) {
            const std::string name = entry.path().string();
            if (!name.starts_with(PREFIX))
                continue;
            const int pid = std::atoi(name.c_str() + std::string_view(PREFIX).size());
            if (pid <= 0 || kill(pid, 0) == 0 || errno != ESRCH)
                continue;
            shell(as_ + bin_ + "/pg_ctl -D " + (entry.path() / "data").string() +
                  " -m immediate -w stop 2>&1");
            std::filesystem::remove_all(entry.path(), ec);
        }
    }

    void stop() {
        if (running_)
            shell(as_ + bin_ + "/pg_ctl -D " + dataDir() + " -m immediate -w stop 2>&1");
        running_ = false;
        std::error_code ec;
        if (!dir_.empty())
            std::filesystem::remove_all(dir_, ec);
        dir_.clear();
    }

    [[noreturn]] void fail(const std::string& why) {
        stop();
        throw std::runtime_error("PrivatePostgres: " + why);
    }

    // Debian keeps the server's programs by major version; the newest installed one is taken.
    static std::string binDir() {
        int newest = 0;
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator("/usr/lib/postgresql", ec)) {
            const std::string name = entry.path().filename().string();
            const int version = std::atoi(name.c_str());
            if (version > newest && std::filesystem::exists(entry.path() / "bin" / "initdb"))
                newest = version;
        }
        if (newest == 0)
            throw std::runtime_error("PrivatePostgres: no /usr/lib/postgresql/*/bin/initdb; install "
                                     "\"postgresql\" (scripts/install-deps)");
        return "/usr/lib/postgresql/" + std::to_string(newest) + "/bin";
    }

    static constexpr const char* PREFIX = "/tmp/glintfall-pg-";

    const std::string bin_;
    const std::string as_; // runs a command as the cluster's owner
    std::filesystem::path dir_;
    bool running_ = false;
};

} // namespace glint::test

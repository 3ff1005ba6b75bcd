#pragma once

#include "support/Shell.h"

#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <unistd.h>

namespace glint::test {

// A private PostgreSQL server for the tests of one executable: a cluster made by initdb in a folder of its
// own under /tmp, reached only by a Unix socket in that folder (no TCP port, so clusters of tests running
// side by side never meet), removed when the tests end. PostgreSQL refuses to run as root, so as root the
// cluster belongs to the user "nobody".
//
// shared() starts it at its first use, so that tests which do not need it do not wait for it; a cluster
// that cannot start throws, which fails the test that asked, with the reason. Each test takes a database
// of its own from createDatabase().
class PostgresCluster {
public:
    static constexpr const char* USER = "glint";
    static constexpr int PORT = 5432; // names the socket file only

    static PostgresCluster& shared() {
        const std::lock_guard lock(sharedMutex());
        std::unique_ptr<PostgresCluster>& cluster = instance();
        if (!cluster)
            cluster.reset(new PostgresCluster());
        return *cluster;
    }

    PostgresCluster(const PostgresCluster&) = delete;
    PostgresCluster& operator=(const PostgresCluster&) = delete;
    ~PostgresCluster() { stop(); }

    // A connection URI for a new, empty database.
    std::string createDatabase() {
        const std::string name = "case_" + std::to_string(getpid()) + "_" + std::to_string(++databases_);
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
            throw std::runtime_error("PostgresCluster: \"" + sql + "\" failed: " + why);
    }

private:
    // Stops the shared cluster once the tests have run.
    class Environment : public ::testing::Environment {
    public:
        void TearDown() override {
            const std::lock_guard lock(sharedMutex());
            instance().reset();
        }
    };

    static std::mutex& sharedMutex() {
        static std::mutex mutex;
        return mutex;
    }
    static std::unique_ptr<PostgresCluster>& instance() {
        static std::unique_ptr<PostgresCluster> cluster;
        return cluster;
    }
    static inline ::testing::Environment* const environment_ =
        ::testing::AddGlobalTestEnvironment(new Environment);

    PostgresCluster()
        : bin_(binDir()), as_(geteuid() == 0 ? "setpriv --reuid=65534 --regid=65534 --clear-groups " : "") {
        stopOrphans();
        // Short: a socket's path has at most 107 bytes.
        std::string pattern = std::string(PREFIX) + std::to_string(getpid()) + "-XXXXXX";
        if (!mkdtemp(pattern.data()))
            throw std::runtime_error("PostgresCluster: cannot make a folder under /tmp");
        dir_ = pattern;
        std::filesystem::create_directory(dir_ / "sock");
        if (!as_.empty())
            shell("chown -R 65534:65534 " + dir_.string());
        // ICU's English collation sorts unlike the bytes, as a maker's database most likely does.
        const ShellResult made =
            shell(as_ + bin_ + "/initdb -D " + (dir_ / "data").string() + " -A trust -U " + USER +
                  " -E UTF8 --locale=C.UTF-8 --locale-provider=icu --icu-locale=en --no-sync 2>&1");
        if (made.code != 0)
            fail("initdb failed: " + made.out);
        running_ = true; // from here on stop() has something to stop
        // A throwaway cluster: no fsync, small shared memory, as several may run at once.
        const ShellResult started =
            shell(as_ + bin_ + "/pg_ctl -D " + (dir_ / "data").string() + " -l " + (dir_ / "log").string() +
                  " -o \"-k " + socketDir() + " -c listen_addresses='' -p " + std::to_string(PORT) +
                  " -c fsync=off -c shared_buffers=16MB -c max_connections=50\" -w start 2>&1");
        if (started.code != 0)
            fail("pg_ctl start failed: " + started.out + " " + shell("cat " + (dir_ / "log").string()).out);
    }

    // A test executable that crashed left its cluster running: the folder names the process.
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

    std::string socketDir() const { return (dir_ / "sock").string(); }

    void stop() {
        if (running_)
            shell(as_ + bin_ + "/pg_ctl -D " + (dir_ / "data").string() + " -m immediate -w stop 2>&1");
        running_ = false;
        std::error_code ec;
        if (!dir_.empty())
            std::filesystem::remove_all(dir_, ec);
        dir_.clear();
    }

    [[noreturn]] void fail(const std::string& why) {
        stop();
        throw std::runtime_error("PostgresCluster: " + why);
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
            throw std::runtime_error("PostgresCluster: no /usr/lib/postgresql/*/bin/initdb; install "
                                     "\"postgresql\" (scripts/install-deps)");
        return "/usr/lib/postgresql/" + std::to_string(newest) + "/bin";
    }

    static constexpr const char* PREFIX = "/tmp/glintfall-pg-";

    const std::string bin_;
    const std::string as_; // runs a command as the cluster's owner
    std::filesystem::path dir_;
    bool running_ = false;
    int databases_ = 0;
};

} // namespace glint::test

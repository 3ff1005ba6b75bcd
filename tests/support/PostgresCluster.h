#pragma once

#include "support/PrivatePostgres.h"

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <unistd.h>

namespace glint::test {

// The private PostgreSQL server of one test executable (see PrivatePostgres), removed when the tests end.
//
// shared() starts it at its first use, so that tests which do not need it do not wait for it; a cluster
// that cannot start throws, which fails the test that asked, with the reason. Each test takes a database
// of its own from createDatabase().
class PostgresCluster {
public:
    static constexpr const char* USER = PrivatePostgres::USER;
    static constexpr int PORT = PrivatePostgres::PORT;

    static PostgresCluster& shared() {
        const std::lock_guard lock(sharedMutex());
        std::unique_ptr<PostgresCluster>& cluster = instance();
        if (!cluster)
            cluster.reset(new PostgresCluster());
        return *cluster;
    }

    PostgresCluster(const PostgresCluster&) = delete;
    PostgresCluster& operator=(const PostgresCluster&) = delete;

    // A connection URI for a new, empty database.
    std::string createDatabase() {
        return server_.createDatabase("case_" + std::to_string(getpid()) + "_" +
                                      std::to_string(++databases_));
    }
    std::string uri(const std::string& database) const { return server_.uri(database); }
    void execute(const std::string& sql) const { server_.execute(sql); }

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

    // A throwaway cluster: no fsync, small shared memory, as several may run at once.
    PostgresCluster() : server_({"fsync=off", "shared_buffers=16MB", "max_connections=50"}) {}

    PrivatePostgres server_;
    int databases_ = 0;
};

} // namespace glint::test

// Load on glintfall-server: starts N server processes on loopback and has games post to them, first alone,
// then while 1,000 idle connections and a header flood are held open, at each number of clients asked for.
// Reports posts per second, the p50 and p99 latency of each kind of post, failures, the processor time
// of the servers, of the database and of the clients themselves, and the servers' resident memory at the
// end (and its peak).
//
// Usage: server-load [--db DB | --postgres [--postgres-setting NAME=VALUE]...] [--processes N]
//                    [--clients 50,500] [--seconds 30] [--idle 1000] [--keep-alive] [--threads N]
//                    [--runs-per-device 10] [--server PATH] [--server-arg ARG]...
// --db is handed to every server as it is (a SQLite file, or a postgresql:// address); by default a fresh
// SQLite file in a folder of its own. --postgres starts a PostgreSQL cluster of the bench's own (with the
// server's default settings but for those given) and hands its database to the servers; it is stopped
// and removed at the end, Ctrl+C included. Aims: 5,000 posts a second on one process with SQLite; with the
// connections held, a p99 below 100 ms; below 100 MB of memory.
#include "HeldConnections.h"
#include "LoadClients.h"
#include "ProcessCpu.h"
#include "ServerFleet.h"
#include "support/PrivatePostgres.h"

#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <pthread.h>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <thread>
#include <vector>

namespace {

using namespace glint::bench;
using namespace std::chrono_literals;

struct Settings {
    std::string server = GLINT_SERVER_BINARY;
    std::string db;
    bool postgres = false;
    std::vector<std::string> postgresSettings;
    int processes = 1;
    std::vector<int> clients = {50, 500};
    double seconds = 30;
    int idle = 1000;
    bool keepAlive = false;
    int threads = 4;
    int runsPerDevice = 10;
    std::vector<std::string> serverArgs;
};

// Set by Ctrl+C or SIGTERM: the run under way ends early, and nothing more is measured.
std::atomic<bool> interrupted = false;

int usage(const std::string& why) {
    std::cerr
        << "server-load: " << why << "\n"
        << "usage: server-load [--db DB | --postgres [--postgres-setting NAME=VALUE]...] [--processes N]\n"
        << "                   [--clients 50,500] [--seconds 30] [--idle 1000] [--keep-alive]\n"
        << "                   [--threads N] [--runs-per-device 10] [--server PATH] [--server-arg ARG]...\n";
    return 2;
}

double percentile(std::vector<std::uint32_t>& values, double share) {
    if (values.empty())
        return 0;
    const std::size_t at =
        std::min(values.size() - 1, static_cast<std::size_t>(share * static_cast<double>(values.size())));
    std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(at), values.end());
    return values[at] / 1000.0;
}

double ownCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// The processor time of PostgreSQL's processes: the postmaster's children (its backends, one per
// connection, and its writers), each since it was first seen.
class DatabaseCpu {
public:
    explicit DatabaseCpu(pid_t postmaster) : postmaster_(postmaster) { take(); }
    // Since the last call.
    double take() {
        double used = 0;
        for (const pid_t pid : ProcessCpu::children(postmaster_)) {
            const double now = ProcessCpu::seconds(pid);
            double& before = seen_[pid];
            used += now - before;
            before = now;
        }
        return used;
    }

private:
    pid_t postmaster_;
    std::map<pid_t, double> seen_;
};

// One measurement: fresh servers, the connections held when asked, the games' posts.
void measure(const Settings& settings, const std::filesystem::path& log, int clients, bool attacked,
             DatabaseCpu* database) {
    std::vector<std::string> args = {"--db", settings.db};
    args.insert(args.end(), settings.serverArgs.begin(), settings.serverArgs.end());
    ServerFleet fleet(settings.server, args, settings.processes, log);
    std::unique_ptr<HeldConnections> held;
    if (attacked) {
        held = std::make_unique<HeldConnections>(fleet.ports(), settings.idle, true, 4);
        for (int i = 0; i < 50 && held->idleOpen() < settings.idle && !interrupted; ++i)
            std::this_thread::sleep_for(100ms); // a bench, not a test: waits for the connections to be in
        held->restart();
    }
    const auto serverCpu = [&fleet] {
        double seconds = 0;
        for (const pid_t pid : fleet.pids())
            seconds += ProcessCpu::seconds(pid);
        return seconds;
    };
    const double serverBefore = serverCpu();
    const double ownBefore = ownCpuSeconds();
    if (database)
        database->take();
    LoadClients load(fleet.ports(), clients, settings.threads, settings.keepAlive, settings.runsPerDevice);
    LoadClients::Result result =
        load.run(std::chrono::milliseconds(static_cast<long>(settings.seconds * 1000)), interrupted);
    if (interrupted)
        return;
    const double serverCores = (serverCpu() - serverBefore) / result.seconds;
    const double ownCores = (ownCpuSeconds() - ownBefore) / result.seconds;
    const double databaseCores = database ? database->take() / result.seconds : 0;
    const ServerFleet::Memory memory = fleet.memory();

    std::vector<std::uint32_t> all;
    for (const auto& latencies : result.latencyUs)
        all.insert(all.end(), latencies.begin(), latencies.end());
    std::ostringstream line;
    line.setf(std::ios::fixed);
    line.precision(1);
    line << clients << " clients, " << (attacked ? "connections held" : "alone") << ": "
         << static_cast<long>(static_cast<double>(all.size()) / result.seconds) << " posts/s, p50 "
         << percentile(all, 0.5) << " ms, p99 " << percentile(all, 0.99) << " ms;";
    for (int p = 0; p < LoadClients::POSTS; ++p)
        line << ' ' << LoadClients::NAMES[p] << ' ' << result.latencyUs[p].size() << " p50 "
             << percentile(result.latencyUs[p], 0.5) << " p99 " << percentile(result.latencyUs[p], 0.99)
             << ';';
    line << " failed " << result.errors << "; server memory " << memory.residentKb / 1024 << " MB (peak "
         << memory.peakKb / 1024 << " MB); CPU cores: servers " << serverCores;
    if (database)
        line << ", PostgreSQL " << databaseCores;
    line << ", clients " << ownCores;
    if (held)
        line << "; idle connections held " << static_cast<long>(held->idleMean()) << " on average, "
             << held->idleLow() << " at the fewest, reopened " << held->reopened() << ", flood "
             << held->floodBytes() / (1 << 20) << " MB";
    std::cout << line.str() << std::endl;
}

// The settings of the bench's own PostgreSQL: the defaults a maker starts from, room for every server's
// connections, and what was asked for (the last of a name counts).
std::vector<std::string> clusterSettings(const Settings& settings) {
    constexpr int POOL = 8; // the most connections a glintfall-server opens
    std::vector<std::string> all = {"max_connections=" +
                                    std::to_string(std::max(100, settings.processes * POOL + 10))};
    all.insert(all.end(), settings.postgresSettings.begin(), settings.postgresSettings.end());
    return all;
}

pid_t postmasterOf(const std::string& dataDir) {
    std::ifstream file(dataDir + "/postmaster.pid");
    pid_t pid = 0;
    file >> pid;
    return pid;
}

} // namespace

int main(int argc, char** argv) {
    Settings settings;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const auto value = [&]() -> std::string {
            if (i + 1 >= argc) {
                std::exit(usage(arg + " needs a value"));
            }
            return argv[++i];
        };
        if (arg == "--db")
            settings.db = value();
        else if (arg == "--postgres")
            settings.postgres = true;
        else if (arg == "--postgres-setting") {
            const std::string setting = value();
            // Handed on through a shell: a plain NAME=VALUE only.
            if (setting.find('=') == std::string::npos ||
                setting.find_first_not_of(
                    "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_.=-") !=
                    std::string::npos)
                return usage("--postgres-setting takes NAME=VALUE of letters, digits, _ . -");
            settings.postgresSettings.push_back(setting);
        } else if (arg == "--processes")
            settings.processes = std::stoi(value());
        else if (arg == "--clients") {
            settings.clients.clear();
            std::istringstream list(value());
            for (std::string n; std::getline(list, n, ',');)
                settings.clients.push_back(std::stoi(n));
        } else if (arg == "--seconds")
            settings.seconds = std::stod(value());
        else if (arg == "--idle")
            settings.idle = std::stoi(value());
        else if (arg == "--keep-alive")
            settings.keepAlive = true;
        else if (arg == "--threads")
            settings.threads = std::stoi(value());
        else if (arg == "--runs-per-device")
            settings.runsPerDevice = std::stoi(value());
        else if (arg == "--server")
            settings.server = value();
        else if (arg == "--server-arg")
            settings.serverArgs.push_back(value());
        else
            return usage("unknown option " + arg);
    }
    if (settings.processes < 1 || settings.clients.empty() || settings.seconds <= 0 ||
        settings.runsPerDevice < 1)
        return usage("the numbers must be positive");
    if (settings.postgres && !settings.db.empty())
        return usage("--postgres makes the database: give no --db with it");
    if (!settings.postgres && !settings.postgresSettings.empty())
        return usage("--postgres-setting needs --postgres");

    // Every connection is a file: clients, held connections and their reopened successors.
    rlimit files{};
    getrlimit(RLIMIT_NOFILE, &files);
    files.rlim_cur = files.rlim_max;
    setrlimit(RLIMIT_NOFILE, &files);

    char folder[] = "/tmp/glintfall-load-XXXXXX";
    if (!mkdtemp(folder))
        return usage("cannot make a folder in /tmp");
    const std::filesystem::path work = folder;
    // Made before the signals are blocked, which its processes would inherit.
    std::optional<glint::test::PrivatePostgres> cluster;
    std::optional<DatabaseCpu> databaseCpu;
    try {
        if (settings.postgres) {
            cluster.emplace(clusterSettings(settings));
            settings.db = cluster->createDatabase("glintfall_load");
            databaseCpu.emplace(postmasterOf(cluster->dataDir()));
        }
    } catch (const std::exception& e) {
        std::cerr << "server-load: " << e.what() << '\n';
        return 1;
    }
    if (settings.db.empty())
        settings.db = (work / "server.db").string();

    // Ctrl+C and SIGTERM are taken by one waiting thread, so that the servers and the cluster are stopped
    // on the way out; every other thread (and the servers, which wait for them too) has them blocked.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    std::atomic<bool> done = false;
    std::thread watcher([&done, stopSignals] {
        int signal = 0;
        sigwait(&stopSignals, &signal);
        if (!done)
            interrupted = true;
    });

    const std::filesystem::path log = work / "server.log";
    curl_global_init(CURL_GLOBAL_DEFAULT);
    std::cout << "server-load: " << settings.processes << " glintfall-server process(es), --db "
              << settings.db << (settings.postgres ? " (the bench's own PostgreSQL)" : "") << ", "
              << settings.seconds << " s a run, "
              << (settings.keepAlive ? "kept-alive connections" : "a connection a post") << ", "
              << settings.runsPerDevice << " runs a device; log " << log.string() << std::endl;
    int status = 0;
    try {
        for (const int clients : settings.clients)
            for (const bool attacked : {false, true})
                if (!interrupted)
                    measure(settings, log, clients, attacked, databaseCpu ? &*databaseCpu : nullptr);
    } catch (const std::exception& e) {
        std::cerr << "server-load: " << e.what() << '\n';
        status = 1;
    }
    curl_global_cleanup();
    done = true;
    if (!interrupted)
        pthread_kill(watcher.native_handle(), SIGTERM); // releases the waiting thread
    watcher.join();
    if (interrupted) {
        std::cerr << "server-load: interrupted\n";
        status = 130;
    }
    return status;
}

// The window program from the outside: the real binary on a private X server, asked to quit at every
// moment of its start-up, and started with no display at all.
#include "runtime/sdl/Xvfb.h"
#include "support/ClosedPort.h"
#include "support/ServerProcess.h"
#include "support/Shell.h"
#include "support/TempDir.h"

#include <stb_image_write.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <optional>
#include <poll.h>
#include <spawn.h>
#include <sstream>
#include <string>
#include <string_view>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

using namespace glint::test;

namespace {

const std::string PROGRAM = GLINT_BINARY_DIR "/src/glintfall";

// The program running with our environment changed by `set` ("NAME=value") and `unset`, its standard error
// on a pipe that the test reads.
class Running {
public:
    Running(const std::vector<std::string>& args, const std::vector<std::string>& set,
            const std::vector<std::string>& unset) {
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e) {
            const std::string var = *e;
            const std::string name = var.substr(0, var.find('='));
            bool dropped = false;
            for (const std::string& s : set)
                dropped |= s.substr(0, s.find('=')) == name;
            for (const std::string& u : unset)
                dropped |= u == name;
            if (!dropped)
                env.push_back(var);
        }
        env.insert(env.end(), set.begin(), set.end());
        // No run reaches a server the test did not start.
        std::vector<std::string> argv{PROGRAM, "--server", glint::test::ClosedPort::url(), "--server-port",
                                      std::to_string(glint::test::ClosedPort::number())};
        argv.insert(argv.end(), args.begin(), args.end());

        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_adddup2(&actions, fds[1], STDERR_FILENO);
        if (posix_spawn(&pid_, PROGRAM.c_str(), &actions, nullptr, pointers(argv).data(),
                        pointers(env).data()) != 0)
            pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[1]);
        err_ = fds[0];
        if (pid_ > 0)
            pidfd_ = static_cast<int>(::syscall(SYS_pidfd_open, pid_, 0)); // readable once it has ended
    }
    Running(const Running&) = delete;
    Running& operator=(const Running&) = delete;
    ~Running() {
        if (pid_ > 0 && !status_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        if (pidfd_ >= 0)
            ::close(pidfd_);
        if (err_ >= 0)
            ::close(err_);
    }

    bool started() const { return pid_ > 0 && pidfd_ >= 0; }
    void signal(int sig) const { ::kill(pid_, sig); }
    const std::string& errors() const { return errors_; }

    // Reads standard error until it holds `text` at or after `from`; false when it ends first or nothing
    // comes for a while.
    bool waitFor(const std::string& text, std::size_t from = 0) {
        while (errors_.find(text, from) == std::string::npos)
            if (!readSome())
                return false;
        return true;
    }
    // Where what comes next will start in errors().
    std::size_t mark() const { return errors_.size(); }
    pid_t pid() const { return pid_; }

    // The wait status once the program has ended, or nothing if it has not within `seconds`.
    std::optional<int> ended(int seconds) {
        pollfd p{pidfd_, POLLIN, 0};
        if (::poll(&p, 1, seconds * 1000) != 1)
            return std::nullopt;
        int status = 0;
        if (::waitpid(pid_, &status, 0) == pid_)
            status_ = status;
        while (readSome()) {
        }
        return status_;
    }

private:
    static std::vector<char*> pointers(std::vector<std::string>& strings) {
        std::vector<char*> out;
        for (std::string& s : strings)
            out.push_back(s.data());
        out.push_back(nullptr);
        return out;
    }
    bool readSome() {
        pollfd p{err_, POLLIN, 0};
        if (::poll(&p, 1, 20000) != 1)
            return false;
        char buf[4096];
        const ssize_t n = ::read(err_, buf, sizeof buf);
        if (n <= 0)
            return false;
        errors_.append(buf, static_cast<std::size_t>(n));
        return true;
    }

    pid_t pid_ = -1;
    int pidfd_ = -1;
    int err_ = -1;
    std::string errors_;
    std::optional<int> status_;
};

bool endedBy(int status, int sig) {
    return WIFSIGNALED(status) && WTERMSIG(status) == sig;
}

struct WindowProgram : ::testing::Test {
    std::optional<Xvfb> server;
    std::filesystem::path data =
        std::filesystem::temp_directory_path() / ("glint-window-program-" + std::to_string(::getpid()));

    void SetUp() override {
        ASSERT_TRUE(std::filesystem::exists(PROGRAM)) << PROGRAM << " is not built";
        std::filesystem::create_directories(data);
    }
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::remove_all(data, ignored);
    }
    void startServer() {
        const std::string xvfb = onPath("Xvfb");
        if (xvfb.empty())
            GTEST_SKIP() << "no Xvfb binary";
        server.emplace(xvfb);
        ASSERT_FALSE(server->display().empty()) << "Xvfb did not start";
    }
    Running start(std::vector<std::string> unset = {}) {
        unset.push_back("WAYLAND_DISPLAY");
        return Running({"--debug", "--data-dir", data.string()},
                       {"DISPLAY=" + server->display(), "SDL_VIDEODRIVER=x11", "SDL_AUDIODRIVER=dummy"},
                       unset);
    }
    // A command's standard output, run by the shell on our X server; its exit status in `status`.
    std::string output(const std::string& command, int* status = nullptr) const {
        FILE* pipe = ::popen(("DISPLAY=" + server->display() + " " + command).c_str(), "r");
        std::string out;
        if (!pipe)
            return out;
        char buf[65536];
        for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, pipe)) > 0;)
            out.append(buf, n);
        const int code = ::pclose(pipe);
        if (status)
            *status = code;
        return out;
    }
};

TEST_F(WindowProgram, ASignalAtAnyMomentOfStartUpEndsTheGame) {
    startServer();
    // Every moment start-up reports, and none: a signal before the window ends the program at once, one
    // after it quits the game through its frame loop, which then reports how many frames it drew.
    struct Moment {
        const char* after; // a line of the debug log; empty: at once
        int sig;
    };
    const Moment moments[] = {
        {"", SIGTERM},
        {"start-up: window made", SIGTERM},
        {"start-up: scene built", SIGTERM},
        {"start-up: first frame shown", SIGINT},
        {"start-up: sound on", SIGTERM},
    };
    for (int round = 0; round < 3; ++round)
        for (const Moment& m : moments) {
            SCOPED_TRACE(std::string("after \"") + m.after + "\", round " + std::to_string(round));
            Running game = start();
            ASSERT_TRUE(game.started());
            if (*m.after) {
                ASSERT_TRUE(game.waitFor(m.after)) << game.errors();
            }
            game.signal(m.sig);
            const std::optional<int> status = game.ended(20);
            ASSERT_TRUE(status) << "still running 20 s after the signal:\n" << game.errors();
            const bool clean = WIFEXITED(*status) && WEXITSTATUS(*status) == 0;
            if (*m.after) {
                EXPECT_TRUE(clean) << "status " << *status << "\n" << game.errors();
                EXPECT_NE(game.errors().find("frames drawn"), std::string::npos) << game.errors();
            } else {
                EXPECT_TRUE(clean || endedBy(*status, m.sig)) << "status " << *status;
            }
        }
}

TEST_F(WindowProgram, WithNoDisplayOurMessageIsTheFirstLine) {
    Running game({"--data-dir", data.string()}, {},
                 {"DISPLAY", "WAYLAND_DISPLAY", "WAYLAND_SOCKET", "XDG_RUNTIME_DIR", "SDL_VIDEODRIVER"});
    ASSERT_TRUE(game.started());
    const std::optional<int> status = game.ended(30);
    ASSERT_TRUE(status);
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 1);
    EXPECT_TRUE(game.errors().starts_with("glintfall: no display")) << game.errors();
}

TEST_F(WindowProgram, TheWindowCarriesTheGamesIcon) {
    startServer();
    Running game = start();
    ASSERT_TRUE(game.started());
    ASSERT_TRUE(game.waitFor("start-up: first frame shown")) << game.errors();
    // What task bars and Alt+Tab read: width, height, then the pixels.
    const std::string icon = output("xprop -name Glintfall -notype _NET_WM_ICON");
    EXPECT_TRUE(icon.starts_with("_NET_WM_ICON = \tIcon (128 x 128)")) << icon.substr(0, 200);
}

// The X server's whole screen, as xwd dumps it.
struct Screen {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> rgb;

    explicit Screen(const std::string& xwd) {
        auto card = [&xwd](std::size_t i) -> std::uint32_t {
            if (xwd.size() < (i + 1) * 4)
                return 0;
            const auto* p = reinterpret_cast<const unsigned char*>(xwd.data()) + i * 4;
            return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
        };
        // The header's fields, big-endian; then the window's name, the colour map and the rows.
        const std::uint32_t headerSize = card(0), format = card(2), w = card(4), h = card(5), order = card(7),
                            bits = card(11), stride = card(12), colours = card(19);
        const std::size_t start = headerSize + colours * 12;
        if (format != 2 || (bits != 24 && bits != 32) || xwd.size() < start + std::size_t(stride) * h)
            return;
        width = static_cast<int>(w);
        height = static_cast<int>(h);
        for (std::uint32_t y = 0; y < h; ++y)
            for (std::uint32_t x = 0; x < w; ++x) {
                const auto* p =
                    reinterpret_cast<const unsigned char*>(xwd.data()) + start + y * stride + x * bits / 8;
                rgb.push_back(order == 0
                                  ? std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16
                                  : std::uint32_t(p[bits / 8 - 3]) << 16 |
                                        std::uint32_t(p[bits / 8 - 2]) << 8 | p[bits / 8 - 1]);
            }
    }

    // The smallest rectangle holding everything that is not black: the game's picture, whose background
    // has no black in it, without the letterbox's bars.
    struct Box {
        int left, top, width, height;
    };
    Box drawn() const {
        int left = width, top = height, right = -1, bottom = -1;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const std::uint32_t p = rgb[static_cast<std::size_t>(y * width + x)];
                if ((p >> 16 & 0xFF) > 8 || (p >> 8 & 0xFF) > 8 || (p & 0xFF) > 8) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
            }
        return {left, top, right - left + 1, bottom - top + 1};
    }
};

TEST_F(WindowProgram, FullscreenAndResizesShowTheWholeFrameWithNoWindowManager) {
    startServer(); // 1024 x 768, and no window manager: nobody but the game moves or sizes its window
    Running game = start();
    ASSERT_TRUE(game.started());
    std::size_t from = 0;
    // Each step, and the size the game says it then draws at.
    struct Step {
        const char* command; // xdotool's, on the game's window; empty: the window as it opens
        int width, height;   // 0: as it opened
    };
    const Step steps[] = {
        {"", 0, 0},
        {"windowfocus --sync key F11", 1024, 768},
        {"windowfocus --sync key F11", 0, 0},
        {"windowsize %1 20000 20000", 1024, 768},
    };
    int openedWidth = 0;
    int openedHeight = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE(*step.command ? step.command : "opened");
        if (*step.command) {
            int status = -1;
            output(std::string("xdotool search --name '^Glintfall$' ") + step.command, &status);
            ASSERT_EQ(status, 0);
        }
        int width = step.width ? step.width : openedWidth;
        int height = step.height ? step.height : openedHeight;
        const std::string said = "window: drawn at ";
        if (width) {
            ASSERT_TRUE(game.waitFor(said + std::to_string(width) + " x " + std::to_string(height), from))
                << game.errors().substr(from);
        } else {
            ASSERT_TRUE(game.waitFor(said, from)) << game.errors();
            std::istringstream(game.errors().substr(game.errors().find(said, from) + said.size())) >> width;
            const std::size_t by = game.errors().find(" x ", game.errors().find(said, from));
            height = std::stoi(game.errors().substr(by + 3));
            openedWidth = width;
            openedHeight = height;
        }
        // The line comes once the frame has been handed to the X server.
        from = game.errors().find(said, from) + said.size();
        const Screen screen(output("xwd -root -silent"));
        ASSERT_EQ(screen.width, 1024);
        const Screen::Box box = screen.drawn();
        // The picture keeps the frame's shape whole: as tall as what is drawn at, or as wide.
        const int frameHeight = std::min(height, static_cast<int>(std::lround(width * 800.0 / 480)));
        const int frameWidth = static_cast<int>(std::lround(frameHeight * 480.0 / 800));
        EXPECT_NEAR(box.height, frameHeight, 2) << "at " << box.left << ", " << box.top;
        EXPECT_NEAR(box.width, frameWidth, 2) << "at " << box.left << ", " << box.top;
        EXPECT_GE(box.left, 0);
        EXPECT_LE(box.left + box.width, screen.width);
    }
}

// Every process below ours whose name is one of `names`.
std::vector<pid_t> descendantsNamed(std::initializer_list<std::string_view> names) {
    std::vector<std::pair<pid_t, pid_t>> parents; // (pid, parent)
    std::vector<std::pair<pid_t, std::string>> named;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string pid = entry.path().filename().string();
        if (pid.find_first_not_of("0123456789") != std::string::npos)
            continue;
        std::ifstream in(entry.path() / "stat");
        std::string stat;
        std::getline(in, stat);
        // "pid (name) state parent ...": the name may hold anything, so it ends at the last ')'.
        const std::size_t open = stat.find('('), close = stat.rfind(')');
        if (open == std::string::npos || close == std::string::npos)
            continue;
        std::istringstream rest(stat.substr(close + 1));
        std::string state;
        pid_t parent = 0;
        rest >> state >> parent;
        parents.emplace_back(std::stoi(pid), parent);
        named.emplace_back(std::stoi(pid), stat.substr(open + 1, close - open - 1));
    }
    auto below = [&parents](pid_t pid) {
        for (int hops = 0; hops < 64 && pid > 1; ++hops) {
            const auto it =
                std::find_if(parents.begin(), parents.end(), [pid](const auto& p) { return p.first == pid; });
            if (it == parents.end())
                return false;
            pid = it->second;
            if (pid == ::getpid())
                return true;
        }
        return false;
    };
    std::vector<pid_t> out;
    for (const auto& [pid, name] : named)
        if (std::find(names.begin(), names.end(), name) != names.end() && below(pid))
            out.push_back(pid);
    return out;
}

TEST_F(WindowProgram, WithNoSessionBusTheGameStartsNoBusOfItsOwn) {
    startServer();
    if (onPath("dbus-launch").empty())
        GTEST_SKIP() << "no dbus-launch (dbus-x11), so nothing could start a bus";
    // A bus that libdbus starts for a program outlives it: its dbus-launch and dbus-daemon leave their
    // parent. As our own orphans' reaper we keep them below us, where they can be found and ended.
    ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    std::vector<pid_t> started;
    {
        Running game = start({"DBUS_SESSION_BUS_ADDRESS"});
        ASSERT_TRUE(game.started());
        EXPECT_TRUE(game.waitFor("start-up: first frame shown")) << game.errors();
        started = descendantsNamed({"dbus-launch", "dbus-daemon"});
        for (pid_t pid : started)
            ::kill(pid, SIGKILL);
    }
    for (pid_t pid : started)
        ::waitpid(pid, nullptr, 0);
    ::prctl(PR_SET_CHILD_SUBREAPER, 0);
    EXPECT_TRUE(started.empty()) << started.size() << " bus processes started";
}

// The promotion badge on the menu of a real window, pressed with xdotool, against the real server: a store
// page opens (recorded, not opened, through GLINTFALL_URL_LOG), and an address the server names that is not
// a web page is never opened, whatever it is.
TEST_F(WindowProgram, TheBadgeOpensAStorePageButNeverAnAddressThatIsNoWebPage) {
    startServer();
    const std::string xdotool = onPath("xdotool");
    ASSERT_FALSE(xdotool.empty()) << "xdotool is needed with Xvfb (scripts/install-deps installs both)";
    const TempDir dir;
    std::filesystem::create_directories(dir / "icons");
    std::vector<unsigned char> red(32 * 32 * 4);
    for (std::size_t i = 0; i < red.size(); i += 4)
        red[i] = red[i + 3] = 255;
    ASSERT_TRUE(stbi_write_png((dir / "icons" / "tile.png").c_str(), 32, 32, 4, red.data(), 32 * 4));
    const std::string db = (dir / "server.db").string();
    const auto configure = [&db](const std::string& key, const std::string& value) {
        ASSERT_EQ(std::system((GLINT_BINARY_DIR "/src/server/glintfall-server config set " + key + " '" +
                               value + "' --db " + db + " >/dev/null")
                                  .c_str()),
                  0);
    };
    configure("FlowTuiIcon", "tile");
    ServerProcess maker({"--db", db, "--icons", (dir / "icons").string(), "--icon-port", "0"});
    const std::string marker = "icons also on 127.0.0.1:";
    const std::string icons = maker.banner().substr(maker.banner().find(marker) + marker.size());
    const std::vector<std::string> online = {
        "--data-dir",    data.string(),
        "--server",      "http://127.0.0.1:" + std::to_string(std::stoi(icons)) + "/",
        "--server-port", std::to_string(maker.port())};
    const std::string urls = (dir / "urls.txt").string();
    // A headless run that takes the server's configuration as it stands (the first one registers).
    const auto fetch = [&] {
        std::string command = PROGRAM + " --headless --seconds 1";
        for (const std::string& a : online)
            command += " '" + a + "'";
        ASSERT_EQ(glint::test::shell(command + " >/dev/null 2>&1").code, 0);
    };
    // The window, its badge pressed every 0.3 s until standard error or the record holds `until`.
    const auto pressBadge = [&](const std::string& until, bool inRecord) {
        Running game(online,
                     {"DISPLAY=" + server->display(), "SDL_VIDEODRIVER=x11", "SDL_AUDIODRIVER=dummy",
                      std::string("GLINTFALL_URL_LOG=") + urls},
                     {"WAYLAND_DISPLAY"});
        ASSERT_TRUE(game.started());
        const std::string x = "DISPLAY=" + server->display() + " " + xdotool;
        // Standard error is read on a thread of its own, to its end when what is waited for is in the record.
        std::atomic<bool> heard = false;
        std::thread reader([&] { heard = game.waitFor(inRecord ? std::string("\x01 not a line") : until); });
        // A click on design pixel (dx, dy) of the letterboxed frame, in the window as it is now.
        const auto clickAt = [&x](double dx, double dy) {
            const auto geometry =
                glint::test::shell(x + " search --name '^Glintfall$' getwindowgeometry --shell %1");
            const auto number = [&geometry](const std::string& key) {
                const std::size_t at = geometry.out.find(key + "=");
                return at == std::string::npos ? 0.0 : std::atof(geometry.out.c_str() + at + key.size() + 1);
            };
            const double w = number("WIDTH");
            const double h = number("HEIGHT");
            if (w > 0 && h > 0) {
                const double scale = std::min(w / 480, h / 800);
                const int px = static_cast<int>((w - 480 * scale) / 2 + dx * scale);
                const int py = static_cast<int>((h - 800 * scale) / 2 + dy * scale);
                glint::test::shell(x + " search --name '^Glintfall$' mousemove --window %1 " +
                                   std::to_string(px) + " " + std::to_string(py) +
                                   " click 1 >/dev/null 2>&1");
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
        };
        // With the network known only after start-up, the badge loads when a page opens: the best score's
        // page and back (a second click of each, in case the first came before the pointer entered the
        // window, meets no button), then the badge at (410, 60) until it has been pressed.
        for (const auto& [dx, dy] : {std::pair{240.0, 590.0}, {240.0, 590.0}, {90.0, 690.0}, {90.0, 690.0}}) {
            clickAt(dx, dy);
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
        }
        bool seen = false;
        for (int tries = 0; tries < 60 && !seen; ++tries) {
            clickAt(410, 60);
            std::ifstream record(urls);
            const std::string recorded{std::istreambuf_iterator<char>(record), {}};
            seen = inRecord ? recorded.find(until) != std::string::npos : heard.load();
        }
        game.signal(SIGTERM);
        reader.join();
        ASSERT_TRUE(game.ended(20));
        EXPECT_TRUE(seen) << "never saw \"" << until << "\":\n" << game.errors();
    };

    fetch();
    configure("FlowTuiAppleId", "javascript:alert(1)");
    fetch();
    pressBadge("refused to open \"javascript:alert(1)\"", false);

    configure("FlowTuiAppleId", "com.example.flow");
    configure("CongfigVersion", "2");
    fetch();
    pressBadge("https://glintfall.example/apps/com.example.flow\n", true);
    std::ifstream record(urls);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(record), {}),
              "https://glintfall.example/apps/com.example.flow\n")
        << "the store page, opened once, and nothing else";
}

} // namespace

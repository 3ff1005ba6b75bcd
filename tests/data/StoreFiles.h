#pragma once

// What the store tests need around the files: a folder of their own, the bytes and access of a file, a
// connection of another game to the same file, and a child process that runs as an ordinary user.

#include <grp.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace glint::test {

namespace fs = std::filesystem;

// The table as the game makes it, and as stores of earlier versions hold it.
constexpr const char* GAME_TABLE =
    "CREATE TABLE IF NOT EXISTS prefs ("
    " key TEXT PRIMARY KEY NOT NULL,"
    " value NOT NULL CHECK (typeof(value) = 'text' OR (typeof(value) = 'integer'"
    " AND value BETWEEN -2147483648 AND 2147483647))"
    ") WITHOUT ROWID";

// A temporary folder for the test's data folders, removed afterwards, with whatever access a test left.
class TempFolder {
public:
    TempFolder() {
        std::string pattern = (fs::temp_directory_path() / "glintfall-prefs-XXXXXX").string();
        const char* made = ::mkdtemp(pattern.data());
        EXPECT_NE(made, nullptr);
        path = pattern;
    }
    ~TempFolder() {
        std::error_code error;
        for (const auto& entry : fs::recursive_directory_iterator(path, error))
            if (entry.is_directory(error))
                fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, error);
        fs::remove_all(path, error);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    fs::path path;
};

inline std::string contents(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void writeFile(const fs::path& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

inline unsigned mode(const fs::path& path) {
    struct stat info {};
    ::stat(path.c_str(), &info);
    return info.st_mode & 07777;
}

inline std::vector<fs::path> filesIn(const fs::path& folder) {
    std::vector<fs::path> names;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error))
        names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

// Every file of a folder with a hash of its bytes, to see that nothing was made, removed or changed. The
// index of a write-ahead log ("-shm") is SQLite's shared memory, which any reader rebuilds: only that it
// is there counts.
inline std::vector<std::pair<fs::path, std::size_t>> snapshot(const fs::path& folder) {
    std::vector<std::pair<fs::path, std::size_t>> files;
    for (const fs::path& name : filesIn(folder))
        files.emplace_back(
            name, name.string().ends_with("-shm") ? 0 : std::hash<std::string>()(contents(folder / name)));
    return files;
}

// A connection of its own to a store file, as another copy of the game (or another program) has.
class OtherConnection {
public:
    explicit OtherConnection(const fs::path& file) {
        EXPECT_EQ(sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr),
                  SQLITE_OK);
    }
    ~OtherConnection() { sqlite3_close(db_); }
    OtherConnection(const OtherConnection&) = delete;
    OtherConnection& operator=(const OtherConnection&) = delete;

    // SQLite's code for `sql`, which may hold several statements.
    int exec(const std::string& sql) { return sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr); }
    // The first column of the first row of `sql` as text; "(none)" without a row, "(error)" on an error.
    std::string value(const std::string& sql) {
        sqlite3_stmt* statement = nullptr;
        std::string text = "(error)";
        if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK) {
            const int code = sqlite3_step(statement);
            if (code == SQLITE_ROW) {
                const auto* column = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
                text = column ? column : "(null)";
            } else if (code == SQLITE_DONE) {
                text = "(none)";
            }
        }
        sqlite3_finalize(statement);
        return text;
    }
    std::string stored(const std::string& key) {
        return value("SELECT value FROM prefs WHERE key = '" + key + "'");
    }
    sqlite3* db() const { return db_; }

private:
    sqlite3* db_ = nullptr;
};

// Runs `checks` in a child process that, under root, first becomes the user nobody, since root writes
// anywhere whatever a file's access says. `folder` is handed to that user first. Gives what the checks
// found wrong; empty when nothing.
inline std::string asUser(const fs::path& folder, const std::function<std::string()>& checks) {
    constexpr unsigned NOBODY = 65534;
    const bool root = ::geteuid() == 0;
    if (root && ::chown(folder.c_str(), NOBODY, NOBODY) != 0)
        return "cannot hand the folder over";
    int out[2];
    if (::pipe(out) != 0)
        return "no pipe";
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(out[0]);
        const bool dropped =
            !root || (::setgroups(0, nullptr) == 0 && ::setgid(NOBODY) == 0 && ::setuid(NOBODY) == 0);
        const std::string found = dropped ? checks() : "cannot give up root's rights";
        [[maybe_unused]] const auto written = ::write(out[1], found.data(), found.size());
        ::_exit(0);
    }
    ::close(out[1]);
    std::string found;
    char buffer[512];
    for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;)
        found.append(buffer, static_cast<std::size_t>(n));
    ::close(out[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        found += " (the child ended with status " + std::to_string(status) + ")";
    return found;
}

} // namespace glint::test

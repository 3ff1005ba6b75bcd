/*
 * Opens the saved data and falls back step by step, so that the caller gets a usable store
 * whatever the state of the disk. A writable folder and file lead to the SQLite store. A damaged
 * file is moved aside and a fresh one made. Where writing is not possible, the contents are read
 * into a memory store, and an empty memory store is the last resort. Each fallback leaves a
 * warning with its reason in the log.
 */
#include "data/PrefStore.h"

#include "data/MemoryPrefStore.h"
#include "data/PrivateFolder.h"
#include "data/SqlitePrefStore.h"
#include "runtime/Log.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <system_error>

namespace glint {

namespace {

namespace fs = std::filesystem;

constexpr const char* STORE_FILE = "prefs.db";

// Fields are padded with zeros, so 7:08:09 becomes 070809 and the names sort by time.
std::string stamp(const DateTime& t) {
    char text[32];
    std::snprintf(text, sizeof text, "%04d%02d%02d-%02d%02d%02d", t.year, t.month, t.day, t.hour, t.minute,
                  t.second);
    return text;
}

// Renames the store aside under a name that holds the time and drops its journal files. Gives the new
// name, or an empty path when the file could not be moved.
fs::path setAside(const fs::path& file, const DateTime& now) {
    const std::string base = file.string() + ".damaged-" + stamp(now);
    fs::path aside = base;
    std::error_code error;
    // A second file set aside within the same second gets "-2", the next "-3", so an earlier copy
    // is not overwritten by the rename.
    for (int copy = 2; fs::exists(aside, error); ++copy) {
        aside = base + "-" + std::to_string(copy);
    }
    fs::rename(file, aside, error);
    if (error) {
        return {};
    }
    // SQLite finds these files by the database's name, so ones left behind would be taken as
    // belonging to the fresh store. A failed removal is ignored; the move itself has succeeded.
    fs::remove(file.string() + "-wal", error);
    fs::remove(file.string() + "-shm", error);
    return aside;
}

std::unique_ptr<PrefStore> inMemory(Log& log, const fs::path& dataDir, const std::string& reason) {
    log.warning("saved data: cannot keep data in " + dataDir.string() + " (" + reason +
                "); the scores will not be kept after this run");
    return std::make_unique<MemoryPrefStore>();
}

// A store that this run may not write: what it holds is read into memory, and the file is left as it was.
std::unique_ptr<PrefStore> readOnly(Log& log, const fs::path& file, const std::string& reason) {
    std::vector<PrefStore::Entry> entries;
    std::vector<PrefStore::Game> games;
    std::string why;
    // When the file cannot be read either, both reasons go into the log and the run starts with an
    // empty store.
    if (!SqlitePrefStore::read(file, entries, games, why)) {
        return inMemory(log, file.parent_path(), reason + "; " + why);
    }
    auto store = std::make_unique<MemoryPrefStore>();
    for (const PrefStore::Entry& entry : entries) {
        if (const int* number = std::get_if<int>(&entry.value)) {
            store->setInt(entry.key, *number);
        } else {
            store->setString(entry.key, std::get<std::string>(entry.value));
        }
    }
    // Games are added in the order read() gave them, which MemoryPrefStore uses to settle equal
    // scores.
    for (const PrefStore::Game& game : games) {
        store->addGame(game);
    }
    log.warning("saved data: " + file.string() + " is left as it is (" + reason +
                "); what it holds is read, but the scores will not be kept after this run");
    return store;
}

// AT_EACCESS tests the effective user and group, the ones that count when a file is opened.
bool writable(const fs::path& path, int mode) {
    return ::faccessat(AT_FDCWD, path.c_str(), mode, AT_EACCESS) == 0;
}

} // namespace

std::unique_ptr<PrefStore> PrefStore::open(const fs::path& dataDir, Log& log, const DateTime& now) {
    std::string reason;
    const fs::path folder = PrivateFolder::resolve(dataDir);
    if (!PrivateFolder::make(folder, reason)) {
        return inMemory(log, folder, reason);
    }
    const fs::path file = folder / STORE_FILE;
    // Opening a file that cannot be written would leave journal files behind that nothing removes.
    std::error_code error;
    // Starts as Unusable so that the two read-only cases, which never call open, do not enter the
    // damaged branch and have the file moved.
    SqlitePrefStore::Failure failure = SqlitePrefStore::Failure::Unusable;
    std::unique_ptr<PrefStore> store;
    // Creating files in a folder, as SQLite does for its journals, needs both write and search
    // permission.
    if (!writable(folder, W_OK | X_OK)) {
        reason = "the folder is read-only";
    } else if (fs::exists(file, error) && !writable(file, W_OK)) {
        reason = "the file is read-only";
    } else {
        store = SqlitePrefStore::open(file, failure, reason);
    }
    if (!store && failure == SqlitePrefStore::Failure::Damaged) {
        const fs::path aside = setAside(file, now);
        // The damaged file is still in place, so no fresh store can be made under its name.
        if (aside.empty()) {
            return inMemory(log, folder, reason);
        }
        log.warning("saved data: " + file.string() + " was damaged (" + reason + "); it is kept as " +
                    aside.string() + " and a fresh store is made");
        store = SqlitePrefStore::open(file, failure, reason);
    }
    // Also reached when the fresh store could not be opened; reason then holds the latest failure.
    return store ? std::move(store) : readOnly(log, file, reason);
}

} // namespace glint

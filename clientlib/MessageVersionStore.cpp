/*
 * Records in one SQLite table per account which message versions have been received, and keeps one
 * number beside it in the user defaults, the current version. open() closes whatever was open
 * before, makes the table and loads the number. From then on keep() tells new versions from
 * repeats and missing() lists the gaps above the current version. Raising the current version
 * changes memory only; saveCurrentVersion() or close() carries it to the defaults.
 */
#include "clientlib/MessageVersionStore.h"

#include "platform/foundation/Digest.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/foundation/Paths.h"

#include <sqlite3.h>

#include <set>

namespace {

// Owns one prepared statement until it is finalised. If preparing fails, statement_ stays null and
// step() answers SQLITE_ERROR, so callers need no separate check.
class Statement {
public:
    Statement(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &statement_, nullptr); }
    ~Statement() { sqlite3_finalize(statement_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    // SQLite integers are signed: a version above that range is stored as the negative number with
    // the same bits. Lookups still match, because every version is cast here in the same way.
    void bind(int index, std::uint64_t value) {
        sqlite3_bind_int64(statement_, index, static_cast<sqlite3_int64>(value));
    }
    int step() { return statement_ ? sqlite3_step(statement_) : SQLITE_ERROR; }
    void reset() { sqlite3_reset(statement_); }
    std::uint64_t column(int index) { return static_cast<std::uint64_t>(sqlite3_column_int64(statement_, index)); }

private:
    sqlite3_stmt* statement_ = nullptr;
};

}  // namespace

MessageVersionStore::~MessageVersionStore() { close(); }

std::filesystem::path MessageVersionStore::folderOf(const std::string& account) {
    return platform::Paths::dataDirectory() / platform::md5Hex(account);
}

std::string MessageVersionStore::defaultsKey(const std::string& account) { return account + "_RVMessageVersion"; }

bool MessageVersionStore::open(const std::string& account) {
    // Must come first: it saves the previous account's version while account_ still names that
    // account.
    close();
    std::error_code error;
    const std::filesystem::path folder = folderOf(account);
    std::filesystem::create_directories(folder, error);
    // Write-ahead logging: a commit is one synced append, not a journal and
    // the database.
    if (sqlite3_open((folder / "rvsdkiphone.db").c_str(), &db_) != SQLITE_OK ||
        sqlite3_exec(db_, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr) != SQLITE_OK ||
        sqlite3_exec(db_, "CREATE TABLE IF NOT EXISTS message_versions (version INTEGER PRIMARY KEY)", nullptr, nullptr,
                     nullptr) != SQLITE_OK) {
        platform::Log::error("the message-version store of the account cannot be opened");
        // A failed sqlite3_open can still leave a handle to free. account_ is empty here, so
        // close() writes nothing to the defaults.
        close();
        return false;
    }
    account_ = account;
    // Equal values mean nothing to save until the version is raised. account_ has to be set
    // before, since the defaults key is built from it.
    current_ = saved_ = storedCurrentVersion();
    return true;
}

void MessageVersionStore::close() {
    saveCurrentVersion();
    if (db_) sqlite3_close(db_);
    db_ = nullptr;
    account_.clear();
    current_ = saved_ = 0;
}

// With 7 kept earlier, the list 5, 5, 7 gives true, false, false: an ignored insert changes no
// row, so sqlite3_changes answers 0.
std::vector<bool> MessageVersionStore::keep(const std::vector<std::uint64_t>& versions) {
    std::vector<bool> fresh(versions.size(), false);
    if (!db_ || versions.empty()) return fresh;
    // One commit for the lot: a burst of messages costs one write to disk.
    if (sqlite3_exec(db_, "BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK) {
        bool written = true;
        {
            // The enclosing block finalises the statement before COMMIT or ROLLBACK runs.
            Statement insert(db_, "INSERT OR IGNORE INTO message_versions (version) VALUES (?1)");
            for (std::size_t i = 0; i < versions.size() && written; ++i) {
                insert.reset();
                insert.bind(1, versions[i]);
                written = insert.step() == SQLITE_DONE;
                fresh[i] = written && sqlite3_changes(db_) == 1;
            }
        }
        if (written && sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK) return fresh;
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    // Not kept: what was not kept before still counts as new, so that a store
    // that cannot be written loses no message.
    platform::Log::error("the message-version store of the account cannot be written");
    // After the rollback contains() sees only versions from earlier calls, so repeats within this
    // list have to be caught by the set.
    std::set<std::uint64_t> seen;
    for (std::size_t i = 0; i < versions.size(); ++i) {
        fresh[i] = seen.insert(versions[i]).second && !contains(versions[i]);
    }
    return fresh;
}

bool MessageVersionStore::contains(std::uint64_t version) const {
    if (!db_) return false;
    Statement query(db_, "SELECT 1 FROM message_versions WHERE version = ?1");
    query.bind(1, version);
    return query.step() == SQLITE_ROW;
}

std::vector<std::uint64_t> MessageVersionStore::missing(std::uint64_t newest, std::size_t limit) const {
    std::vector<std::uint64_t> versions;
    // With current version 10, 12 kept and newest 14, this gives 11, 13, 14. The limit counts the
    // gaps found, not the versions looked at.
    for (std::uint64_t version = currentVersion() + 1; version <= newest && versions.size() < limit; ++version) {
        if (!contains(version)) versions.push_back(version);
    }
    return versions;
}

std::uint64_t MessageVersionStore::storedCurrentVersion() const {
    auto stored = platform::NSUserDefaults::standardUserDefaults().stringForKey(defaultsKey(account_));
    if (!stored) return 0;
    // Text that is no number, or too large a one, makes stoull throw and counts as no stored
    // version.
    try {
        return std::stoull(*stored);
    } catch (const std::exception&) {
        return 0;
    }
}

void MessageVersionStore::raiseCurrentVersion(std::uint64_t version) {
    if (!account_.empty() && version > current_) current_ = version;
}

void MessageVersionStore::saveCurrentVersion() {
    if (account_.empty() || current_ == saved_) return;
    // As text: the defaults keep signed 64-bit integers, versions are unsigned.
    platform::NSUserDefaults::standardUserDefaults().setString(std::to_string(current_), defaultsKey(account_));
    saved_ = current_;
}

/*
 * Reads and writes member profiles in one SQLite table, keyed by IM account. Both functions reach
 * it through the same accessor, which opens the connection on first use, so no separate opening
 * call is needed.
 */
#include "messaging/PatientDB.h"

#include "app/core/SQLiteDatabase.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/ThreadCheck.h"

namespace {

// The cache of the data directory in use (tests change it).
SQLiteDatabase& cache() {
    VELTRONA_ASSERT_MAIN_THREAD();
    static std::unique_ptr<SQLiteDatabase> db;
    const auto path = platform::Paths::documentsDirectory() / "usersDataDb.db";
    // A changed data directory replaces the connection and destroys the old one, so a reference
    // returned earlier must not be kept across calls.
    if (!db || db->path() != path) {
        std::error_code error;
        std::filesystem::create_directories(path.parent_path(), error);
        db = std::make_unique<SQLiteDatabase>(path);
        if (db->open())
            db->executeUpdate(
                "CREATE TABLE IF NOT EXISTS usersInfo (voip TEXT PRIMARY KEY, name TEXT, url TEXT, username TEXT, "
                "userId TEXT)");
    }
    return *db;
}

}  // namespace

std::map<std::string, std::string> PatientDB::queryByVoip(const std::string& account) {
    auto rows = cache().executeQuery("SELECT name, url, username, userId FROM usersInfo WHERE voip = ?", {account});
    // An unknown account still gets all four keys, and its "head_url" is empty rather than the
    // "user_person" given for a row without a URL.
    if (rows.empty()) return {{"user_name", ""}, {"head_url", ""}, {"userName", ""}, {"userId", ""}};
    const SQLiteRow& row = rows.front();
    const bool noUrl = std::holds_alternative<std::nullptr_t>(row["url"]) || row.text("url").empty();
    return {{"user_name", row.text("name")},
            {"head_url", noUrl ? "user_person" : row.text("url")},
            {"userName", row.text("username")},
            {"userId", row.text("userId")}};
}

void PatientDB::openPatientDB(const std::string& account, const std::string& name, const std::string& headUrl,
                              const std::string& userName, const std::string& userId) {
    // The account is the primary key, so a second store overwrites the whole row, including with
    // any empty texts passed in.
    cache().executeUpdate("INSERT OR REPLACE INTO usersInfo (voip, name, url, username, userId) VALUES (?, ?, ?, ?, ?)",
                          {account, name, headUrl, userName, userId});
}

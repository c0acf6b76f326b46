/*
 * Wraps one SQLite connection and reuses compiled statements. Each operation gets its statement
 * from prepare, which takes it out of the cache or compiles it and binds the arguments, steps it,
 * and hands it back through release. A statement in use is therefore not in the cache, so a nested
 * call with the same SQL gets its own. Failures are logged and reported as false or an empty
 * result, and open must have succeeded first.
 */
#include "app/core/SQLiteDatabase.h"

#include "platform/foundation/Log.h"

#include <sqlite3.h>

namespace {

// operator[] returns a reference, so a missing column needs a value that outlives the call.
const SQLValue kNull = nullptr;

void logFailure(sqlite3* db, const std::string& what) {
    // sqlite3_errmsg describes the connection's latest call, so a failure must be logged before
    // SQLite is called again.
    platform::Log::error("database: " + what + ": " + (db ? sqlite3_errmsg(db) : "not open"));
}

}  // namespace

const SQLValue& SQLiteRow::operator[](const std::string& column) const {
    auto found = columns_.find(column);
    return found == columns_.end() ? kNull : found->second;
}

// Numbers are converted to text, doubles with six decimals: 1.5 gives "1.500000". NULL and missing
// columns give an empty text.
std::string SQLiteRow::text(const std::string& column) const {
    const SQLValue& value = (*this)[column];
    if (const auto* s = std::get_if<std::string>(&value)) return *s;
    if (const auto* i = std::get_if<std::int64_t>(&value)) return std::to_string(*i);
    if (const auto* d = std::get_if<double>(&value)) return std::to_string(*d);
    return {};
}

// A double is cut toward zero, so 2.9 gives 2. A text gives 0 even when it holds digits.
std::int64_t SQLiteRow::integer(const std::string& column) const {
    const SQLValue& value = (*this)[column];
    if (const auto* i = std::get_if<std::int64_t>(&value)) return *i;
    if (const auto* d = std::get_if<double>(&value)) return static_cast<std::int64_t>(*d);
    return 0;
}

SQLiteDatabase::~SQLiteDatabase() { close(); }

bool SQLiteDatabase::open() {
    if (db_) return true;
    if (sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        logFailure(db_, "open");
        // SQLite usually hands back a handle even when opening fails; it supplies the message
        // above and must still be closed.
        sqlite3_close(db_);
        db_ = nullptr;
        return false;
    }
    return true;
}

void SQLiteDatabase::close() {
    for (auto& [sql, statement] : kept_) sqlite3_finalize(statement);
    kept_.clear();
    if (!db_) return;
    // A statement still in use (a callee closing from a row callback) is
    // finalized when it is released; the connection goes with it.
    sqlite3_close_v2(db_);
    // With db_ null, release finalizes a statement still in use instead of caching it for a closed
    // connection.
    db_ = nullptr;
}

sqlite3_stmt* SQLiteDatabase::prepare(const std::string& sql, const std::vector<SQLValue>& arguments) {
    if (!db_) {
        logFailure(nullptr, "prepare");
        return nullptr;
    }
    sqlite3_stmt* statement = nullptr;
    if (auto kept = kept_.find(sql); kept != kept_.end()) {
        statement = kept->second;
        // Removed while in use, so that a nested call cannot reset or rebind a statement that is
        // still being stepped.
        kept_.erase(kept);
    } else if (sqlite3_prepare_v2(db_, sql.c_str(), static_cast<int>(sql.size()), &statement, nullptr) != SQLITE_OK) {
        logFailure(db_, "prepare");
        return nullptr;
    }
    if (!bind(statement, arguments)) {
        // Only the binding failed; the compiled statement is still usable and goes back to the
        // cache.
        release(sql, statement);
        return nullptr;
    }
    return statement;
}

void SQLiteDatabase::release(const std::string& sql, sqlite3_stmt* statement) {
    // The reset ends the execution, so that an idle cached statement holds no lock; clearing the
    // bindings frees the copied texts.
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    // emplace fails when a nested call has already returned a statement for the same SQL; the
    // second one is then finalized, as it is when the cache is full.
    if (!db_ || kept_.size() >= kMaxKeptStatements || !kept_.emplace(sql, statement).second)
        sqlite3_finalize(statement);
}

bool SQLiteDatabase::bind(sqlite3_stmt* statement, const std::vector<SQLValue>& arguments) {
    // SQLite reads unbound parameters as NULL, so too few arguments would otherwise run unnoticed.
    if (sqlite3_bind_parameter_count(statement) != static_cast<int>(arguments.size())) {
        platform::Log::error("database: wrong number of arguments for a statement");
        return false;
    }
    // SQLite numbers parameters from 1.
    int index = 1;
    for (const SQLValue& argument : arguments) {
        int rc = SQLITE_OK;
        // Texts are bound with SQLITE_TRANSIENT, which makes SQLite copy them, so the arguments
        // need not outlive this call.
        if (const auto* i = std::get_if<std::int64_t>(&argument))
            rc = sqlite3_bind_int64(statement, index, *i);
        else if (const auto* d = std::get_if<double>(&argument))
            rc = sqlite3_bind_double(statement, index, *d);
        else if (const auto* s = std::get_if<std::string>(&argument))
            rc = sqlite3_bind_text(statement, index, s->data(), static_cast<int>(s->size()), SQLITE_TRANSIENT);
        else
            rc = sqlite3_bind_null(statement, index);
        if (rc != SQLITE_OK) {
            logFailure(db_, "bind");
            return false;
        }
        ++index;
    }
    return true;
}

bool SQLiteDatabase::executeUpdate(const std::string& sql, const std::vector<SQLValue>& arguments) {
    sqlite3_stmt* statement = prepare(sql, arguments);
    if (!statement) return false;
    int rc;
    // Rows that the statement returns are skipped; stepping goes on until it is done or fails.
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE) logFailure(db_, "update");
    release(sql, statement);
    return rc == SQLITE_DONE;
}

// Runs one statement count times and stops at the first failure. Earlier runs are not undone here;
// for all or nothing the caller needs a transaction around the call.
bool SQLiteDatabase::executeUpdateEach(const std::string& sql, std::size_t count,
                                       const std::function<void(std::size_t, std::vector<SQLValue>&)>& argumentsOf) {
    if (count == 0) return true;
    std::vector<SQLValue> arguments;
    // prepare binds the first set, so the loop binds only from index 1: with a count of 3, sets 1
    // and 2. The vector is reused, so argumentsOf finds the previous set in it and must leave
    // exactly the new one.
    argumentsOf(0, arguments);
    sqlite3_stmt* statement = prepare(sql, arguments);
    if (!statement) return false;
    bool ok = true;
    for (std::size_t i = 0; i < count && ok; ++i) {
        if (i > 0) {
            // SQLite refuses new bindings on a statement that has been stepped and not reset.
            sqlite3_reset(statement);
            argumentsOf(i, arguments);
            ok = bind(statement, arguments);
            if (!ok) break;
        }
        int rc;
        while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
        }
        if (rc != SQLITE_DONE) {
            logFailure(db_, "update");
            ok = false;
        }
    }
    release(sql, statement);
    return ok;
}

// IMMEDIATE takes the write lock at once, so a competing writer makes this call fail rather than a
// later update.
bool SQLiteDatabase::beginTransaction() { return executeUpdate("BEGIN IMMEDIATE"); }

bool SQLiteDatabase::commit() { return executeUpdate("COMMIT"); }

bool SQLiteDatabase::rollback() { return executeUpdate("ROLLBACK"); }

namespace {

// Sets the value in place, so that a text reuses the storage it has.
void readColumn(sqlite3_stmt* statement, int c, SQLValue& value) {
    switch (sqlite3_column_type(statement, c)) {
    case SQLITE_INTEGER: value = static_cast<std::int64_t>(sqlite3_column_int64(statement, c)); break;
    case SQLITE_FLOAT: value = sqlite3_column_double(statement, c); break;
    case SQLITE_TEXT:
    case SQLITE_BLOB: {
        // A blob of length zero comes back as a null pointer, hence the fallback to "". The
        // explicit size keeps zero bytes inside the data.
        const auto* bytes = static_cast<const char*>(sqlite3_column_blob(statement, c));
        const auto size = static_cast<std::size_t>(sqlite3_column_bytes(statement, c));
        if (auto* text = std::get_if<std::string>(&value))
            text->assign(bytes ? bytes : "", size);
        else
            value.emplace<std::string>(bytes ? bytes : "", size);
        break;
    }
    default: value = nullptr;
    }
}

SQLValue columnValue(sqlite3_stmt* statement, int c) {
    SQLValue value;
    readColumn(statement, c, value);
    return value;
}

}  // namespace

std::vector<SQLiteRow> SQLiteDatabase::executeQuery(const std::string& sql, const std::vector<SQLValue>& arguments) {
    std::vector<SQLiteRow> rows;
    sqlite3_stmt* statement = prepare(sql, arguments);
    if (!statement) return rows;
    int rc;
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
        std::map<std::string, SQLValue> columns;
        // When two result columns share a name, emplace keeps the first.
        for (int c = 0; c < sqlite3_column_count(statement); ++c)
            columns.emplace(sqlite3_column_name(statement, c), columnValue(statement, c));
        rows.emplace_back(std::move(columns));
    }
    if (rc != SQLITE_DONE) {
        logFailure(db_, "query");
        // Rows read before the error are dropped, so a partial result is not taken for a whole
        // one. The caller sees the same empty list as for no matches.
        rows.clear();
    }
    release(sql, statement);
    return rows;
}

// Streams rows through one reused vector, so the callback must copy or move out what it keeps. A
// false result can follow rows already delivered.
bool SQLiteDatabase::executeQueryEach(const std::string& sql, const std::vector<SQLValue>& arguments,
                                      const std::function<void(std::vector<SQLValue>&)>& row) {
    sqlite3_stmt* statement = prepare(sql, arguments);
    if (!statement) return false;
    std::vector<SQLValue> values(static_cast<std::size_t>(sqlite3_column_count(statement)));
    int rc;
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
        for (std::size_t c = 0; c < values.size(); ++c) readColumn(statement, static_cast<int>(c), values[c]);
        row(values);
    }
    if (rc != SQLITE_DONE) logFailure(db_, "query");
    release(sql, statement);
    return rc == SQLITE_DONE;
}

#include "tools/sandbox/SandboxDatabase.h"

#include <sqlite3.h>

#include <stdexcept>

namespace sandbox {

namespace {

// Statements kept prepared, by their text; past this many a statement is
// prepared for its one use.
constexpr std::size_t kKeptStatements = 256;

// One use of a prepared statement: it is reset and its parameters cleared
// when the use ends, however it ends.
class Statement {
public:
    Statement(sqlite3* db, sqlite3_stmt* statement) : db_(db), statement_(statement) {}
    ~Statement() {
        sqlite3_reset(statement_);
        sqlite3_clear_bindings(statement_);
    }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    void bind(const std::vector<SqlValue>& parameters) {
        for (std::size_t i = 0; i < parameters.size(); ++i) {
            const int index = static_cast<int>(i + 1);
            int rc = std::visit(
                [&](const auto& value) {
                    using T = std::decay_t<decltype(value)>;
                    if constexpr (std::is_same_v<T, std::nullptr_t>) {
                        return sqlite3_bind_null(statement_, index);
                    } else if constexpr (std::is_same_v<T, std::int64_t>) {
                        return sqlite3_bind_int64(statement_, index, value);
                    } else {
                        return sqlite3_bind_text(statement_, index, value.data(), static_cast<int>(value.size()),
                                                 SQLITE_TRANSIENT);
                    }
                },
                parameters[i]);
            check(rc);
        }
    }

    std::vector<SqlRow> rows() {
        std::vector<SqlRow> result;
        for (;;) {
            int rc = sqlite3_step(statement_);
            if (rc == SQLITE_DONE) return result;
            if (rc != SQLITE_ROW) check(rc);
            SqlRow row;
            for (int c = 0; c < sqlite3_column_count(statement_); ++c) {
                std::string name = sqlite3_column_name(statement_, c);
                switch (sqlite3_column_type(statement_, c)) {
                case SQLITE_INTEGER:
                    row.values[name] = static_cast<std::int64_t>(sqlite3_column_int64(statement_, c));
                    break;
                case SQLITE_NULL: row.values[name] = nullptr; break;
                default: {
                    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement_, c));
                    row.values[name] =
                        std::string(text ? text : "", static_cast<std::size_t>(sqlite3_column_bytes(statement_, c)));
                }
                }
            }
            result.push_back(std::move(row));
        }
    }

private:
    void check(int rc) {
        if (rc != SQLITE_OK) throw std::runtime_error(std::string("sandbox database: ") + sqlite3_errmsg(db_));
    }
    sqlite3* db_;
    sqlite3_stmt* statement_ = nullptr;
};

}  // namespace

std::string SqlRow::text(const std::string& column) const {
    auto it = values.find(column);
    if (it == values.end()) return {};
    if (const auto* s = std::get_if<std::string>(&it->second)) return *s;
    if (const auto* i = std::get_if<std::int64_t>(&it->second)) return std::to_string(*i);
    return {};
}

std::int64_t SqlRow::integer(const std::string& column) const {
    auto it = values.find(column);
    if (it == values.end()) return 0;
    if (const auto* i = std::get_if<std::int64_t>(&it->second)) return *i;
    return 0;
}

SandboxDatabase::SandboxDatabase(const std::filesystem::path& file) {
    if (sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                        nullptr) != SQLITE_OK) {
        std::string message = db_ ? sqlite3_errmsg(db_) : "out of memory";
        sqlite3_close(db_);
        throw std::runtime_error("sandbox database: cannot open " + file.string() + ": " + message);
    }
    sqlite3_busy_timeout(db_, 2000);
    execute("PRAGMA foreign_keys = ON");
}

SandboxDatabase::~SandboxDatabase() {
    for (auto& [sql, statement] : statements_) sqlite3_finalize(statement);
    sqlite3_close(db_);
}

sqlite3_stmt* SandboxDatabase::prepared(std::string_view sql) {
    if (auto it = statements_.find(sql); it != statements_.end()) return it->second;
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v3(db_, sql.data(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT, &statement,
                           nullptr) != SQLITE_OK) {
        throw std::runtime_error(std::string("sandbox database: ") + sqlite3_errmsg(db_));
    }
    if (statements_.size() >= kKeptStatements) {
        sqlite3_finalize(statements_.begin()->second);
        statements_.erase(statements_.begin());
    }
    statements_.emplace(std::string(sql), statement);
    return statement;
}

std::vector<SqlRow> SandboxDatabase::query(std::string_view sql, const std::vector<SqlValue>& parameters) {
    return run(sql, parameters, nullptr);
}

int SandboxDatabase::execute(std::string_view sql, const std::vector<SqlValue>& parameters) {
    int changes = 0;
    run(sql, parameters, &changes);
    return changes;
}

std::int64_t SandboxDatabase::lastInsertRowId() {
    std::lock_guard lock(mutex_);
    return sqlite3_last_insert_rowid(db_);
}

void SandboxDatabase::transaction(const std::function<void()>& body) {
    std::lock_guard lock(mutex_);
    const bool outermost = depth_ == 0;
    execute(outermost ? "BEGIN IMMEDIATE" : "SAVEPOINT inner");
    ++depth_;
    try {
        body();
    } catch (...) {
        --depth_;
        if (outermost) {
            execute("ROLLBACK");
        } else {
            execute("ROLLBACK TO inner");
            execute("RELEASE inner");
        }
        throw;
    }
    --depth_;
    execute(outermost ? "COMMIT" : "RELEASE inner");
}

std::vector<SqlRow> SandboxDatabase::run(std::string_view sql, const std::vector<SqlValue>& parameters, int* changes) {
    std::lock_guard lock(mutex_);
    Statement statement(db_, prepared(sql));
    statement.bind(parameters);
    auto rows = statement.rows();
    if (changes) *changes = sqlite3_changes(db_);
    return rows;
}

}  // namespace sandbox

#pragma once
// The sandbox's SQLite database: one connection, statements with bound
// parameters only, each kept prepared after its first use. Safe to use from
// several threads (each call takes a lock; a transaction holds it for its
// whole body).

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace sandbox {

using SqlValue = std::variant<std::nullptr_t, std::int64_t, std::string>;

// One result row by column name; a missing column or NULL reads as "" or 0.
class SqlRow {
public:
    std::string text(const std::string& column) const;
    std::int64_t integer(const std::string& column) const;
    std::map<std::string, SqlValue> values;
};

class SandboxDatabase {
public:
    // Opens the file, creating it when missing.
    explicit SandboxDatabase(const std::filesystem::path& file);
    ~SandboxDatabase();
    SandboxDatabase(const SandboxDatabase&) = delete;
    SandboxDatabase& operator=(const SandboxDatabase&) = delete;

    // Throws std::runtime_error on any SQLite error.
    std::vector<SqlRow> query(std::string_view sql, const std::vector<SqlValue>& parameters = {});
    // Returns the number of rows changed.
    int execute(std::string_view sql, const std::vector<SqlValue>& parameters = {});
    std::int64_t lastInsertRowId();
    // Runs the body inside BEGIN IMMEDIATE / COMMIT; an exception rolls back.
    // A transaction inside another is a savepoint of it.
    void transaction(const std::function<void()>& body);

private:
    std::vector<SqlRow> run(std::string_view sql, const std::vector<SqlValue>& parameters, int* changes);

    // The statement of the text, prepared once and kept (under mutex_).
    sqlite3_stmt* prepared(std::string_view sql);

    sqlite3* db_ = nullptr;
    std::map<std::string, sqlite3_stmt*, std::less<>> statements_;  // under mutex_
    std::recursive_mutex mutex_;
    int depth_ = 0;  // transactions open, under mutex_
};

}  // namespace sandbox

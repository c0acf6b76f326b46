#pragma once
// A handle on one SQLite file. Made closed: making it only records the path;
// open() creates the file when it is missing. Statements take their values
// only through bound "?" parameters, never by text substitution. Each
// statement text is prepared once and kept, reset, for its next use (a
// bounded number of them, until close()).

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <unordered_map>
#include <variant>
#include <vector>

struct sqlite3;

using SQLValue = std::variant<std::nullptr_t, std::int64_t, double, std::string>;

// One result row by column name.
class SQLiteRow {
public:
    explicit SQLiteRow(std::map<std::string, SQLValue> columns) : columns_(std::move(columns)) {}
    // The column's value; null for a column the row does not have.
    const SQLValue& operator[](const std::string& column) const;
    // Text of a text or number column, else the empty text.
    std::string text(const std::string& column) const;
    // A number column's integer value, else 0.
    std::int64_t integer(const std::string& column) const;

private:
    std::map<std::string, SQLValue> columns_;
};

class SQLiteDatabase {
public:
    explicit SQLiteDatabase(std::filesystem::path path) : path_(std::move(path)) {}
    ~SQLiteDatabase();
    SQLiteDatabase(const SQLiteDatabase&) = delete;
    SQLiteDatabase& operator=(const SQLiteDatabase&) = delete;

    const std::filesystem::path& path() const { return path_; }
    bool isOpen() const { return db_ != nullptr; }

    // Opens (creating the file when it is missing); true when open.
    bool open();
    void close();

    // A statement that changes data, its "?" placeholders bound in order to
    // the arguments. False (with a log line) when it fails or is not open.
    bool executeUpdate(const std::string& sql, const std::vector<SQLValue>& arguments = {});
    // One statement prepared once and run `count` times, its arguments the
    // ones argumentsOf(i, arguments) puts into a list kept from run to run
    // (so texts reuse their storage); false (with a log line) at the first
    // that fails, leaving the rest unrun.
    bool executeUpdateEach(const std::string& sql, std::size_t count,
                           const std::function<void(std::size_t, std::vector<SQLValue>&)>& argumentsOf);
    // A transaction around several statements: nothing of them is kept
    // unless commit() succeeds; rollback() undoes all of them.
    bool beginTransaction();
    bool commit();
    bool rollback();
    // A query with bound arguments; its rows in order (none on failure).
    std::vector<SQLiteRow> executeQuery(const std::string& sql, const std::vector<SQLValue>& arguments = {});
    // The same for reading many rows at little cost: each row's values in the
    // order of the selected columns, handed to `row` in one list kept from row
    // to row (the callee may move values out). False (with a log line) when
    // the query fails, possibly after some rows.
    bool executeQueryEach(const std::string& sql, const std::vector<SQLValue>& arguments,
                          const std::function<void(std::vector<SQLValue>&)>& row);

private:
    // The kept statement of the text (or a new one while it is in use), its
    // arguments bound; null (with a log line) on failure. Each is handed
    // back through release().
    struct sqlite3_stmt* prepare(const std::string& sql, const std::vector<SQLValue>& arguments);
    void release(const std::string& sql, struct sqlite3_stmt* statement);
    bool bind(struct sqlite3_stmt* statement, const std::vector<SQLValue>& arguments);

    static constexpr std::size_t kMaxKeptStatements = 64;

    std::filesystem::path path_;
    sqlite3* db_ = nullptr;
    std::unordered_map<std::string, struct sqlite3_stmt*> kept_;  // prepared, reset, not in use
};

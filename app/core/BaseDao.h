#pragma once
// The base of the data-access objects over the application's own SQLite file
// in the Documents folder. Each object holds its own handle on the file,
// made closed; the subclass opens it before its statements.

#include "app/core/SQLiteDatabase.h"

#include <filesystem>
#include <memory>
#include <string>

// "hollowmere_enterprise.sqlite3"
const std::string& DB_NAME();
// The Documents folder joined with DB_NAME, made (and written to the log)
// once, at its first use: the data directory is chosen before it.
const std::filesystem::path& DB_PATH();

class BaseDao {
public:
    BaseDao();
    virtual ~BaseDao() = default;

    const std::shared_ptr<SQLiteDatabase>& db() const { return db_; }
    void setDb(std::shared_ptr<SQLiteDatabase> db) { db_ = std::move(db); }

private:
    std::shared_ptr<SQLiteDatabase> db_;
};

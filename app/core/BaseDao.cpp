/*
 * Fixes the database path once per run, when it is first asked for, and gives each data-access
 * object a separate handle on that one file.
 */
#include "app/core/BaseDao.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/Paths.h"

const std::string& DB_NAME() {
    static const std::string name = "hollowmere_enterprise.sqlite3";
    return name;
}

const std::filesystem::path& DB_PATH() {
    static const std::filesystem::path path = [] {
        std::filesystem::path made = platform::Paths::documentsDirectory() / DB_NAME();
        platform::Log::info("path : " + made.string());
        return made;
    }();
    return path;
}

BaseDao::BaseDao() : db_(std::make_shared<SQLiteDatabase>(DB_PATH())) {}

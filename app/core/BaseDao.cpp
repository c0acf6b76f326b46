#include "app/core/BaseDao.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/Paths.h"

const std::string& DB_NAME() {
    static const std::string name = "hollowmere_enterprise.sqlite3";
    return name;
}

// Follows the data directory, which tests and --data-dir may choose.
std::filesystem::path DB_PATH() { return platform::Paths::documentsDirectory() / DB_NAME(); }

BaseDao::BaseDao() : db_(std::make_shared<SQLiteDatabase>(DB_PATH())) {
    platform::Log::debug("path : " + db_->path().string());
}

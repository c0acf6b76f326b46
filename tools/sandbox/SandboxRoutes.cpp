#include "tools/sandbox/SandboxRoutes.h"

#include "app/ui/util/ErrorCode.h"

namespace sandbox {

void SandboxRoutes::add(const std::string& method, const std::string& path, Handler handler) {
    handlers_[{method, path}] = std::move(handler);
}

const SandboxRoutes::Handler* SandboxRoutes::find(const std::string& method, const std::string& path) const {
    auto it = handlers_.find({method, path});
    return it == handlers_.end() ? nullptr : &it->second;
}

SqlRow requireSignedInStaff(const SandboxRequest& request, SandboxDatabase& database) {
    const std::string userId = request.requiredQuery("employeeUserId");
    const std::string branchStoreId = request.requiredQuery("branchStoreId");
    auto rows = database.query("SELECT * FROM employees WHERE CAST(user_id AS TEXT) = ?1", {userId});
    if (rows.empty()) throw ReplyError(ErrorCode::unauthorized, "not signed in");
    if (rows[0].text("branch_store_id") != branchStoreId)
        throw ReplyError(ErrorCode::forbidden, "not your branch store");
    return rows[0];
}

}  // namespace sandbox

// The signed-in staff member's qualification audit and the staff list of
// their branch store.

#include "app/ui/util/ErrorCode.h"
#include "tools/sandbox/SandboxRoutes.h"

#include <chrono>
#include <cstdio>
#include <ctime>

namespace sandbox {

namespace {

// The audit_status values these routes work with: POST accepts a submission at 0 or 2, PUT a new
// photo at anything but 0, and both then set 1. The value 2 is only read here.
constexpr std::int64_t kNotSubmitted = 0;
constexpr std::int64_t kWaitingForAudit = 1;
constexpr std::int64_t kRejected = 2;
constexpr std::int64_t kCertificateImgType = 4;  // the kind of a qualification certificate

// Only the signed-in staff member's own record may be read or written.
SqlRow requireOwnRecord(const SandboxRequest& request, SandboxDatabase& db, const std::string& userId) {
    // The sign-in is checked first, so the comparison has a known staff member to compare with.
    // The returned row shows the state before any update, and the handlers judge audit_status by
    // it.
    SqlRow staff = requireSignedInStaff(request, db);
    if (userId != staff.text("user_id")) throw ReplyError(ErrorCode::forbidden, "not your audit record");
    return staff;
}

// Checks the shape by length and digits, not the calendar: "20240131093000" passes, "2024-01-31"
// fails on its length.
bool isCompactDate(const std::string& text) {
    if (text.size() != 14) return false;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

// Gives the local time in the 14-digit form that isCompactDate accepts, for example
// "20240131093000". It reads the system clock directly, not RouteContext::now().
std::string currentCompactDate() {
    std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm local{};
    localtime_r(&now, &local);
    char text[16];
    std::strftime(text, sizeof text, "%Y%m%d%H%M%S", &local);
    return text;
}

// storeName is the branch store name given with the submission, so it need not agree with
// branchStoreId, which comes from a separate column.
nlohmann::json auditRecord(const SqlRow& staff) {
    return successReply({
        {"userId", staff.text("user_id")},
        {"realName", staff.text("real_name")},
        {"telephone", staff.text("telephone")},
        {"branchStoreId", staff.text("branch_store_id")},
        {"storeName", staff.text("submitted_branch_store_name")},
        {"certificateImgType", staff.integer("certificate_img_type")},
        {"certificateImgUrl", staff.text("certificate_img_url")},
        {"auditStatus", staff.integer("audit_status")},
        {"createDate", staff.text("create_date")},
        {"updateDate", staff.text("update_date")},
        {"auditDate", staff.text("audit_date")},
        {"licensedAuditDate", staff.text("licensed_audit_date")},
    });
}

nlohmann::json employeeList(const std::vector<SqlRow>& rows) {
    // Starts as an array so that no rows give [] in the reply; a default json value would be null.
    nlohmann::json list = nlohmann::json::array();
    for (const auto& row : rows) {
        list.push_back({{"userId", row.text("user_id")},
                        {"userName", row.text("user_name")},
                        {"realName", row.text("real_name")},
                        {"telephone", row.text("telephone")},
                        {"headImg", row.text("head_img_url")}});
    }
    return list;
}

}  // namespace

void addStaffRoutes(SandboxRoutes& routes, RouteContext& context) {
    // The handlers capture the database itself, not this local name, so they stay valid after the
    // function returns for as long as the database lives. SandboxServer declares database_ before
    // routes_, so it is destroyed after them.
    SandboxDatabase& db = context.database;

    routes.add("GET", "/employees/auditInfo", [&db](const SandboxRequest& request) {
        return auditRecord(requireOwnRecord(request, db, request.requiredQuery("userId")));
    });

    routes.add("POST", "/employees/auditInfo", [&db](const SandboxRequest& request) {
        // Ownership is settled before the other fields are read, so somebody else's id is refused
        // as forbidden even when the rest of the form is incomplete.
        SqlRow staff = requireOwnRecord(request, db, request.requiredForm("userId"));
        const std::string realName = request.requiredForm("realName");
        const std::string mainStoreName = request.requiredForm("mainStoreName");
        const std::string branchStoreName = request.requiredForm("branchStoreName");
        const std::string createDate = request.requiredForm("createDate");
        const std::string certificateImgUrl = request.requiredForm("certificateImgUrl");
        if (realName.empty() || mainStoreName.empty() || branchStoreName.empty() || !isCompactDate(createDate)) {
            throw ReplyError(ErrorCode::badRequest, "incomplete audit information");
        }
        const std::int64_t status = staff.integer("audit_status");
        if (status != kNotSubmitted && status != kRejected) {
            throw ReplyError(ErrorCode::forbidden, "audit information already submitted");
        }
        // createDate fills both create_date and update_date (?5 stands twice). The store names go
        // to the submitted_ columns only; branch_store_id is left alone, so a submission does not
        // move the staff member to another store.
        db.execute(
            "UPDATE employees SET real_name = ?2, submitted_main_store_name = ?3,"
            " submitted_branch_store_name = ?4, create_date = ?5, update_date = ?5, certificate_img_url = ?6,"
            " certificate_img_type = ?7, audit_status = ?8 WHERE user_id = ?1",
            {staff.integer("user_id"), realName, mainStoreName, branchStoreName, createDate, certificateImgUrl,
             kCertificateImgType, kWaitingForAudit});
        return successReply({{"id", staff.text("user_id")}});
    });

    routes.add("PUT", "/employees/auditInfo", [&db](const SandboxRequest& request) {
        SqlRow staff = requireOwnRecord(request, db, request.requiredForm("userId"));
        const std::string certificateImgUrl = request.requiredForm("certificateImgUrl");
        if (staff.integer("audit_status") == kNotSubmitted) {
            throw ReplyError(ErrorCode::notFound, "no audit information submitted yet");
        }
        // A new certificate photo is audited again.
        db.execute(
            "UPDATE employees SET certificate_img_url = ?2, certificate_img_type = ?3, update_date = ?4,"
            " audit_status = ?5, audit_date = '', licensed_audit_date = '' WHERE user_id = ?1",
            {staff.integer("user_id"), certificateImgUrl, kCertificateImgType, currentCompactDate(), kWaitingForAudit});
        return successReply({{"id", staff.text("user_id")}});
    });

    routes.add("GET", "/employees/infos/base", [&db](const SandboxRequest& request) {
        SqlRow staff = requireSignedInStaff(request, db);
        // The lower bound matters, because SQLite reads a negative LIMIT as no limit at all. 0
        // gives an empty most-used list.
        const std::int64_t mostUsedSize = request.requiredQueryInteger("mostUsedSize", 0, 50);
        // The store comes from the caller's own row, not from the query, so a request cannot
        // choose another store's staff.
        const std::string store = staff.text("branch_store_id");
        auto all = db.query("SELECT * FROM employees WHERE branch_store_id = ?1 ORDER BY user_id", {store});
        // user_id breaks ties and keeps the order stable: use counts 5, 5 and 0 for users 3, 1 and
        // 2 give 1, 3, with user 2 left out.
        auto mostUsed = db.query(
            "SELECT * FROM employees WHERE branch_store_id = ?1 AND use_count > 0"
            " ORDER BY use_count DESC, user_id LIMIT ?2",
            {store, mostUsedSize});
        return successReply({{"employeeList", employeeList(all)}, {"employeeMostUsedList", employeeList(mostUsed)}});
    });

    // The featured community accounts a signed-in staff member follows: the
    // licensed pharmacists of the branch store.
    routes.add("GET", "/friends/bigV", [&db](const SandboxRequest& request) {
        // The caller is not excluded from the result: with audit_status 4 they find their own id
        // in the list.
        SqlRow staff = requireSignedInStaff(request, db);
        auto rows =
            db.query("SELECT user_id FROM employees WHERE branch_store_id = ?1 AND audit_status = 4 ORDER BY user_id",
                     {staff.text("branch_store_id")});
        nlohmann::json ids = nlohmann::json::array();
        for (const auto& row : rows) ids.push_back(row.text("user_id"));
        return successReply({{"bigVList", ids}});
    });
}

}  // namespace sandbox

// The signed-in staff member's qualification audit and the staff list of
// their branch store.

#include "restcodes/ErrorCode.h"
#include "tools/sandbox/ImageStorage.h"
#include "tools/sandbox/LocalTime.h"
#include "tools/sandbox/SandboxRoutes.h"
#include "tools/sandbox/SignedInStaff.h"

#include <cstdio>
#include <ctime>

namespace sandbox {

namespace {

// Serves a staff member's own audit record and the lists of colleagues in the same store.
// Submitting moves the status from not submitted or rejected to waiting; replacing the certificate
// photo moves any submitted record back to waiting. No route here writes a rejection or an
// approval, they only react to those values. Each route works from the employee row that comes
// with the sign-in, so the store and the status are taken from there and not from the request.
constexpr std::int64_t kNotSubmitted = 0;
constexpr std::int64_t kWaitingForAudit = 1;
constexpr std::int64_t kRejected = 2;
constexpr std::int64_t kCertificateImgType = 4;  // the kind of a qualification certificate

// Tests the form only: exactly 14 ASCII digits, so "20160501103000" passes and "2016-05-01 103",
// also 14 characters, does not.
bool isCompactDate(const std::string& text) {
    if (text.size() != 14) return false;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

// Builds the complete reply, success fields included. The storeName is the name typed in at
// submission, not one looked up through branch_store_id.
nlohmann::json auditRecord(const SqlRow& staff, const RouteContext& context) {
    return successReply({
        {"userId", staff.text("user_id")},
        {"realName", staff.text("real_name")},
        {"telephone", staff.text("telephone")},
        {"branchStoreId", staff.text("branch_store_id")},
        {"storeName", staff.text("submitted_branch_store_name")},
        {"certificateImgType", staff.integer("certificate_img_type")},
        {"certificateImgUrl", imageAddress(staff.text("certificate_img_url"), context.imageBaseURL)},
        {"auditStatus", staff.integer("audit_status")},
        {"createDate", staff.text("create_date")},
        {"updateDate", staff.text("update_date")},
        {"auditDate", staff.text("audit_date")},
        {"licensedAuditDate", staff.text("licensed_audit_date")},
    });
}

// Keeps the order of the rows, so sorting is up to the caller's query. No rows give an empty
// array, not null.
nlohmann::json employeeList(const std::vector<SqlRow>& rows, const RouteContext& context) {
    nlohmann::json list = nlohmann::json::array();
    for (const auto& row : rows) {
        list.push_back({{"userId", row.text("user_id")},
                        {"userName", row.text("user_name")},
                        {"realName", row.text("real_name")},
                        {"telephone", row.text("telephone")},
                        {"headImg", imageAddress(row.text("head_img_url"), context.imageBaseURL)}});
    }
    return list;
}

// The staff member's own audit record: read, submitted, corrected.
void auditRoutes(SandboxRoutes& routes) {
    routes.add("GET", "/employees/auditInfo", [](const SandboxRequest& request, RouteContext& context) {
        SignedInStaff staff = requireSignedInStaff(request, context);
        // The userId in the request selects nothing; it only has to agree with the signed-in staff
        // member, whose row is then used.
        requireOwnRecord(staff, request.requiredQuery("userId"));
        return auditRecord(staff.record, context);
    });

    routes.add("POST", "/employees/auditInfo", [](const SandboxRequest& request, RouteContext& context) {
        SignedInStaff staff = requireSignedInStaff(request, context);
        requireOwnRecord(staff, request.requiredForm("userId"));
        requirePasswordSignIn(staff);
        const std::string realName = request.requiredForm("realName");
        const std::string mainStoreName = request.requiredForm("mainStoreName");
        const std::string branchStoreName = request.requiredForm("branchStoreName");
        const std::string createDate = request.requiredForm("createDate");
        const std::string certificateImgUrl =
            storedImage(request.requiredForm("certificateImgUrl"), context.imageBaseURL);
        // Comes before the status check, so an incomplete form gets 400 even when a submission is
        // already waiting.
        if (realName.empty() || mainStoreName.empty() || branchStoreName.empty() || !isCompactDate(createDate)) {
            throw badRequest("incomplete audit information");
        }
        const std::int64_t status = staff.record.integer("audit_status");
        // Only 0 and 2 may submit. A waiting record (1) or one with any other status is refused,
        // so a second submission cannot overwrite one under audit.
        if (status != kNotSubmitted && status != kRejected) throw forbidden("audit information already submitted");
        // A submission sets both dates to the moment the application sent. The store names go into
        // the submitted_ columns and branch_store_id stays as it was, so submitting does not move
        // the staff member to another store.
        context.database.execute(
            "UPDATE employees SET real_name = ?2, submitted_main_store_name = ?3,"
            " submitted_branch_store_name = ?4, create_date = ?5, update_date = ?5, certificate_img_url = ?6,"
            " certificate_img_type = ?7, audit_status = ?8 WHERE user_id = ?1",
            {staff.record.integer("user_id"), realName, mainStoreName, branchStoreName, createDate, certificateImgUrl,
             kCertificateImgType, kWaitingForAudit});
        return successReply({{"id", staff.userId()}});
    });

    // Replaces only the photo; the name and store names stay. Because the status returns to 1 and
    // both audit dates are cleared, someone with status 4 also drops out of the /friends/bigV list
    // until the status is 4 again. The update date comes from the server's clock, not from the
    // request.
    routes.add("PUT", "/employees/auditInfo", [](const SandboxRequest& request, RouteContext& context) {
        SignedInStaff staff = requireSignedInStaff(request, context);
        requireOwnRecord(staff, request.requiredForm("userId"));
        requirePasswordSignIn(staff);
        const std::string certificateImgUrl =
            storedImage(request.requiredForm("certificateImgUrl"), context.imageBaseURL);
        // Without a first submission there are no names to audit, so a photo alone must not move
        // the record to waiting.
        if (staff.record.integer("audit_status") == kNotSubmitted) {
            throw ReplyError(ErrorCode::notFound, "no audit information submitted yet");
        }
        // A new certificate photo is audited again.
        context.database.execute(
            "UPDATE employees SET certificate_img_url = ?2, certificate_img_type = ?3, update_date = ?4,"
            " audit_status = ?5, audit_date = '', licensed_audit_date = '' WHERE user_id = ?1",
            {staff.record.integer("user_id"), certificateImgUrl, kCertificateImgType,
             localTimeText(context.now(), "%Y%m%d%H%M%S"), kWaitingForAudit});
        return successReply({{"id", staff.userId()}});
    });
}

// The staff of the signed-in staff member's branch store.
void storeStaffRoutes(SandboxRoutes& routes) {
    routes.add("GET", "/employees/infos/base", [](const SandboxRequest& request, RouteContext& context) {
        SignedInStaff staff = requireSignedInStaff(request, context);
        // A size of 0 is allowed and makes the LIMIT return no most-used colleagues, while the
        // full list is unaffected.
        const std::int64_t mostUsedSize = request.requiredQueryInteger("mostUsedSize", 0, 50);
        const std::string store = staff.branchStoreId();
        // The signed-in staff member is part of this list too.
        auto all =
            context.database.query("SELECT * FROM employees WHERE branch_store_id = ?1 ORDER BY user_id", {store});
        // Colleagues never used are left out even if the list stays short. Use counts of 5, 3, 3
        // and 0 with a size of 2 give the 5 and whichever 3 has the lower user_id, so ties keep a
        // fixed order.
        auto mostUsed = context.database.query(
            "SELECT * FROM employees WHERE branch_store_id = ?1 AND use_count > 0"
            " ORDER BY use_count DESC, user_id LIMIT ?2",
            {store, mostUsedSize});
        return successReply(
            {{"employeeList", employeeList(all, context)}, {"employeeMostUsedList", employeeList(mostUsed, context)}});
    });

    // The featured community accounts a signed-in staff member follows: the
    // licensed pharmacists of the branch store.
    routes.add("GET", "/friends/bigV", [](const SandboxRequest& request, RouteContext& context) {
        SignedInStaff staff = requireSignedInStaff(request, context);
        // Status 4 is what marks a licensed pharmacist for this list; neither audit route above
        // sets it.
        auto rows = context.database.query(
            "SELECT user_id FROM employees WHERE branch_store_id = ?1 AND audit_status = 4 ORDER BY user_id",
            {staff.branchStoreId()});
        nlohmann::json ids = nlohmann::json::array();
        for (const auto& row : rows) ids.push_back(row.text("user_id"));
        return successReply({{"bigVList", ids}});
    });
}

// Joins both groups under the single registration "staff", so a further group in this namespace
// must be called here to be reachable.
void addStaffRoutes(SandboxRoutes& routes) {
    auditRoutes(routes);
    storeStaffRoutes(routes);
}

const RouteRegistration registered("staff", addStaffRoutes);

}  // namespace

}  // namespace sandbox

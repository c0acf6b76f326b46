// Points, tasks, rankings, income and payout methods. A staff member reads
// only their own points, tasks, income and methods (403 otherwise), and the
// points of the members of their own store. A ranking is ordered by count;
// "rank" is the caller's own store's or own place in it (0 when absent).

#include "tools/sandbox/Paging.h"
#include "tools/sandbox/SandboxRoutes.h"
#include "tools/sandbox/SignedInStaff.h"

#include <algorithm>
#include <string>
#include <vector>

namespace sandbox {

namespace {

// Serves staff and members alike: kind selects the owner_kind of the rows, and listKey names the
// array in the reply. It does not check who is asking, so the caller must pass a userId that
// requireOwnUserId or requireOwnMember has accepted.
nlohmann::json pointList(const SandboxRequest& request, RouteContext& context, const std::string& kind,
                         const std::string& userId, const char* listKey) {
    PageRequest page = requirePage(request);
    // COUNT without GROUP BY gives one row even when nothing matches, so front() below has a row
    // to read.
    const auto total = context.database.query(
        "SELECT COUNT(*) AS n FROM point_entries WHERE owner_kind = ?1 AND user_id = ?2", {kind, userId});
    nlohmann::json list = nlohmann::json::array();
    // The id breaks ties between equal dates. Without it, entries of the same date could change
    // places between two requests, and one could show up on two pages or on none.
    for (const auto& row : context.database.query(
             "SELECT * FROM point_entries WHERE owner_kind = ?1 AND user_id = ?2 ORDER BY create_date DESC, id DESC"
             " LIMIT ?3 OFFSET ?4",
             {kind, userId, page.size, page.offset()})) {
        list.push_back({{"userId", row.text("user_id")},
                        {"content", row.text("content")},
                        {"createDate", row.text("create_date")},
                        {"status", row.integer("status")},
                        {"point", row.integer("point")},
                        {"type", row.integer("type")}});
    }
    // The total counts all of the user's entries, not just those on this page.
    return successReply({{listKey, list}, {"page", pageRecord(page, total.front().integer("n"))}});
}

// Entries with status 1 add their points and those with another status subtract them: 50 with
// status 1 and 20 with status 2 give 30. SUM over no rows is NULL, which COALESCE turns into 0.
std::int64_t signedSum(RouteContext& context, const std::string& kind, const std::string& userId) {
    return context.database
        .query(
            "SELECT COALESCE(SUM(CASE WHEN status = 1 THEN point ELSE -point END), 0) AS total"
            " FROM point_entries WHERE owner_kind = ?1 AND user_id = ?2",
            {kind, userId})
        .front()
        .integer("total");
}

// The member's user id, 403 unless the member belongs to the staff member's store.
std::string requireOwnMember(const SignedInStaff& staff, const SandboxRequest& request, RouteContext& context) {
    const std::string userId = request.requiredQuery("userId");
    const auto member = context.database.query("SELECT branch_store_id FROM members WHERE user_id = ?1", {userId});
    // A user id that no member has and a member of another store lead to the same 403. The empty
    // test comes first because front() needs a row.
    if (member.empty() || member.front().text("branch_store_id") != staff.branchStoreId()) {
        throw forbidden("a member of another store");
    }
    return userId;
}

// Returns the id so that a handler can check and name it in one step. The result of
// requireOwnRecord is not used, so a refusal has to arrive as an exception.
std::string requireOwnUserId(const SignedInStaff& staff, const std::string& userId) {
    requireOwnRecord(staff, userId);
    return userId;
}

// The accepted values are compared with rank_stats.date_method as they stand, so they must match
// the stored text.
const std::vector<std::string> kDateMethods = {"month", "week", "day"};

// Store and staff rankings share this code. kind selects the rows and the key names,
// lowestStatType sets where the accepted statType range begins, and ownId is the ref_id whose
// place is reported.
nlohmann::json ranking(const SandboxRequest& request, RouteContext& context, const std::string& kind,
                       std::int64_t lowestStatType, const std::string& ownId) {
    const std::string dateMethod = request.requiredQuery("dateMethod");
    if (std::find(kDateMethods.begin(), kDateMethods.end(), dateMethod) == kDateMethods.end()) {
        throw badRequest("dateMethod is month, week or day");
    }
    // The upper limit is 4 for both kinds; the lower one is 2 for stores and 1 for staff, as
    // passed by the two routes.
    const std::int64_t statType = request.requiredQueryInteger("statType", lowestStatType, 4);
    nlohmann::json list = nlohmann::json::array();
    // Place stays 0 unless a row with ownId is found, and 0 cannot be a real place because
    // positions start at 1.
    std::int64_t place = 0;
    std::int64_t position = 0;
    // Equal counts are ordered by ref_id, so the places are the same on each request.
    for (const auto& row : context.database.query(
             "SELECT ref_id, name, count FROM rank_stats WHERE kind = ?1 AND date_method = ?2 AND stat_type = ?3"
             " ORDER BY count DESC, ref_id",
             {kind, dateMethod, statType})) {
        // The position is raised before the comparison, which makes it count from 1. Ties do not
        // share a place: with counts 9, 7 and 7, the places are 1, 2 and 3.
        ++position;
        if (row.text("ref_id") == ownId) place = position;
        if (kind == "store") {
            list.push_back({{"branchStoreId", row.text("ref_id")},
                            {"branchStoreName", row.text("name")},
                            {"count", row.integer("count")}});
        } else {
            list.push_back(
                {{"userId", row.text("ref_id")}, {"realName", row.text("name")}, {"count", row.integer("count")}});
        }
    }
    // The list's name depends on the same test of kind as the rows above, so a further kind would
    // need both changed.
    return successReply({{kind == "store" ? "branchStoreStatList" : "employeeStatList", list}, {"rank", place}});
}

// "number,bank,name,branch": four parts, none empty (the branch may hold commas).
bool isBankCardAccount(const std::string& account) {
    // The list starts with one empty part, so parts.back() is valid from the first character on,
    // even if that is a comma.
    std::vector<std::string> parts(1);
    for (char c : account) {
        // A comma opens a new part only until there are four; later ones are added to the branch.
        // "1,B,N,East,2" gives the parts "1", "B", "N" and "East,2".
        if (c == ',' && parts.size() < 4)
            parts.emplace_back();
        else
            parts.back() += c;
    }
    // Fewer than three commas leave fewer than four parts.
    if (parts.size() != 4) return false;
    for (const auto& part : parts) {
        // Two commas in a row, as in "1,,N,East", or a comma at the end, as in "1,B,N,", leave an
        // empty part.
        if (part.empty()) return false;
    }
    return true;
}

// Each handler identifies the staff member first. The user id in a request is used only after it
// has been compared with that staff member or their store.
void addIncomeRoutes(SandboxRoutes& routes) {
    routes.add("GET", "/points/employees", [](const SandboxRequest& request, RouteContext& context) {
        SignedInStaff staff = requireSignedInStaff(request, context);
        const std::string userId = requireOwnUserId(staff, request.requiredQuery("userId"));
        return pointList(request, context, "employee", userId, "employeePointList");
    });
    routes.add("GET", "/points/patients", [](const SandboxRequest& request, RouteContext& context) {
        SignedInStaff staff = requireSignedInStaff(request, context);
        const std::string userId = requireOwnMember(staff, request, context);
        return pointList(request, context, "patient", userId, "patientPointList");
    });
    routes.add("GET", "/points/employees/total", [](const SandboxRequest& request, RouteContext& context) {
        SignedInStaff staff = requireSignedInStaff(request, context);
        const std::string userId = requireOwnUserId(staff, request.requiredQuery("userId"));
        // A staff member without a point_settle row gets canSettle 0.
        const auto settle = context.database.query("SELECT can_settle FROM point_settle WHERE user_id = ?1", {userId});
        // The staff total is read from the points field of the staff record; it is not summed from
        // the entries, as the members' total is.
        return successReply({{"total", staff.record.integer("points")},
                             {"canSettle", settle.empty() ? 0 : settle.front().integer("can_settle")}});
    });
    routes.add("GET", "/points/patients/total", [](const SandboxRequest& request, RouteContext& context) {
        SignedInStaff staff = requireSignedInStaff(request, context);
        const std::string userId = requireOwnMember(staff, request, context);
        // No total is stored for members here, so it is worked out from their entries on each
        // request.
        return successReply({{"total", signedSum(context, "patient", userId)}});
    });
    routes.add("GET", "/points/employees/tasks", [](const SandboxRequest& request, RouteContext& context) {
        SignedInStaff staff = requireSignedInStaff(request, context);
        const std::string userId = requireOwnUserId(staff, request.requiredQuery("userId"));
        nlohmann::json tasks = nlohmann::json::array();
        for (const auto& row : context.database.query("SELECT * FROM tasks WHERE user_id = ?1 ORDER BY id", {userId})) {
            tasks.push_back({{"content", row.text("content")},
                             {"point", row.integer("point")},
                             {"targetNum", row.integer("target_num")},
                             {"currentNum", row.integer("current_num")}});
        }
        return successReply({{"taskList", tasks}});
    });
    routes.add("GET", "/stat/branchStore", [](const SandboxRequest& request, RouteContext& context) {
        SignedInStaff staff = requireSignedInStaff(request, context);
        // A store ranking starts at statType 2, so a request with 1 is refused, and the place
        // reported is that of the caller's branch store.
        return ranking(request, context, "store", 2, staff.branchStoreId());
    });
    routes.add("GET", "/stat/employee", [](const SandboxRequest& request, RouteContext& context) {
        SignedInStaff staff = requireSignedInStaff(request, context);
        // Here statType 1 is accepted too, and the place is the caller's own.
        return ranking(request, context, "employee", 1, staff.userId());
    });
    routes.add("GET", "/points/employees/settlement", [](const SandboxRequest& request, RouteContext& context) {
        SignedInStaff staff = requireSignedInStaff(request, context);
        const std::string userId = requireOwnUserId(staff, request.requiredQuery("userId"));
        const auto income = context.database.query("SELECT * FROM income WHERE user_id = ?1", {userId});
        // Only the method in use is shown. The PUT route below keeps at most one per user, so
        // front() is that one.
        const auto method =
            context.database.query("SELECT * FROM settlement_methods WHERE user_id = ?1 AND is_in_use = 1", {userId});
        // Amounts are kept in whole cents. The cast to double comes before the division, so 1250
        // becomes 12.5; an integer division would give 12. Without an income row both amounts are
        // 0, and without a method in use the account is empty and the type 0.
        nlohmann::json reply = successReply(
            {{"incomePending",
              income.empty() ? 0.0 : static_cast<double>(income.front().integer("pending_cents")) / 100},
             {"incomeTotal", income.empty() ? 0.0 : static_cast<double>(income.front().integer("total_cents")) / 100},
             {"account", method.empty() ? "" : method.front().text("account")},
             {"type", method.empty() ? 0 : method.front().integer("type")}});
        return reply;
    });
    routes.add("GET", "/points/settlement/methods", [](const SandboxRequest& request, RouteContext& context) {
        SignedInStaff staff = requireSignedInStaff(request, context);
        const std::string userId = requireOwnUserId(staff, request.requiredQuery("userId"));
        nlohmann::json methods = nlohmann::json::array();
        for (const auto& row :
             context.database.query("SELECT * FROM settlement_methods WHERE user_id = ?1 ORDER BY id", {userId})) {
            methods.push_back({{"id", std::to_string(row.integer("id"))},
                               {"account", row.text("account")},
                               {"type", row.integer("type")},
                               {"isInUse", row.integer("is_in_use")}});
        }
        return successReply({{"methodList", methods}});
    });
    routes.add("POST", "/points/settlement", [](const SandboxRequest& request, RouteContext& context) {
        SignedInStaff staff = requireSignedInStaff(request, context);
        const std::string userId = requireOwnUserId(staff, request.requiredForm("userId"));
        const std::string account = request.requiredForm("account");
        const std::string typeText = request.requiredForm("type");
        // Comparing the text itself leaves exactly "1", "2" or "3", so std::stoi below cannot
        // fail.
        if (typeText != "1" && typeText != "2" && typeText != "3") throw badRequest("type is 1, 2 or 3");
        if (account.empty()) throw badRequest("an empty account");
        // Only type 2 has a prescribed form; for the other types any account that is not empty is
        // taken.
        if (typeText == "2" && !isBankCardAccount(account)) throw badRequest("a bank card is number,bank,name,branch");
        // is_in_use is not given, so the column's default applies. Choosing the method in use is
        // left to the PUT route.
        context.database.execute("INSERT INTO settlement_methods (user_id, account, type) VALUES (?1, ?2, ?3)",
                                 {userId, account, std::int64_t{std::stoi(typeText)}});
        nlohmann::json reply = successReply();
        reply["id"] = std::to_string(context.database.lastInsertRowId());
        return reply;
    });
    routes.add("PUT", "/points/settlement/methods/method", [](const SandboxRequest& request, RouteContext& context) {
        SignedInStaff staff = requireSignedInStaff(request, context);
        const std::string userId = requireOwnUserId(staff, request.requiredForm("userId"));
        const std::string id = request.requiredForm("id");
        // A method can only be switched on. Switching it off happens when another one is chosen.
        if (request.requiredForm("isInUse") != "1") throw badRequest("isInUse is 1");
        const auto method = context.database.query("SELECT user_id FROM settlement_methods WHERE id = ?1", {id});
        // This must come before the UPDATE, which touches all of the caller's rows: with an id of
        // someone else none would match, and the caller would be left with no method in use. An
        // unknown id gets the same 403.
        if (method.empty() || method.front().text("user_id") != userId) throw forbidden("a method of someone else");
        // One statement sets the flag on the chosen method and clears it on the user's others, so
        // there is no moment with two in use. With methods 3, 5 and 8 and the id "5", the flags
        // become 0, 1 and 0. The id arrives as text, hence the cast.
        context.database.execute(
            "UPDATE settlement_methods SET is_in_use = (id = CAST(?2 AS INTEGER)) WHERE user_id = ?1", {userId, id});
        return successReply();
    });
}

// The routes are handed over when this object is constructed, during static initialisation.
const RouteRegistration registration("income", addIncomeRoutes);

}  // namespace

}  // namespace sandbox

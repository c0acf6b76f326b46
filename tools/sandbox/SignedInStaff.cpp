/*
 * Keeps one row per signed-in staff member in the table "sign_ins" and checks requests against it.
 * recordSignIn and endSignIn write and delete that row; the lookups join it to "employees", so
 * both rows must exist, and return the employee's record with the kind of sign-in. A request that
 * names a staff member also renews the sign-in, one that names only a store does not. The returned
 * SignedInStaff is what the narrower checks at the end take; they throw instead of returning a
 * result.
 */
#include "tools/sandbox/SignedInStaff.h"

#include "restcodes/ErrorCode.h"
#include "tools/sandbox/SandboxSeeds.h"

namespace sandbox {

namespace {

const SeedRegistration seed({"sign-ins",
                             kSandboxTables,
                             {R"(CREATE TABLE sign_ins (
                                   user_id INTEGER PRIMARY KEY,
                                   kind INTEGER NOT NULL,
                                   last_used INTEGER NOT NULL))"},
                             {}});

}  // namespace

// The primary key on user_id makes this a replacement: quick use after a password sign-in leaves
// the kind QuickUse, which requirePasswordSignIn then refuses.
void recordSignIn(RouteContext& context, std::int64_t userId, SignInKind kind) {
    context.database.execute("INSERT OR REPLACE INTO sign_ins (user_id, kind, last_used) VALUES (?1, ?2, ?3)",
                             {userId, static_cast<std::int64_t>(kind), context.now()});
}

void endSignIn(RouteContext& context, std::int64_t userId) {
    context.database.execute("DELETE FROM sign_ins WHERE user_id = ?1", {userId});
}

SignedInStaff requireSignedInStaff(const SandboxRequest& request, RouteContext& context) {
    const std::string userId = request.requiredQuery("employeeUserId");
    const std::string branchStoreId = request.requiredQuery("branchStoreId");
    const std::int64_t now = context.now();
    SignedInStaff staff;
    bool signedIn = false;
    context.database.transaction([&] {
        // The id is compared as text, so only its exact decimal form matches: "007" does not find
        // user 7. A sign-in is live while last_used is above now - 86400, so one exactly a day old
        // is over.
        auto rows = context.database.query(
            "SELECT e.*, s.kind AS sign_in_kind FROM employees e JOIN sign_ins s ON s.user_id = e.user_id"
            " WHERE CAST(e.user_id AS TEXT) = ?1 AND s.last_used > ?2",
            {userId, now - kSignInIdleSeconds});
        if (rows.empty()) return;
        signedIn = true;
        staff.record = rows[0];
        staff.kind = static_cast<SignInKind>(rows[0].integer("sign_in_kind"));
        context.database.execute("UPDATE sign_ins SET last_used = ?2 WHERE user_id = ?1",
                                 {rows[0].integer("user_id"), now});
    });
    if (!signedIn) throw ReplyError(ErrorCode::unauthorized, "not signed in");
    // The renewal is already done here, so a request with the wrong store is refused but still
    // counts as use of the sign-in.
    requireOwnStore(staff, branchStoreId);
    return staff;
}

namespace {

SignedInStaff signedInStaffOfStore(RouteContext& context, const std::string& branchStoreId) {
    if (branchStoreId.empty()) throw badRequest("no branch store");
    auto rows = context.database.query(
        "SELECT e.*, s.kind AS sign_in_kind FROM employees e JOIN sign_ins s ON s.user_id = e.user_id"
        " WHERE e.branch_store_id = ?1 AND s.last_used > ?2 ORDER BY s.last_used DESC LIMIT 1",
        {branchStoreId, context.now() - kSignInIdleSeconds});
    if (rows.empty()) throw ReplyError(ErrorCode::unauthorized, "nobody of the branch store is signed in");
    return {rows[0], static_cast<SignInKind>(rows[0].integer("sign_in_kind"))};
}

}  // namespace

SignedInStaff requireStaffOfNamedStore(const SandboxRequest& request, RouteContext& context) {
    if (request.optionalQuery("employeeUserId")) return requireSignedInStaff(request, context);
    return signedInStaffOfStore(context, request.requiredQuery("branchStoreId"));
}

SignedInStaff requireStaffOfBareStore(const SandboxRequest& request, RouteContext& context) {
    // For "?1001&versionType=1" the first item is the key "1001" with an empty value, so the store
    // is 1001. For "?versionType=1" the id stays empty and signedInStaffOfStore answers 400.
    const bool bare = !request.query.empty() && request.query.front().second.empty() &&
                      request.query.front().first.find_first_not_of("0123456789") == std::string::npos;
    return signedInStaffOfStore(context, bare ? request.query.front().first : std::string());
}

void requireOwnRecord(const SignedInStaff& staff, const std::string& userId) {
    if (userId != staff.userId()) throw forbidden("not your record");
}

void requireOwnStore(const SignedInStaff& staff, const std::string& branchStoreId) {
    if (branchStoreId != staff.branchStoreId()) throw forbidden("not your branch store");
}

void requirePasswordSignIn(const SignedInStaff& staff) {
    if (staff.kind != SignInKind::Password) throw forbidden("quick use is for the member services only");
}

}  // namespace sandbox

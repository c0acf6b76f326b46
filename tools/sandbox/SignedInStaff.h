#pragma once
// Who a request comes from. The application names the signed-in staff
// member in every request's query ("employeeUserId" and "branchStoreId")
// and carries no other proof of its sign-in, so the sandbox keeps its own
// record: a staff member counts as signed in from a successful sign-in (by
// password or by quick use) until a day passes without a request naming
// them, or their password is reset. A request may then touch only that staff
// member's own records and branch store.

#include "tools/sandbox/SandboxRoutes.h"

#include <cstdint>
#include <string>

namespace sandbox {

enum class SignInKind : std::int64_t { Password = 1, QuickUse = 2 };

// How long a sign-in lasts without a request.
inline constexpr std::int64_t kSignInIdleSeconds = 24 * 60 * 60;

// Records the staff member as signed in now, in place of an earlier sign-in.
void recordSignIn(RouteContext& context, std::int64_t userId, SignInKind kind);
// Ends the staff member's sign-in.
void endSignIn(RouteContext& context, std::int64_t userId);

struct SignedInStaff {
    SqlRow record;  // the staff member's row of "employees"
    SignInKind kind = SignInKind::Password;

    std::string userId() const { return record.text("user_id"); }
    std::string branchStoreId() const { return record.text("branch_store_id"); }
};

// The staff member the request names: 400 when "employeeUserId" or
// "branchStoreId" is missing, 401 when no such staff member is signed in,
// 403 when the branch store is not theirs. Each request keeps the sign-in alive.
SignedInStaff requireSignedInStaff(const SandboxRequest& request, RouteContext& context);

// A request that names only a branch store (the messaging client's lists
// name no staff member): a staff member of that store who is signed in, the
// one who used the sandbox last; 400 without "branchStoreId", 401 when no
// staff member of the store is signed in. A request that names a staff member
// is checked as requireSignedInStaff does.
SignedInStaff requireStaffOfNamedStore(const SandboxRequest& request, RouteContext& context);
// The same for a store named by its bare id as the whole query's first item
// ("?1001&versionType=..."), as the reminder texts' request does.
SignedInStaff requireStaffOfBareStore(const SandboxRequest& request, RouteContext& context);

// 403 unless the user id is the staff member's own.
void requireOwnRecord(const SignedInStaff& staff, const std::string& userId);
// 403 unless the branch store is the staff member's own.
void requireOwnStore(const SignedInStaff& staff, const std::string& branchStoreId);
// 403 for a sign-in by quick use, which may use the member services only.
void requirePasswordSignIn(const SignedInStaff& staff);

}  // namespace sandbox

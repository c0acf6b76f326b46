#pragma once
// The sandbox's tables and the demonstration data they start with: two
// branch stores, staff members with every audit status, members with one or
// two patients. tools/sandbox/README.md lists the accounts.

#include "tools/sandbox/SandboxDatabase.h"

#include <string>

namespace sandbox {

// The account behind the application's "try it" button.
struct DemoAccount {
    std::string phone = "13800138000";
    std::string password = "27935184";  // as typed
};

// The password of every other seeded staff account.
inline constexpr const char* kSeededStaffPassword = "123";

// Creates the tables when they are missing; seeds them when they were.
void prepareDatabase(SandboxDatabase& database, const DemoAccount& demo);

}  // namespace sandbox

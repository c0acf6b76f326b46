#pragma once
// The database's tables and demonstration data, by feature. Each feature
// that keeps data has one file seed/<Feature>Seed.cpp with its tables and
// rows, registered by a SeedRegistration at file scope:
//
//     const SeedRegistration seed({"notices", kFeatureData,
//                                  {"CREATE TABLE notices (id INTEGER PRIMARY KEY, ...)"},
//                                  [](SeedContext& seed) { seed.database.execute("INSERT INTO notices ..."); }});
//
// A database gets each seed once, in one transaction: when it is made, or
// at the first start after the seed was added. The table "sandbox_seeds"
// records the seeds it has.

#include "tools/sandbox/SandboxDatabase.h"

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace sandbox {

// The account behind the application's "try it" button.
struct DemoAccount {
    std::string phone = "13800138000";
    std::string password = "27935184";  // as typed
};

// The password of every other seeded staff account.
inline constexpr const char* kSeededStaffPassword = "123";

struct SeedContext {
    SandboxDatabase& database;
    const DemoAccount& demoAccount;
};

// The order of seeds: the sandbox's own tables, the branch stores and their
// staff, the members, then the data of the other features, which may refer
// to all of these.
inline constexpr int kSandboxTables = 0;
inline constexpr int kStoresAndStaff = 10;
inline constexpr int kMembers = 20;
inline constexpr int kFeatureData = 100;
// After every feature's data: what looks at all of them.
inline constexpr int kLastSeed = 1000;

struct Seed {
    std::string name;
    int order = kFeatureData;
    std::vector<std::string> schema;         // CREATE statements
    std::function<void(SeedContext&)> rows;  // the demonstration rows; may be empty
};

// Registers a seed; made once per seed, at file scope. Throws
// std::logic_error for a name registered twice.
class SeedRegistration {
public:
    explicit SeedRegistration(Seed seed);
};

// Every registered seed, by order and then name.
std::vector<Seed> registeredSeeds();

// Applies, in order, the seeds the database does not have yet.
void applySeeds(SandboxDatabase& database, const std::vector<Seed>& seeds, const DemoAccount& demoAccount);

// A database file made before seeds were recorded (tables, but no
// "sandbox_seeds") is moved aside to FILE.old, so that a new one is made.
// Returns whether it was.
bool setAsideOutdatedDatabase(const std::filesystem::path& file);

}  // namespace sandbox

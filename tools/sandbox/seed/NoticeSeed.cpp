// The system notices of the home tab: more than one page, each with its page
// on the outside platform's server ("page": the route gives its address).

#include "tools/sandbox/SandboxSeeds.h"

#include <string>

namespace sandbox {

namespace {

const char* const kNoticesTable = R"(CREATE TABLE notices (
    id INTEGER PRIMARY KEY,
    title TEXT NOT NULL,
    link_url TEXT NOT NULL DEFAULT ''))";

void insertNotices(SeedContext& seed) {
    for (int number = 1; number <= 23; ++number) {
        seed.database.execute("INSERT INTO notices (id, title, link_url) VALUES (?1, ?2, 'page')",
                              {std::int64_t{number}, "系统通知第" + std::to_string(number) + "期"});
    }
}

const SeedRegistration registration({"notices", kFeatureData, {kNoticesTable}, insertNotices});

}  // namespace

}  // namespace sandbox

// The system notices of the home tab: more than one page, with links of
// every kind the application meets (http, https, another scheme, none).

#include "tools/sandbox/SandboxSeeds.h"

#include <string>

namespace sandbox {

namespace {

const char* const kNoticesTable = R"(CREATE TABLE notices (
    id INTEGER PRIMARY KEY,
    title TEXT NOT NULL,
    link_url TEXT NOT NULL DEFAULT ''))";

void insertNotices(SeedContext& seed) {
    const char* const links[] = {"https://127.0.0.1/notices/", "http://127.0.0.1/notices/", "weixin://notices/", ""};
    for (int number = 1; number <= 23; ++number) {
        const std::string base = links[(number - 1) % 4];
        seed.database.execute("INSERT INTO notices (id, title, link_url) VALUES (?1, ?2, ?3)",
                              {std::int64_t{number}, "系统通知第" + std::to_string(number) + "期",
                               base.empty() ? std::string() : base + std::to_string(number)});
    }
}

const SeedRegistration registration({"notices", kFeatureData, {kNoticesTable}, insertNotices});

}  // namespace

}  // namespace sandbox

// The parts every feature of the sandbox builds on: the table of routes the
// features register, the seeds a database gets once each, and paging.

#include "restcodes/ErrorCode.h"
#include "tests/tools/SandboxClient.h"
#include "tools/sandbox/Paging.h"
#include "tools/sandbox/SandboxRoutes.h"
#include "tools/sandbox/SandboxSeeds.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace sandbox;

namespace {

// The table is built and queried directly, with no server and no database, so a feature whose
// routes drop out of registeredRoutes() is reported here by method and path.
TEST(SandboxLayoutTest, TheRoutesOfEveryFeatureAreRegistered) {
    const SandboxRoutes routes = registeredRoutes();
    const std::pair<const char*, const char*> paths[] = {
        {"POST", "/users/loginInfo"},     {"POST", "/users/loginInfo/quick"},     {"GET", "/system/captchas"},
        {"POST", "/users/user"},          {"PUT", "/users/userInfo/password"},    {"GET", "/employees/auditInfo"},
        {"POST", "/employees/auditInfo"}, {"PUT", "/employees/auditInfo"},        {"GET", "/employees/infos/base"},
        {"GET", "/friends/bigV"},         {"GET", "/users/userInfo/patientInfo"}, {"GET", "/images/qiniu/upToken"},
        {"GET", "/articles/system"},      {"GET", "/friends/patients"},           {"GET", "/wechat/loginQrTicket"},
    };
    for (const auto& [method, path] : paths) EXPECT_NE(routes.find(method, path), nullptr) << method << " " << path;
    // The same path is registered for POST, so a null here shows that the method is part of the
    // key and a matching path alone is not enough.
    EXPECT_EQ(routes.find("DELETE", "/users/loginInfo"), nullptr);
    // Routes of the outside platform are found through findOutside, which takes the path and no
    // method.
    EXPECT_NE(routes.findOutside("/cgi-bin/showqrcode"), nullptr);
}

TEST(SandboxLayoutTest, TwoFeaturesCannotClaimOnePath) {
    SandboxRoutes routes;
    auto reply = [](const SandboxRequest&, RouteContext&) { return successReply(); };
    // The first two adds stand outside EXPECT_THROW, so they must both succeed: GET and POST may
    // share a path, and only the repeated pair of method and path throws.
    routes.add("GET", "/notices", reply);
    routes.add("POST", "/notices", reply);
    EXPECT_THROW(routes.add("GET", "/notices", reply), std::logic_error);
}

class SandboxSeedsTest : public ::testing::Test {
protected:
    // The table name is pasted into the SQL, so pass only literal names. COUNT(*) without grouping
    // yields exactly one row, which is why [0] needs no check.
    std::int64_t count(const std::string& table) {
        return database.query("SELECT COUNT(*) AS n FROM " + table)[0].integer("n");
    }

    // The order of these members matters: the database file lies in the directory, so the
    // directory must be created before the database and destroyed after it.
    sandboxtest::TemporaryDirectory directory;
    SandboxDatabase database{directory.path() / "sandbox.sqlite"};
    DemoAccount demo;
    // Two rows, so that a test can delete one and see whether it comes back. The ids are fixed, so
    // running this function again on the same table would break the primary key.
    Seed notices{"notices", kFeatureData, {"CREATE TABLE notices (id INTEGER PRIMARY KEY)"}, [](SeedContext& seed) {
                     seed.database.execute("INSERT INTO notices (id) VALUES (1), (2)");
                 }};
    Seed coupons{"coupons", kFeatureData, {"CREATE TABLE coupons (id INTEGER PRIMARY KEY)"}, [](SeedContext& seed) {
                     seed.database.execute("INSERT INTO coupons (id) VALUES (7)");
                 }};
};

TEST_F(SandboxSeedsTest, ASeedAddedLaterReachesAnExistingDatabaseOnce) {
    applySeeds(database, {notices}, demo);
    // The missing row marks the database as changed since its first seeding; the second applySeeds
    // must leave it missing while it adds coupons.
    database.execute("DELETE FROM notices WHERE id = 2");
    applySeeds(database, {notices, coupons}, demo);
    EXPECT_EQ(count("notices"), 1);  // kept as it was
    EXPECT_EQ(count("coupons"), 1);
    // The bookkeeping table has one row per applied seed: notices was passed in twice but is
    // recorded once, which with coupons makes two.
    EXPECT_EQ(count("sandbox_seeds"), 2);
}

TEST_F(SandboxSeedsTest, AFailingSeedLeavesNothingBehind) {
    // The CREATE TABLE is valid and only the insert fails, so the error comes after the seed has
    // already changed the schema.
    Seed broken{"broken", kFeatureData, {"CREATE TABLE broken (id INTEGER)"}, [](SeedContext& seed) {
                    seed.database.execute("INSERT INTO nowhere VALUES (1)");
                }};
    EXPECT_THROW(applySeeds(database, {notices, broken}, demo), std::runtime_error);
    // The seed ahead of the broken one keeps its two rows: a failure undoes the failing seed, not
    // the whole run.
    EXPECT_EQ(count("notices"), 2);
    // SQLite can roll back schema changes, so the table itself must be gone, not just its rows. A
    // name left in sandbox_seeds would claim a seed whose table does not exist.
    EXPECT_TRUE(database.query("SELECT name FROM sqlite_master WHERE name = 'broken'").empty());
    EXPECT_TRUE(database.query("SELECT name FROM sandbox_seeds WHERE name = 'broken'").empty());
}

TEST_F(SandboxSeedsTest, TheRegisteredSeedsComeInOrder) {
    const auto seeds = registeredSeeds();
    // With an empty list the loop below would check nothing and pass. Equal orders are allowed,
    // hence LE and not LT.
    ASSERT_FALSE(seeds.empty());
    for (std::size_t i = 1; i < seeds.size(); ++i) EXPECT_LE(seeds[i - 1].order, seeds[i].order);
    applySeeds(database, seeds, demo);
    EXPECT_EQ(count("employees"), 7);
    EXPECT_EQ(count("members"), 9);
}

// A database made while the demonstration members' group had the staff
// group's id g8001 (with a member's pending request and a stored message)
// gets that group moved to g8000, and g8001 becomes the store's staff group.
TEST_F(SandboxSeedsTest, AnEarlierMembersGroupMovesOffTheStaffGroupId) {
    std::vector<Seed> earlier;
    // Everything but the staff group's seed, so the database stops just short of the step under
    // test. Moving the seeds out relies on registeredSeeds() handing over a fresh list on each
    // call, as it is called again for the upgrade.
    for (Seed& seed : registeredSeeds())
        if (seed.name != "im-staff-group") earlier.push_back(std::move(seed));
    applySeeds(database, earlier, demo);
    // The SQL must select a column named account. Rows keep the query's order, so lists that are
    // compared with each other are sorted in the SQL.
    const auto accounts = [&](const std::string& sql) {
        std::vector<std::string> found;
        for (const auto& row : database.query(sql)) found.push_back(row.text("account"));
        return found;
    };
    const std::string membersOf = "SELECT account FROM im_group_members WHERE group_id = ";
    const auto members = accounts(membersOf + "'g8000' ORDER BY account");
    // Guards the later comparison, which two empty lists would also satisfy.
    ASSERT_GT(members.size(), 1u);
    database.transaction([&] {
        database.execute("PRAGMA defer_foreign_keys = ON");
        for (const char* table : {"im_groups", "im_group_members"})
            database.execute(std::string("UPDATE ") + table + " SET group_id = 'g8001' WHERE group_id = 'g8000'");
    });
    database.execute("INSERT INTO im_group_requests (group_id, account, kind) VALUES ('g8001', '920003', 'join')");
    database.execute(
        "INSERT INTO im_messages (account, version, msg_id, kind, sender, receiver, content, date_created)"
        " VALUES ('920001', 1, 'm1', 1, '810001', 'g8001', '周六义诊', '1772357400000')");

    // The staff group's seed is the only one not yet recorded, so this run consists of the move
    // and the new group.
    applySeeds(database, registeredSeeds(), demo);
    EXPECT_EQ(database.query("SELECT name FROM im_groups WHERE group_id = 'g8000'")[0].text("name"), "滨江店会员群");
    EXPECT_EQ(accounts(membersOf + "'g8000' ORDER BY account"), members);
    EXPECT_EQ(accounts("SELECT account FROM im_group_requests WHERE group_id = 'g8000'"),
              std::vector<std::string>{"920003"});
    EXPECT_EQ(accounts("SELECT account FROM im_messages WHERE receiver = 'g8000'"), std::vector<std::string>{"920001"});
    EXPECT_EQ(database.query("SELECT name FROM im_groups WHERE group_id = 'g8001'")[0].text("name"),
              "滨江店药师管理组");
    EXPECT_EQ(accounts(membersOf + "'g8001' ORDER BY account"),
              (std::vector<std::string>{"810001", "810002", "810003", "810004", "810005", "810006"}));
    // The request has to move with the members' group, not stay behind or be copied.
    EXPECT_TRUE(accounts("SELECT account FROM im_group_requests WHERE group_id = 'g8001'").empty());
}

TEST_F(SandboxSeedsTest, ADatabaseOfAnOlderSandboxIsSetAside) {
    const auto file = directory.path() / "older.sqlite";
    {
        // The inner block closes this database before its file is moved. Unlike the one checked at
        // the end, it has never gone through applySeeds.
        SandboxDatabase older(file);
        older.execute("CREATE TABLE employees (user_id INTEGER PRIMARY KEY)");
    }
    EXPECT_TRUE(setAsideOutdatedDatabase(file));
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_TRUE(std::filesystem::exists(directory.path() / "older.sqlite.old"));

    // No file at all is not an error: there is nothing to set aside and the answer is false.
    EXPECT_FALSE(setAsideOutdatedDatabase(directory.path() / "missing.sqlite"));
    applySeeds(database, {notices}, demo);
    EXPECT_FALSE(setAsideOutdatedDatabase(directory.path() / "sandbox.sqlite"));
}

// A null argument leaves the parameter out of the query altogether, which is how the
// missing-parameter cases below are made.
SandboxRequest pageQuery(const char* currentPage, const char* size) {
    SandboxRequest request;
    if (currentPage) request.query.emplace_back("currentPage", currentPage);
    if (size) request.query.emplace_back("size", size);
    return request;
}

TEST(SandboxPagingTest, ThePageRecordOfAPage) {
    struct Case {
        std::int64_t currentPage, size, totalCount;
        std::int64_t totalPage, beginIndex;
        bool hasPrePage, hasNextPage;
    };
    // Pages round up: 11 entries at 10 a page make 2. beginIndex is (currentPage - 1) * size, so
    // page 3 of size 5 begins at 10. Page 7 of 6 is not pulled back: it begins at 30, with a
    // previous page and no next one.
    const Case cases[] = {
        {1, 10, 0, 0, 0, false, false},  {1, 10, 10, 1, 0, false, false}, {1, 10, 11, 2, 0, false, true},
        {2, 10, 11, 2, 10, true, false}, {3, 5, 30, 6, 10, true, true},   {7, 5, 30, 6, 30, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.currentPage) + "/" + std::to_string(c.size) + "/" + std::to_string(c.totalCount));
        const auto page =
            pageRecord(requirePage(pageQuery(std::to_string(c.currentPage).c_str(), std::to_string(c.size).c_str())),
                       c.totalCount);
        EXPECT_EQ(page["pageSize"], c.size);
        EXPECT_EQ(page["totalCount"], c.totalCount);
        EXPECT_EQ(page["totalPage"], c.totalPage);
        EXPECT_EQ(page["currentPage"], c.currentPage);
        EXPECT_EQ(page["beginIndex"], c.beginIndex);
        EXPECT_EQ(page["hasPrePage"], c.hasPrePage);
        EXPECT_EQ(page["hasNextPage"], c.hasNextPage);
    }
}

TEST(SandboxPagingTest, AnUnusablePageIsABadRequest) {
    // The last page number fits in 64 bits, but its begin index at size 10, about 9.99e18, would
    // exceed the largest std::int64_t, about 9.22e18, so it has to be refused before that
    // multiplication.
    const std::pair<const char*, const char*> queries[] = {
        {"0", "10"}, {"-1", "10"},    {"1", "0"},     {"1", "101"},
        {"x", "10"}, {nullptr, "10"}, {"1", nullptr}, {"999999999999999999", "10"},
    };
    for (const auto& [currentPage, size] : queries) {
        SCOPED_TRACE(std::string(currentPage ? currentPage : "-") + "/" + (size ? size : "-"));
        try {
            requirePage(pageQuery(currentPage, size));
            // Reached only when requirePage returns normally. The try block replaces EXPECT_THROW
            // because the error's code is checked as well.
            ADD_FAILURE() << "accepted";
        } catch (const ReplyError& error) {
            EXPECT_EQ(error.code, ErrorCode::badRequest);
        }
    }
}

}  // namespace

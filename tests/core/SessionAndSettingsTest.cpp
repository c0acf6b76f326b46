// The session in user defaults and the secure store, the build settings, and
// the local database handle.

#include "app/core/BaseDao.h"
#include "app/core/BuildSettings.h"
#include "app/core/UserInfo.h"
#include "platform/foundation/KeychainStore.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/foundation/Paths.h"
#include "tests/foundation/TemporaryDirectory.h"

#include <gmock/gmock.h>

#include <fstream>
#include <iterator>

namespace {

class SessionTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The defaults and the keychain store are shared by the whole process. Reloading them
        // after the fixture's own data directory exists keeps values of an earlier test from
        // showing up in this one.
        defaults.reload();
        platform::KeychainStore::shared().reload();
    }
    // What a restart of the application sees.
    void restart() {
        // Reads both stores anew, so a value seen afterwards must have been written out and not
        // just held in memory.
        defaults.reload();
        platform::KeychainStore::shared().reload();
    }

    // Declared first, so it is in place before SetUp() runs and is the last member to be
    // destroyed.
    foundation_test::DataDirectory dir;
    platform::NSUserDefaults& defaults = platform::NSUserDefaults::standardUserDefaults();
    UserInfo& session = UserInfo::sharedInstance();
};

TEST_F(SessionTest, CredentialsLiveOnlyInTheSecureStoreAndSurviveARestart) {
    session.setPassword("PW");
    session.setVoipPwd("VP");
    session.setUserId("u-1");
    restart();
    EXPECT_EQ(session.password(), "PW");
    EXPECT_EQ(session.voipPwd(), "VP");
    EXPECT_EQ(session.userId(), "u-1");
    EXPECT_FALSE(defaults.objectForKey("password"));
    EXPECT_FALSE(defaults.objectForKey("voipPwd"));
    // Searches the raw text of the defaults file, so a plain copy of the password would be noticed
    // under whatever key it was stored.
    std::ifstream file(defaults.filePath());
    const std::string stored{std::istreambuf_iterator<char>(file), {}};
    EXPECT_EQ(stored.find("PW"), std::string::npos);
}

TEST_F(SessionTest, RemoveAllClearsEveryField) {
    session.setUserName("n");
    session.setUserId("u");
    session.setRealName("r");
    session.setPatientId("p");
    session.setRoleId(1);
    session.setAuditStatus(3);
    session.setHeadImgUrl("h");
    session.setBranchStoreId("b");
    session.setMainStoreName("m");
    session.setBranchStoreName("bn");
    session.setPatientName("pn");
    session.setPassword("pw");
    session.setVoipAccount("va");
    session.setVoipPwd("vp");
    session.setMeasureTimes(2);
    session.setPoints(5);
    session.setIsQuickLogin(true);
    session.removeAll();
    // Clearing must reach the stored values too; after the reload, a field removed only from
    // memory would come back.
    restart();
    // Each getter returns an optional, so this tests whether a value is present, not what it is: a
    // leftover 0 or empty text would fail it as well.
    EXPECT_FALSE(session.userName() || session.userId() || session.realName() || session.patientId() ||
                 session.roleId() || session.auditStatus() || session.headImgUrl() || session.branchStoreId() ||
                 session.mainStoreName() || session.branchStoreName() || session.patientName() || session.password() ||
                 session.voipAccount() || session.voipPwd() || session.measureTimes() || session.points() ||
                 session.isQuickLogin());
    EXPECT_FALSE(session.audited());
}

TEST_F(SessionTest, AuditedOnlyForThreeAndFour) {
    // The neighbours 2 and 5 mark both ends of the accepted range, and a status that was never set
    // counts as not audited.
    const std::vector<std::pair<std::optional<std::int64_t>, bool>> cases = {
        {3, true}, {4, true}, {0, false}, {1, false}, {2, false}, {5, false}, {-1, false}, {std::nullopt, false}};
    for (const auto& [status, audited] : cases) {
        session.setAuditStatus(status);
        // The -99 only labels the unset case in a failure message.
        EXPECT_EQ(session.audited(), audited) << status.value_or(-99);
    }
}

TEST_F(SessionTest, ValuesOfAnotherTypeReadAsNoneAndEmptyTextIsAValue) {
    // Written past the session's setters to give each key the wrong type. The text "3" is not
    // converted to a status, nor the number 7 to a user id; both read as unset.
    defaults.setString("3", "auditStatus");
    defaults.setInteger(7, "userId");
    EXPECT_FALSE(session.auditStatus());
    EXPECT_FALSE(session.userId());
    session.setBranchStoreId("");
    EXPECT_EQ(session.branchStoreId(), "");
    // Setting no value removes the key, whereas the empty text before it was kept as a value.
    session.setBranchStoreId(std::nullopt);
    EXPECT_FALSE(defaults.objectForKey("branchStoreId"));
    session.setIsQuickLogin(true);
    restart();
    EXPECT_EQ(session.isQuickLogin(), true);
}

TEST(BuildSettingsTest, VersionCodeDropsTheDots) {
    // Only the dots go, and nothing is padded: "1.10" gives "110", and "3" stays as it is.
    const std::vector<std::pair<std::string, std::string>> cases = {{"2.1.0", "210"}, {"3", "3"}, {"1.10", "110"}};
    for (const auto& [version, code] : cases) EXPECT_EQ(versionCodeFromShortVersion(version), code);
    EXPECT_EQ(VERSION_CODE(), "100");  // the bundle's 1.0.0
    EXPECT_EQ(VERSION_TYPE(), "enterprise");
    EXPECT_EQ(PLATFORM(), "ios");
}

TEST(BaseDaoTest, FileIsMadeAtTheFirstOpenAndValuesAreBoundNotSpliced) {
    foundation_test::DataDirectory dir;
    std::vector<std::string> logLines;
    // The sink holds a reference to the local logLines, so it is replaced once both objects are
    // made and before that vector goes away.
    platform::Log::setSink([&logLines](platform::LogLevel, std::string_view line) { logLines.emplace_back(line); });
    BaseDao first;
    BaseDao second;
    platform::Log::setSink({});
    // The path is made once, and written to the log once.
    EXPECT_THAT(logLines, testing::ElementsAre("path : " + DB_PATH().string()));
    // Each object has a handle of its own, but both point to the same file, which lets the second
    // read below what the first has written.
    EXPECT_NE(first.db(), second.db());
    EXPECT_EQ(first.db()->path(), second.db()->path());
    EXPECT_EQ(first.db()->path(), platform::Paths::documentsDirectory() / "hollowmere_enterprise.sqlite3");
    // Making the objects does not create the file; open() does.
    EXPECT_FALSE(std::filesystem::exists(first.db()->path()));

    ASSERT_TRUE(first.db()->open());
    EXPECT_TRUE(std::filesystem::exists(first.db()->path()));
    ASSERT_TRUE(first.db()->executeUpdate("CREATE TABLE drug (id INTEGER PRIMARY KEY, name TEXT)"));
    // Spliced into the SQL, this text would end the string and drop the table. Bound as an
    // argument, it is stored and later matched as ordinary text.
    const std::string hostile = "x'); DROP TABLE drug; --";
    ASSERT_TRUE(first.db()->executeUpdate("INSERT INTO drug (id, name) VALUES (?, ?)", {std::int64_t{1}, hostile}));

    ASSERT_TRUE(second.db()->open());
    // Finding the row through the second handle shows that the table still exists, that the text
    // was stored unchanged, and that the insert reached the file.
    auto rows = second.db()->executeQuery("SELECT id, name FROM drug WHERE name = ?", {hostile});
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].integer("id"), 1);
    EXPECT_EQ(rows[0].text("name"), hostile);
    // Two placeholders but one argument: the insert is refused.
    EXPECT_FALSE(second.db()->executeUpdate("INSERT INTO drug (id, name) VALUES (?, ?)", {std::int64_t{2}}));
    // A query on a table that doesn't exist gives no rows instead of throwing.
    EXPECT_TRUE(second.db()->executeQuery("SELECT * FROM missing").empty());
}

}  // namespace

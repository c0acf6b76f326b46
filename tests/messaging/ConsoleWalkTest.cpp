// scripts/walks/console.txt through scripts/run --im-console on the sandbox,
// with what the build made: it runs to its end, and what the console stored
// is there afterwards (the profile saved for the account, the vibration
// switched off, the account logged out but offered again).

#include "tests/foundation/TemporaryDirectory.h"
#include "tests/support/WalkRun.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <string>

namespace {

TEST(ConsoleWalkTest, TheConsoleWalkRunsToItsEndAndLeavesWhatItStored) {
    foundation_test::TemporaryDirectory home;
    const auto data = home.path() / "data";
    const auto [status, output] = testsupport::runWalk("console.txt", data, "--im-console");
    ASSERT_EQ(status, 0) << output;
    // The emoji keyboard's "发送" left the text in the input, so the second
    // "发送" sent it again: both shows of the conversation list it twice.
    // The conversation opened from its row carries the staff group's title.
    EXPECT_NE(output.find("field 明天几点复诊？"), std::string::npos) << output;
    std::size_t sent = 0;
    for (auto at = output.find("label 明天几点复诊？"); at != std::string::npos;
         at = output.find("label 明天几点复诊？", at + 1))
        ++sent;
    EXPECT_EQ(sent, 4u) << output;
    EXPECT_NE(output.find("药师管理组"), std::string::npos) << output;
    std::ifstream file(data / "Library" / "Preferences" / "defaults.json");
    const nlohmann::json defaults = nlohmann::json::parse(file, nullptr, false);
    ASSERT_TRUE(defaults.is_object());
    EXPECT_EQ(defaults.value("920001_nickName", ""), "陈一");
    EXPECT_EQ(defaults.value("920001_UserSex", 0), 2);
    EXPECT_EQ(defaults.value("920001_UserDataVer", 0), 1) << "the version the service gave the saved profile";
    EXPECT_EQ(defaults.value("message_shake", true), false);
    EXPECT_EQ(defaults.value("lasttimeuser", ""), "920001");
    EXPECT_FALSE(defaults.contains("UserDefault_Username")) << "logged out";
}

}  // namespace

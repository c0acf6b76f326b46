// Every walk of scripts/walks is run with `pictures` after each of its lines
// that can change the screen (tests/support/WalkRun.h), so that every screen
// it passes shows only pictures the bundle has (none as a red outline). The
// walks below have tests of their own that run them so, with the options
// and settings they need and checks of what they show; every other walk
// found in the folder is run here, from the repository root on a new data
// directory, and must run to its end.

#include "tests/foundation/TemporaryDirectory.h"
#include "tests/support/WalkRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace {

// Walk, and the test that runs it with the checks.
const std::set<std::string> kWalksWithTestsOfTheirOwn = {
    "members.txt",         // RunScriptTest
    "devices.txt",         // RunScriptTest
    "records.txt",         // RunScriptTest
    "health-history.txt",  // RunScriptTest
    "income.txt",          // RunScriptTest
    "coupons.txt",         // RunScriptTest
    "medication.txt",      // RunScriptTest
    "tour.txt",            // RunScriptTest
    "self-service.txt",    // RunScriptTest
    "health-profile.txt",  // HealthProfileWalkTest
    "knowledge.txt",       // KnowledgeWalkTest
    "chat.txt",            // ChatWalkTest
    "messaging.txt",       // MessagingWalkTest
    "callback.txt",        // CallBackWalkTest
    "console.txt",         // ConsoleWalkTest
    "groups.txt",          // GroupsWalkTest
    "rooms.txt",           // RoomsWalkTest
    "intercom.txt",        // IntercomWalkTest
    "intercom-first.txt",  // IntercomTwoTerminalTest
    "intercom-join.txt",   // IntercomTwoTerminalTest
    "calls.txt",           // CallsTwoTerminalTest
    "calls-join.txt",      // CallsTwoTerminalTest
    "staff-group.txt",       // StaffGroupTwoTerminalTest
    "staff-group-join.txt",  // StaffGroupTwoTerminalTest
};

std::vector<std::string> walksWithoutATestOfTheirOwn() {
    std::vector<std::string> walks;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(VELTRONA_SOURCE_DIR "/scripts/walks", error)) {
        const std::string name = entry.path().filename().string();
        if (entry.path().extension() == ".txt" && !kWalksWithTestsOfTheirOwn.contains(name)) walks.push_back(name);
    }
    std::sort(walks.begin(), walks.end());
    return walks;
}

class WalkPicturesTest : public ::testing::TestWithParam<std::string> {};
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(WalkPicturesTest);

TEST_P(WalkPicturesTest, TheWalkRunsToItsEndShowingOnlyPicturesTheBundleHas) {
    foundation_test::TemporaryDirectory home;
    const auto [status, output] = testsupport::runWalk(GetParam(), home.path() / "data");
    EXPECT_EQ(status, 0) << output;
    EXPECT_EQ(output.find("the bundle lacks"), std::string::npos) << output;
}

INSTANTIATE_TEST_SUITE_P(Walks, WalkPicturesTest, ::testing::ValuesIn(walksWithoutATestOfTheirOwn()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             std::string name = info.param.substr(0, info.param.rfind('.'));
                             std::replace_if(
                                 name.begin(), name.end(), [](char c) { return !std::isalnum(c); }, '_');
                             return name;
                         });

// The checks go after every line that can change the screen, and only there.
TEST(WalkPictureChecksTest, FollowEachLineThatCanChangeTheScreen) {
    EXPECT_EQ(testsupport::withPictureChecks("# a walk\n"
                                             "tap \"体验一下\"\n"
                                             "await \"首页\" 10\n"
                                             "expect \"首页\"\n"
                                             "show\n"
                                             "\n"
                                             "snap /tmp/home.png 1\n"
                                             "wait 1\n"
                                             "quit\n"),
              "# a walk\n"
              "tap \"体验一下\"\npictures\n"
              "await \"首页\" 10\npictures\n"
              "expect \"首页\"\n"
              "show\n"
              "\n"
              "snap /tmp/home.png 1\n"
              "wait 1\npictures\n"
              "quit\n");
}

}  // namespace

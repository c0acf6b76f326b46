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
#include <fstream>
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

// The names of the walks in the folder, in order.
std::vector<std::string> allWalks() {
    std::vector<std::string> walks;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(VELTRONA_SOURCE_DIR "/scripts/walks", error)) {
        if (entry.path().extension() == ".txt") walks.push_back(entry.path().filename().string());
    }
    std::sort(walks.begin(), walks.end());
    return walks;
}

std::vector<std::string> walksWithoutATestOfTheirOwn() {
    std::vector<std::string> walks;
    for (const std::string& name : allWalks()) {
        if (!kWalksWithTestsOfTheirOwn.contains(name)) walks.push_back(name);
    }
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

// A walk that names a file by its path from the repository root runs only
// from there: the README's table of walks says so for exactly those.
TEST(WalkTableTest, SaysWhichWalksRunFromTheRepositoryRoot) {
    std::ifstream readme(VELTRONA_SOURCE_DIR "/README.md");
    std::vector<std::string> rows;
    for (std::string line; std::getline(readme, line);) {
        if (line.starts_with("| `")) rows.push_back(line);
    }
    for (const std::string& walk : allWalks()) {
        SCOPED_TRACE(walk);
        std::ifstream in(std::string(VELTRONA_SOURCE_DIR "/scripts/walks/") + walk);
        bool namesARelativePath = false;
        for (std::string line; std::getline(in, line);) {
            const std::string command = line.substr(0, line.find(' '));
            const std::size_t path = line.find_first_not_of(" \"", command.size());
            if ((command == "pickimage" || command == "pickfile") && path != std::string::npos && line[path] != '/')
                namesARelativePath = true;
        }
        const auto row = std::find_if(rows.begin(), rows.end(), [&](const std::string& r) {
            return r.find("`" + walk + "`") != std::string::npos;
        });
        ASSERT_NE(row, rows.end()) << "the README's table lacks the walk";
        EXPECT_EQ(row->find("run from the repository root") != std::string::npos, namesARelativePath) << *row;
    }
}

}  // namespace

// The staff group chat between two terminals through scripts/run on the
// sandbox, with what the build made: the first terminal
// (scripts/walks/staff-group.txt) starts the sandbox and signs in as the
// demonstration account (810001); then the second (scripts/run --join,
// scripts/walks/staff-group-join.txt) signs in as 13800000004 (810006),
// waits for a member's message that the test sends once the IM service has
// both sign-ins, asks in "药师管理组" and reads the first's answer there;
// then the first is signed out from elsewhere and ends. Both exit 0, each
// walk with its picture checks.

#include "tests/foundation/TemporaryDirectory.h"
#include "tests/messaging/TwoTerminalSupport.h"
#include "tests/support/RunCommand.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <future>
#include <string>

namespace {

using namespace twoterminals;

TEST(StaffGroupTwoTerminalTest, AStaffMembersTextInTheStaffGroupChatReachesTheColleagueInTheOtherTerminal) {
    foundation_test::TemporaryDirectory home;
    const std::filesystem::path first = home.path() / "first";
    const std::filesystem::path second = home.path() / "second";
    auto firstRun = runWalk(firstTerminal(first), "staff-group.txt", home.path());
    // A new installation starts at the service's newest message: the first
    // is signed in before the second asks.
    ASSERT_TRUE(adminUntil(first, "status", holds(", 1 accounts signed in"), 120)) << "the first terminal";
    auto secondRun = runWalk(joining(first, second), "staff-group-join.txt", home.path());
    // The second may send once the service has its sign-in.
    EXPECT_TRUE(adminUntil(first, "status", holds(", 2 accounts signed in"), 240)) << "the second terminal";
    EXPECT_TRUE(adminUntil(first, "message 920001 810006 准备好了", holds("pushed"), 30));
    const testsupport::CommandRun joined = secondRun.get();
    EXPECT_EQ(joined.status, 0) << joined.output;

    EXPECT_TRUE(adminUntil(first, "order 810001 kickoff text=下班了", holds("sent"), 30));
    const testsupport::CommandRun started = firstRun.get();
    EXPECT_EQ(started.status, 0) << started.output;
}

}  // namespace

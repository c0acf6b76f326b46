// The two-terminal intercom of the IM console through scripts/run on the
// sandbox, with what the build made: the first terminal
// (scripts/walks/intercom-first.txt) starts the sandbox, signs in as 810001
// and creates an intercom with contact 陈一; the second (scripts/run --join,
// scripts/walks/intercom-join.txt) signs in as 陈一 (920001), takes the
// invitation, joins and holds the microphone, which the first sees taken and
// let go. Both exit 0, each walk with its picture checks.

#include "tests/foundation/TemporaryDirectory.h"
#include "tests/messaging/TwoTerminalSupport.h"
#include "tests/support/RunCommand.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <future>
#include <string>

namespace {

using namespace twoterminals;

TEST(IntercomTwoTerminalTest, TheSecondTerminalJoinsTheIntercomOfTheFirstAndHoldsTheMicrophone) {
    foundation_test::TemporaryDirectory home;
    const std::filesystem::path first = home.path() / "first";
    const std::filesystem::path second = home.path() / "second";
    auto firstRun = runWalk("--im-console " + firstTerminal(first), "intercom-first.txt", home.path());
    ASSERT_TRUE(adminUntil(first, "status", holds("accounts signed in"), 120)) << "the first terminal's sandbox";
    auto secondRun = runWalk(joining(first, second) + " --im-console", "intercom-join.txt", home.path());

    // The first terminal's script sees 920001 take the microphone and let it go.
    const testsupport::CommandRun joined = secondRun.get();
    EXPECT_EQ(joined.status, 0) << joined.output;
    const testsupport::CommandRun started = firstRun.get();
    EXPECT_EQ(started.status, 0) << started.output;
}

}  // namespace

// scripts/walks/intercom.txt through scripts/run --im-console on the
// sandbox, with what the build made: it creates an intercom with two
// contacts, holds the microphone and leaves the room, and exits 0.

#include "tests/foundation/TemporaryDirectory.h"
#include "tests/support/WalkRun.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(IntercomWalkTest, TheIntercomWalkRunsToItsEnd) {
    foundation_test::TemporaryDirectory home;
    const auto [status, output] = testsupport::runWalk("intercom.txt", home.path() / "data", "--im-console");
    EXPECT_EQ(status, 0) << output;
}

}  // namespace

// scripts/walks/rooms.txt through scripts/run on the sandbox, with what the
// build made: it signs in to the IM console, creates, enters, leaves and
// dissolves voice meeting rooms, is refused a wrong password, and exits 0.

#include "tests/foundation/TemporaryDirectory.h"
#include "tests/support/WalkRun.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(RoomsWalkTest, TheRoomsWalkRunsToItsEnd) {
    foundation_test::TemporaryDirectory home;
    const auto [status, output] = testsupport::runWalk("rooms.txt", home.path() / "data", "--im-console");
    EXPECT_EQ(status, 0) << output;
}

}  // namespace

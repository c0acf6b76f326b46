// scripts/walks/messaging.txt through scripts/run on the sandbox, with what
// the build made: it signs in, chats with a demonstration member who
// answers, and exits 0.

#include "tests/foundation/TemporaryDirectory.h"
#include "tests/support/WalkRun.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(MessagingWalkTest, TheMessagingWalkRunsToItsEnd) {
    foundation_test::TemporaryDirectory home;
    const auto [status, output] = testsupport::runWalk("messaging.txt", home.path() / "data");
    EXPECT_EQ(status, 0) << output;
}

}  // namespace

// scripts/walks/groups.txt through scripts/run on the sandbox, with what the
// build made: it signs in to the IM console, sees its groups, creates a group
// by verification, invites a member from the contacts and opens the group's
// details from its chat, and exits 0.

#include "tests/foundation/TemporaryDirectory.h"
#include "tests/support/WalkRun.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(GroupsWalkTest, TheGroupsWalkRunsToItsEnd) {
    foundation_test::TemporaryDirectory home;
    const auto [status, output] = testsupport::runWalk("groups.txt", home.path() / "data", "--im-console");
    EXPECT_EQ(status, 0) << output;
}

}  // namespace

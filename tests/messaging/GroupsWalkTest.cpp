// scripts/walks/groups.txt through scripts/run on the sandbox, with what the
// build made: it signs in to the IM console, sees its groups, creates a group
// by verification, invites a member from the contacts and opens the group's
// details from its chat, and exits 0.

#include "tests/foundation/TemporaryDirectory.h"
#include "tests/support/RunCommand.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(GroupsWalkTest, TheGroupsWalkRunsToItsEnd) {
    foundation_test::TemporaryDirectory home;
    const std::string command = "env VELTRONA_SKIP_BUILD=1 VELTRONA_BUILD_DIR='" VELTRONA_BINARY_DIR
                                "' '" VELTRONA_SOURCE_DIR "/scripts/run' --data-dir '" +
                                (home.path() / "data").string() +
                                "' --im-console --script '" VELTRONA_SOURCE_DIR "/scripts/walks/groups.txt' 2>&1";
    const auto [status, output] = testsupport::runCommand(command);
    EXPECT_EQ(status, 0) << output;
}

}  // namespace

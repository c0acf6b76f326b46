// scripts/walks/intercom.txt through scripts/run --im-console on the
// sandbox, with what the build made: it creates an intercom with two
// contacts, holds the microphone and leaves the room, and exits 0.

#include "tests/foundation/TemporaryDirectory.h"
#include "tests/support/RunCommand.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(IntercomWalkTest, TheIntercomWalkRunsToItsEnd) {
    foundation_test::TemporaryDirectory home;
    const std::string command = "env VELTRONA_SKIP_BUILD=1 VELTRONA_BUILD_DIR='" VELTRONA_BINARY_DIR
                                "' '" VELTRONA_SOURCE_DIR "/scripts/run' --im-console --data-dir '" +
                                (home.path() / "data").string() +
                                "' --script '" VELTRONA_SOURCE_DIR "/scripts/walks/intercom.txt' 2>&1";
    const auto [status, output] = testsupport::runCommand(command);
    EXPECT_EQ(status, 0) << output;
}

}  // namespace

// scripts/walks/knowledge.txt through scripts/run on the sandbox, with what
// the build made: it signs in, walks the knowledge tab and exits 0.

#include "tests/foundation/TemporaryDirectory.h"
#include "tests/support/WalkRun.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(KnowledgeWalkTest, TheKnowledgeWalkRunsToItsEnd) {
    foundation_test::TemporaryDirectory home;
    const auto [status, output] = testsupport::runWalk("knowledge.txt", home.path() / "data");
    EXPECT_EQ(status, 0) << output;
}

}  // namespace

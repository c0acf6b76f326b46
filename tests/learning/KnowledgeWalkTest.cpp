// scripts/walks/knowledge.txt through scripts/run on the sandbox, with what
// the build made: it signs in, walks the knowledge tab and exits 0.

#include "tests/foundation/TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <array>
#include <cstdio>
#include <string>

namespace {

TEST(KnowledgeWalkTest, TheKnowledgeWalkRunsToItsEnd) {
    foundation_test::TemporaryDirectory home;
    const std::string command = "env VELTRONA_SKIP_BUILD=1 VELTRONA_BUILD_DIR='" VELTRONA_BINARY_DIR
                                "' '" VELTRONA_SOURCE_DIR "/scripts/run' --data-dir '" +
                                (home.path() / "data").string() +
                                "' --script '" VELTRONA_SOURCE_DIR "/scripts/walks/knowledge.txt' 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_TRUE(pipe);
    std::string output;
    std::array<char, 4096> buffer;
    while (std::size_t n = fread(buffer.data(), 1, buffer.size(), pipe)) output.append(buffer.data(), n);
    const int status = pclose(pipe);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << output;
}

}  // namespace

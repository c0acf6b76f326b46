// The walks through the conversation, the "会员" tab and the voice meeting
// rooms, run through scripts/run with `pictures` after each of their lines:
// every screen they pass shows only pictures the bundle has (none as a red
// outline).

#include "tests/foundation/TemporaryDirectory.h"
#include "tests/support/RunCommand.h"

#include <gtest/gtest.h>

#include <fstream>
#include <ostream>
#include <sstream>
#include <string>

namespace {

struct Walk {
    const char* script;
    const char* options;
};

void PrintTo(const Walk& walk, std::ostream* out) { *out << walk.script << ' ' << walk.options; }

// The walk's lines, each command followed by a check of the screen's pictures.
std::string withPictureChecks(const std::string& script) {
    std::ifstream in(std::string(VELTRONA_SOURCE_DIR) + "/" + script);
    std::ostringstream out;
    std::string line;
    while (std::getline(in, line)) {
        out << line << '\n';
        const bool command = !line.empty() && line.front() != '#' && line != "quit";
        if (command) out << "pictures\n";
    }
    return out.str();
}

class WalkPicturesTest : public ::testing::TestWithParam<Walk> {};

TEST_P(WalkPicturesTest, EveryScreenOfTheWalkShowsOnlyPicturesTheBundleHas) {
    const Walk walk = GetParam();
    foundation_test::TemporaryDirectory home;
    const auto checked = home.path() / "walk.txt";
    std::ofstream(checked) << withPictureChecks(walk.script);
    const auto [status, output] = testsupport::runCommand(
        "cd '" VELTRONA_SOURCE_DIR "' && VELTRONA_SKIP_BUILD=1 VELTRONA_BUILD_DIR='" VELTRONA_BINARY_DIR
        "' scripts/run --data-dir '" +
        (home.path() / "data").string() + "' " + walk.options + " --script '" + checked.string() + "' 2>&1");
    EXPECT_EQ(status, 0) << output;
    EXPECT_EQ(output.find("the bundle lacks"), std::string::npos) << output;
}

INSTANTIATE_TEST_SUITE_P(Walks, WalkPicturesTest,
                         ::testing::Values(Walk{"scripts/walks/chat.txt", ""}, Walk{"scripts/walks/messaging.txt", ""},
                                           Walk{"scripts/walks/rooms.txt", "--im-console"}),
                         [](const ::testing::TestParamInfo<Walk>& info) {
                             const std::string script = info.param.script;
                             const auto start = script.rfind('/') + 1;
                             return script.substr(start, script.rfind('.') - start);
                         });

}  // namespace

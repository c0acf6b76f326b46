// scripts/walks/chat.txt through scripts/run on the sandbox, from the
// repository root (it picks the sample picture there): a conversation with a
// demonstration member, who answers, and every kind of send from the toolbar.

#include "tests/foundation/TemporaryDirectory.h"
#include "tests/support/RunCommand.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(ChatWalkTest, TheChatWalkSendsATextAPictureAndAVoiceNoteAndSeesTheAnswer) {
    foundation_test::TemporaryDirectory home;
    const auto [status, output] = testsupport::runCommand(
        "cd '" VELTRONA_SOURCE_DIR "' && VELTRONA_SKIP_BUILD=1 VELTRONA_BUILD_DIR='" VELTRONA_BINARY_DIR
        "' scripts/run --data-dir '" +
        (home.path() / "data").string() + "' --script scripts/walks/chat.txt 2>&1");
    EXPECT_EQ(status, 0) << output;
    EXPECT_NE(output.find("label 2″"), std::string::npos) << "the voice note's length";
    EXPECT_NE(output.find("field 饭后血压多少合适？😄"), std::string::npos)
        << "the emoji keyboard's \"发送\" leaves the text in the input\n"
        << output;
}

}  // namespace

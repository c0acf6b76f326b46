// scripts/walks/chat.txt through scripts/run on the sandbox, from the
// repository root (it picks the sample picture there): a conversation with a
// demonstration member, who answers, and every kind of send from the toolbar.

#include "tests/foundation/TemporaryDirectory.h"
#include "tests/support/WalkRun.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(ChatWalkTest, TheChatWalkSendsATextAPictureAndAVoiceNoteAndSeesTheAnswer) {
    foundation_test::TemporaryDirectory home;
    const auto [status, output] = testsupport::runWalk("chat.txt", home.path() / "data");
    EXPECT_EQ(status, 0) << output;
    EXPECT_NE(output.find("label 2″"), std::string::npos) << "the voice note's length";
    EXPECT_NE(output.find("field 饭后血压多少合适？😄"), std::string::npos)
        << "the emoji keyboard's \"发送\" leaves the text in the input\n"
        << output;
}

}  // namespace

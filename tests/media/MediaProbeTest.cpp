// Two mediaprobe processes talk over loopback.

#include "tests/media/ProbeTalk.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

// Runs two mediaprobe processes against each other, judging the call by the listener's WAV and
// both printed outputs, then checks that bad command lines exit with a failure.
TEST(MediaProbe, TwoEndsTalkOverLoopback) {
    const int base = media_test::probePortBase();
    // With a base of 30000 the speaker holds 30000 and sends to 30002, and the listener the
    // reverse.
    const media_test::ProbeTalk talk = media_test::talkThroughProbes(base, base + 2, base + 2, base, "G729");
    ASSERT_TRUE(talk.heard);
    EXPECT_GT(media_test::heardCorrelation(talk), 0.85);
    EXPECT_NE(talk.listenerOutput.find("dtmf 7"), std::string::npos) << talk.listenerOutput;
    EXPECT_NE(talk.speakerOutput.find("received"), std::string::npos) << talk.speakerOutput;
}

TEST(MediaProbe, RefusesBadArguments) {
    const std::string probe = std::string(VELTRONA_BINARY_DIR) + "/tools/mediaprobe/mediaprobe";
    EXPECT_NE(std::system((probe + " --port 7080 2>/dev/null").c_str()), 0);
    EXPECT_NE(std::system((probe + " --port 7080 --peer 127.0.0.1:7090 --codec SILK 2>/dev/null").c_str()), 0);
}

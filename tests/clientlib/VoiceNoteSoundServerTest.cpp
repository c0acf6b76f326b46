// A voice note through the machine's microphone and speaker, on a sound
// server of the test's own: a note played into its null sink is recorded
// back from the sink's monitor as a new note, and that note holds the tone
// of the first. The waits are bounded; the devices pace themselves.

#include "clientlib/VoiceNotes.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/PulseAudioDevice.h"
#include "platform/audio/StandInAudioDevice.h"
#include "platform/foundation/MainLoop.h"
#include "platform/foundation/Paths.h"
#include "tests/media/Signals.h"
#include "tests/support/MainLoopWait.h"
#include "tests/support/soundserver/PrivateSoundServer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace {

constexpr double kFrequency = 500;
constexpr double kAmplitude = 0.3;

// The tone's share of the note in its windows of 50 ms that are not silent.
std::vector<double> toneShares(const std::vector<std::int16_t>& samples, double frequency) {
    constexpr std::size_t kWindow = kVoiceNoteSampleRate / 20;
    std::vector<double> shares;
    for (std::size_t at = 0; at + kWindow <= samples.size(); at += kWindow) {
        const std::span<const std::int16_t> part(samples.data() + at, kWindow);
        if (media_test::rms(part) < 0.05 * 32767 * kAmplitude) continue;
        shares.push_back(media_test::toneAmplitude(part, kVoiceNoteSampleRate, frequency) / (32767 * kAmplitude));
    }
    return shares;
}

double median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

TEST(VoiceNoteSoundServerTest, ANotePlayedThroughTheSpeakerIsRecordedBackByTheMicrophone) {
    testsupport::PrivateSoundServer server;
    if (!server.running()) {
        // Only a run by hand on a machine without the daemon may skip.
        if (std::getenv("CI")) FAIL() << "no private sound server: " << server.whyNot();
        GTEST_SKIP() << "no private sound server: " << server.whyNot();
    }
    platform::MainLoop::shared().reset();
    const auto directory = platform::Paths::temporaryDirectory();
    const std::string played = (directory / "played.amr").string();
    const std::string heard = (directory / "heard.amr").string();

    // Two seconds of the tone as a note, made on the stand-in microphone.
    auto standIn = std::make_shared<platform::StandInAudioDevice>(platform::StandInAudioDevice::Pace::Manual);
    standIn->setMicrophone(std::make_shared<platform::ToneSource>(kFrequency, kAmplitude));
    VoiceRecorder maker(standIn);
    ASSERT_TRUE(maker.start(played));
    standIn->pump(200);
    ASSERT_TRUE(maker.stop());

    auto microphone = std::make_shared<platform::PulseAudioDevice>(server.loop());
    auto speaker = std::make_shared<platform::PulseAudioDevice>(server.loop());
    VoiceRecorder recorder(microphone);
    ASSERT_TRUE(recorder.start(heard));
    // An idle null sink takes up to two seconds to its first sound.
    ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return microphone->blocksHeard() > 0; }, 30));
    VoicePlayer player(speaker);
    bool ended = false;
    ASSERT_TRUE(player.play(played, (directory / "played.wav").string(), [&] { ended = true; }));
    ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return ended; }, 30));
    // What the speaker still holds reaches the microphone within a few blocks.
    const std::size_t blocks = microphone->blocksRun();
    ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return microphone->blocksRun() >= blocks + 30; }, 30));
    ASSERT_TRUE(recorder.stop());
    player.stop();

    const auto samples = decodeAmrFile(heard);
    ASSERT_TRUE(samples);
    const std::vector<double> shares = toneShares(*samples, kFrequency);
    EXPECT_GE(shares.size(), 30u) << "at least 1.5 of the note's 2 seconds were heard";
    EXPECT_NEAR(media_test::db(median(shares)), 0.0, 4.0) << "at the level played";
    EXPECT_LT(median(toneShares(*samples, kFrequency * 1.5)), 0.1) << "and at the frequency played";
}

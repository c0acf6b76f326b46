// A voice note through the machine's microphone and speaker, on a sound
// server of the test's own: a note played into its null sink is recorded
// back from the sink's monitor as a new note, and that note holds the tone
// of the first, as loud as the voice notes' noise suppression leaves it.
// The waits are bounded; the devices pace themselves.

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

#include <cmath>
#include <cstdlib>
#include <numbers>
#include <filesystem>
#include <optional>
#include <span>
#include <vector>

namespace {

constexpr double kFrequency = 500;
constexpr double kAmplitude = 0.3;

// The tone in bursts of 200 ms with pauses as long between them: a voice
// note's noise suppression takes a steady tone for noise and away, bursts
// it keeps as sound.
class ToneBursts : public platform::AudioSource {
public:
    void read(std::span<std::int16_t> block, int sampleRate) override {
        for (std::int16_t& sample : block) {
            const bool sounding = (position_ / static_cast<std::size_t>(sampleRate / 5)) % 2 == 0;
            const double phase = 2 * std::numbers::pi * kFrequency * static_cast<double>(position_) / sampleRate;
            sample = sounding ? static_cast<std::int16_t>(std::lround(32767 * kAmplitude * std::sin(phase))) : 0;
            ++position_;
        }
    }

private:
    std::size_t position_ = 0;
};

// A note heard through the sound server: its 20 ms frames that carry the
// tone whole (it holds 90% of their sound after the codec), with the tone's
// level in each, at its frequency and beside it, as shares of the level
// played. A loaded machine loses blocks of the microphone and the speaker:
// the frames that lost some do not carry the tone whole.
struct Heard {
    std::vector<double> levels, beside;
};

Heard wholeFrames(const std::vector<std::int16_t>& samples) {
    constexpr std::size_t kFrame = kVoiceNoteSampleRate / 50;
    const double played = 32767 * kAmplitude;
    Heard heard;
    for (std::size_t at = 0; at + kFrame <= samples.size(); at += kFrame) {
        const std::span<const std::int16_t> part(samples.data() + at, kFrame);
        if (media_test::toneEnergyShare(part, kVoiceNoteSampleRate, kFrequency) < 0.9) continue;
        heard.levels.push_back(media_test::toneAmplitude(part, kVoiceNoteSampleRate, kFrequency) / played);
        heard.beside.push_back(media_test::toneAmplitude(part, kVoiceNoteSampleRate, kFrequency * 1.5) / played);
    }
    return heard;
}

// Records a new note from the microphone while the speaker plays the note
// through the sound server; the new note's samples.
std::optional<std::vector<std::int16_t>> playAndRecord(const testsupport::PrivateSoundServer& server,
                                                       const std::filesystem::path& directory,
                                                       const std::string& played) {
    const std::string heard = (directory / "heard.amr").string();
    auto microphone = std::make_shared<platform::PulseAudioDevice>(server.loop());
    auto speaker = std::make_shared<platform::PulseAudioDevice>(server.loop());
    VoiceRecorder recorder(microphone);
    if (!recorder.start(heard)) return std::nullopt;
    // An idle null sink takes up to two seconds to its first sound.
    if (!testsupport::runMainLoopUntil([&] { return microphone->blocksHeard() > 0; }, 30)) return std::nullopt;
    VoicePlayer player(speaker);
    bool ended = false;
    if (!player.play(played, (directory / "played.wav").string(), [&] { ended = true; })) return std::nullopt;
    if (!testsupport::runMainLoopUntil([&] { return ended; }, 30)) return std::nullopt;
    // What the speaker still holds reaches the microphone within a few blocks.
    const std::size_t blocks = microphone->blocksRun();
    if (!testsupport::runMainLoopUntil([&] { return microphone->blocksRun() >= blocks + 30; }, 30)) return std::nullopt;
    if (!recorder.stop()) return std::nullopt;
    return decodeAmrFile(heard);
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

    // Four seconds of tone bursts as a note, made on the stand-in microphone.
    auto standIn = std::make_shared<platform::StandInAudioDevice>(platform::StandInAudioDevice::Pace::Manual);
    standIn->setMicrophone(std::make_shared<ToneBursts>());
    std::optional<VoiceRecorder> maker(standIn);
    ASSERT_TRUE(maker->start(played));
    standIn->pump(400);
    ASSERT_TRUE(maker->stop());
    maker.reset();

    // A loaded machine may lose much of a note on its way: the note is
    // played again (a few times at most) until a second of it was heard whole.
    Heard heard;
    for (int play = 0; play < 5 && heard.levels.size() < 50; ++play) {
        const auto samples = playAndRecord(server, directory, played);
        ASSERT_TRUE(samples);
        const Heard more = wholeFrames(*samples);
        heard.levels.insert(heard.levels.end(), more.levels.begin(), more.levels.end());
        heard.beside.insert(heard.beside.end(), more.beside.begin(), more.beside.end());
    }
    EXPECT_GE(heard.levels.size(), 50u) << "a second of the note is heard whole";
    // Both notes went through the noise suppression of the voice-note
    // encoder, which takes some of even a tone's bursts away, but not most.
    const double level = media_test::db(media_test::median(heard.levels));
    EXPECT_LT(level, -3.0) << "the noise suppression took its share";
    EXPECT_GT(level, -30.0) << "near the level played";
    EXPECT_LT(media_test::median(heard.beside), 0.1) << "and at the frequency played";
}

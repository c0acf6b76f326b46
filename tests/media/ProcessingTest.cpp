// The audio processing of the microphone's sound, driven block by block by
// the stand-in audio device: its echo taken out, its noise lowered and a
// quiet voice raised.

#include "media/voice/AudioProcessor.h"
#include "platform/audio/StandInAudioDevice.h"
#include "tests/media/Signals.h"

#include <gtest/gtest.h>

namespace {

constexpr int kRate = 16000;
constexpr std::size_t kBlock = kRate / 100;

// Runs the device for the given seconds; each block's capture goes through
// the processor and the far end's sound is played (and heard back as echo).
std::vector<std::int16_t> run(platform::StandInAudioDevice& device, AudioProcessor& processor,
                              const std::vector<std::int16_t>& farEnd, double seconds) {
    std::vector<std::int16_t> sent;
    std::size_t position = 0;
    device.start(platform::AudioFormat{kRate},
                 [&](std::span<const std::int16_t> captured, std::span<std::int16_t> playback) {
                     std::vector<std::int16_t> block(captured.begin(), captured.end());
                     processor.processCapture(block, 50);
                     sent.insert(sent.end(), block.begin(), block.end());
                     // Once the far end's sound is used up the speaker plays zeros, so a test
                     // without a far end passes an empty vector.
                     for (auto& sample : playback) sample = position < farEnd.size() ? farEnd[position++] : 0;
                     // The playback is analysed after it has been filled, so the processor sees
                     // the very samples the device plays and may echo back.
                     processor.analyzePlayout(playback);
                 });
    // A hundred blocks make a second, so 8.0 seconds pump 800 blocks.
    device.pump(static_cast<std::size_t>(seconds * 100));
    device.stop();
    return sent;
}

double tailLevel(const std::vector<std::int16_t>& samples, double seconds) {
    const auto tail = static_cast<std::size_t>(seconds * kRate);
    // The smaller of the two lengths is taken because last() must not be asked for more samples
    // than the span holds.
    return media_test::rms(std::span(samples).last(std::min(tail, samples.size())));
}

}  // namespace

TEST(AudioProcessing, TheStandInsEchoIsTakenDownByAtLeastTenDecibels) {
    const auto farEnd = media_test::speechLike(kRate, 8.0, 0.3);
    // Both runs differ only in the cancel flag: each has a new device and processor, so nothing
    // learned in one carries into the other.
    auto echoOf = [&](bool cancel) {
        platform::StandInAudioDevice device(platform::StandInAudioDevice::Pace::Manual);
        device.setEcho(0.4, 40);
        AudioProcessor processor(kRate);
        EXPECT_EQ(processor.setEchoCancellation(cancel, 2), 0);
        return tailLevel(run(device, processor, farEnd, 8.0), 3.0);
    };
    const double plain = echoOf(false);
    const double cancelled = echoOf(true);
    // Without this floor a silent plain run would make the ratio below meaningless.
    ASSERT_GT(plain, 1000) << "the stand-in hears its own speaker";
    // Ten decibels down is a level ratio of about 0.32, so a plain level of 1000 must fall below
    // about 316.
    EXPECT_LT(media_test::db(cancelled / plain), -10.0) << cancelled << " against " << plain;
}

TEST(AudioProcessing, TheNoiseFloorIsLowered) {
    auto floorOf = [](bool suppress) {
        platform::StandInAudioDevice device(platform::StandInAudioDevice::Pace::Manual);
        platform::WavData noise{kRate, media_test::whiteNoise(kRate * 4, 0.02)};
        device.setMicrophone(std::make_shared<platform::SampleSource>(noise, true));
        AudioProcessor processor(kRate);
        EXPECT_EQ(processor.setNoiseSuppression(suppress, 6), 0);
        return tailLevel(run(device, processor, {}, 4.0), 2.0);
    };
    EXPECT_LT(media_test::db(floorOf(true) / floorOf(false)), -8.0);
}

TEST(AudioProcessing, AQuietVoiceIsRaised) {
    platform::StandInAudioDevice device(platform::StandInAudioDevice::Pace::Manual);
    platform::WavData voice{kRate, media_test::speechLike(kRate, 6.0, 0.02)};
    device.setMicrophone(std::make_shared<platform::SampleSource>(voice, false));
    AudioProcessor processor(kRate);
    ASSERT_EQ(processor.setGainControl(true, 3), 0);
    const auto sent = run(device, processor, {}, 6.0);
    // The input is measured over its last two seconds, 32000 samples, the same stretch as the tail
    // of what was sent.
    const double before = media_test::rms(std::span(voice.samples).last(kRate * 2));
    EXPECT_GT(media_test::db(tailLevel(sent, 2.0) / before), 4.0);
}

TEST(AudioProcessing, ModesOutsideTheEnginesAreRefusedAndOffLeavesTheSoundAlone) {
    AudioProcessor processor(kRate);
    EXPECT_EQ(processor.setEchoCancellation(true, 5), -1);
    EXPECT_EQ(processor.setNoiseSuppression(true, 7), -1);
    EXPECT_EQ(processor.setGainControl(true, -1), -1);
    EXPECT_FALSE(processor.anyEnabled());
    auto block = media_test::speechLike(kRate, 0.01);
    const auto original = block;
    // With the three refused settings leaving nothing enabled, the 160 samples must come back
    // unchanged.
    EXPECT_TRUE(processor.processCapture(block, 0));
    EXPECT_EQ(block, original);
    EXPECT_FALSE(AudioProcessor(44100).valid());
}

// The platform's audio device stand-in and WAV files.

#include "platform/audio/StandInAudioDevice.h"
#include "platform/audio/WavFile.h"
#include "platform/foundation/MainLoop.h"
#include "tests/media/Signals.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

class AudioDeviceTest : public ::testing::Test {
protected:
    ~AudioDeviceTest() override {
        std::error_code ec;
        std::filesystem::remove_all(directory, ec);
    }
    std::string path(const char* name) {
        std::filesystem::create_directories(directory);
        return (directory / name).string();
    }
    std::filesystem::path directory =
        std::filesystem::temp_directory_path() / ("veltrona-audio-" + std::to_string(std::random_device{}()));
};

}  // namespace

TEST_F(AudioDeviceTest, WavFilesReadBackAsWrittenAndOthersAreRefused) {
    const platform::WavData written{8000, media_test::speechLike(8000, 0.5)};
    ASSERT_TRUE(platform::writeWav(path("a.wav"), written));
    const auto read = platform::readWav(path("a.wav"));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->sampleRate, 8000);
    EXPECT_EQ(read->samples, written.samples);

    auto damaged = [&](const char* name, auto change) {
        std::ifstream in(path("a.wav"), std::ios::binary);
        std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        change(bytes);
        std::ofstream(path(name), std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return platform::readWav(path(name));
    };
    EXPECT_FALSE(damaged("stereo.wav", [](auto& b) { b[22] = 2; }));
    EXPECT_FALSE(damaged("8bit.wav", [](auto& b) { b[34] = 8; }));
    EXPECT_FALSE(damaged("cut.wav", [](auto& b) { b.resize(30); }));
    EXPECT_FALSE(damaged("long-chunk.wav", [](auto& b) { b[43] = 0x7F; }));
    EXPECT_FALSE(damaged("not-riff.wav", [](auto& b) { b[0] = 'X'; }));
    EXPECT_FALSE(platform::readWav(path("missing.wav")));
}

TEST_F(AudioDeviceTest, TheMicrophoneReadsARecordingAtTheDevicesRateAndTheSpeakerKeepsWhatIsPlayed) {
    platform::StandInAudioDevice device(platform::StandInAudioDevice::Pace::Manual);
    const platform::WavData recording{8000, media_test::speechLike(8000, 0.2)};
    device.setMicrophone(std::make_shared<platform::SampleSource>(recording, false));
    device.setSpeakerFile(path("played.wav"));
    std::vector<std::int16_t> captured;
    ASSERT_TRUE(device.start(platform::AudioFormat{16000}, [&](auto in, auto out) {
        captured.insert(captured.end(), in.begin(), in.end());
        std::fill(out.begin(), out.end(), 1000);
    }));
    EXPECT_FALSE(device.start(platform::AudioFormat{16000}, nullptr)) << "already running";
    EXPECT_EQ(device.pump(30), 30u);
    device.stop();
    EXPECT_EQ(device.pump(1), 0u);
    ASSERT_EQ(captured.size(), 30u * 160u);
    EXPECT_GT(media_test::envelopeCorrelation(recording.samples, captured, 80, 0), -2.0);
    EXPECT_NEAR(media_test::rms(std::span(captured).first(3200)), media_test::rms(recording.samples), 300)
        << "the same sound, twice the samples";
    EXPECT_EQ(media_test::rms(std::span(captured).last(1000)), 0) << "silence after the recording";
    EXPECT_EQ(device.playedSamples().size(), 30u * 160u);
    const auto file = platform::readWav(path("played.wav"));
    ASSERT_TRUE(file);
    EXPECT_EQ(file->sampleRate, 16000);
    EXPECT_EQ(file->samples, device.playedSamples());
}

TEST_F(AudioDeviceTest, AToneAndTheEchoOfWhatIsPlayed) {
    platform::StandInAudioDevice device(platform::StandInAudioDevice::Pace::Manual);
    device.setMicrophone(std::make_shared<platform::ToneSource>(1000, 0.25));
    device.setEcho(0.5, 20);
    std::vector<std::int16_t> captured;
    device.start(platform::AudioFormat{8000}, [&](auto in, auto out) {
        captured.insert(captured.end(), in.begin(), in.end());
        std::fill(out.begin(), out.end(), captured.size() <= 80 ? 2000 : 0);  // one loud block, then silence
    });
    device.pump(5);
    device.stop();
    EXPECT_NEAR(media_test::rms(std::span(captured).first(80)), 0.25 * 32767 / std::sqrt(2.0), 50);
    // The loud first block comes back 20 ms later, at half its level.
    std::vector<std::int16_t> echo(captured.begin() + 160, captured.begin() + 240);
    std::vector<std::int16_t> tone(captured.begin() + 320, captured.begin() + 400);
    double difference = 0;
    for (std::size_t i = 0; i < 80; ++i) difference += echo[i] - tone[i];
    EXPECT_NEAR(difference / 80, 1000, 60);
}

TEST_F(AudioDeviceTest, TheRouteIsRecorded) {
    platform::StandInAudioDevice device;
    EXPECT_EQ(device.route(), platform::AudioRoute::Earpiece);
    device.setRoute(platform::AudioRoute::Loudspeaker);
    device.setRoute(platform::AudioRoute::Earpiece);
    EXPECT_EQ(device.routeHistory(),
              (std::vector<platform::AudioRoute>{platform::AudioRoute::Loudspeaker, platform::AudioRoute::Earpiece}));
}

TEST_F(AudioDeviceTest, BlocksComeAtTheMainLoopsVirtualPaceAndAHandlerMayStopItsDevice) {
    auto& loop = platform::MainLoop::shared();
    loop.reset();
    loop.setVirtualClock(true);
    platform::StandInAudioDevice device(platform::StandInAudioDevice::Pace::MainLoop);
    int blocks = 0;
    device.start(platform::AudioFormat{16000}, [&](auto, auto) {
        if (++blocks == 250) device.stop();  // a recorder's cap
    });
    loop.advance(1.005);
    EXPECT_EQ(blocks, 100);
    loop.advance(5.0);
    EXPECT_EQ(blocks, 250);
    EXPECT_FALSE(device.isRunning());
    loop.setVirtualClock(false);
}

TEST_F(AudioDeviceTest, RealTimeBlocksComeEveryTenMilliseconds) {
    platform::StandInAudioDevice device;
    std::atomic<int> blocks{0};
    const auto started = std::chrono::steady_clock::now();
    device.start(platform::AudioFormat{16000}, [&](auto, auto) { ++blocks; });
    while (blocks < 30) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const auto elapsed = std::chrono::steady_clock::now() - started;
    device.stop();
    EXPECT_GE(elapsed, std::chrono::milliseconds(280));
    EXPECT_FALSE(device.isRunning());
    EXPECT_FALSE(device.start(platform::AudioFormat{11025}, nullptr)) << "no 10 ms blocks at that rate";
}

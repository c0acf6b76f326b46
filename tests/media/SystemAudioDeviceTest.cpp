// The machine's audio device through a sound server of the test's own: a
// tone played into its null sink comes back from the sink's monitor, and a
// server that goes away mid-use leaves the blocks running until it is back.
// The waits are bounded; everything else is counted in the device's blocks.

#include "platform/audio/AVAudioSession.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/PulseAudioDevice.h"
#include "platform/audio/StandInAudioDevice.h"
#include "platform/audio/SystemAudio.h"
#include "platform/foundation/MainLoop.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "tests/media/Signals.h"
#include "tests/support/soundserver/PrivateSoundServer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <mutex>

namespace {

constexpr double kFrequency = 1000;
constexpr double kAmplitude = 0.25;
constexpr auto kBound = std::chrono::seconds(30);

// Plays the tone and keeps what the microphone hears.
struct Loop {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::int16_t> heard;
    std::size_t blocks = 0;
    int rate = 16000;
    platform::ToneSource tone{kFrequency, kAmplitude};

    platform::AudioDevice::BlockHandler handler() {
        return [this](std::span<const std::int16_t> captured, std::span<std::int16_t> playback) {
            std::lock_guard lock(mutex);
            tone.read(playback, rate);
            heard.insert(heard.end(), captured.begin(), captured.end());
            ++blocks;
            changed.notify_all();
        };
    }
    // Waits (bounded) until that many more blocks ran.
    bool waitForMore(std::size_t count) {
        std::unique_lock lock(mutex);
        const std::size_t until = blocks + count;
        return changed.wait_for(lock, kBound, [&] { return blocks >= until; });
    }
    // Waits (bounded, in blocks) until the tone is heard: a sound server's
    // null sink may take a couple of seconds to its first sound.
    bool waitForTone() {
        for (int tries = 0; tries < 100; ++tries) {
            if (!waitForMore(10)) return false;
            if (lastToneShare(static_cast<std::size_t>(rate / 20)) > 0.5) return true;
        }
        return false;
    }
    // The tone's amplitude over the last samples heard, as a share of the
    // one played: the median over windows of 50 ms, so that a block lost to
    // a loaded machine does not count.
    double lastToneShare(std::size_t samples, double frequency = kFrequency) {
        std::lock_guard lock(mutex);
        if (heard.size() < samples) return 0;
        const std::size_t window = std::min(samples, static_cast<std::size_t>(rate / 20));
        std::vector<double> shares;
        for (std::size_t end = heard.size(); end >= window && heard.size() - end + window <= samples; end -= window) {
            const std::span<const std::int16_t> part(heard.data() + end - window, window);
            shares.push_back(media_test::toneAmplitude(part, rate, frequency) / (32767 * kAmplitude));
        }
        std::sort(shares.begin(), shares.end());
        return shares[shares.size() / 2];
    }
};

// Counts the sound system's notifications posted on the main loop.
struct Notifications {
    std::vector<std::string> lost, reset;
    std::vector<platform::NotificationObserverToken> tokens;
    Notifications() {
        auto& centre = platform::NSNotificationCenter::defaultCenter();
        tokens.push_back(centre.addObserverForName(platform::AVAudioSessionMediaServicesWereLostNotification,
                                                   [this](const auto& n) { lost.push_back(reasonOf(n)); }));
        tokens.push_back(centre.addObserverForName(platform::AVAudioSessionMediaServicesWereResetNotification,
                                                   [this](const auto& n) { reset.push_back(reasonOf(n)); }));
    }
    ~Notifications() {
        for (auto token : tokens) platform::NSNotificationCenter::defaultCenter().removeObserver(token);
    }
    static std::string reasonOf(const platform::NSNotification& notification) {
        const auto* reason = notification.value<std::string>("reason");
        return reason ? *reason : "";
    }
    // Runs the main loop's posted tasks until the condition holds (bounded).
    template <class Condition>
    static bool runUntil(Condition condition) {
        const auto deadline = std::chrono::steady_clock::now() + kBound;
        while (!condition()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            platform::MainLoop::shared().runUntilIdle();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return true;
    }
};

class SystemAudioDeviceTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::MainLoop::shared().reset();
        if (server.running()) return;
        // Only a run by hand on a machine without the daemon may skip.
        if (std::getenv("CI")) FAIL() << "no private sound server: " << server.whyNot();
        GTEST_SKIP() << "no private sound server: " << server.whyNot();
    }
    testsupport::PrivateSoundServer server;
};

}  // namespace

TEST_F(SystemAudioDeviceTest, ATonePlayedIntoTheSpeakerComesBackFromTheMicrophoneAtItsFrequencyAndLevel) {
    for (int rate : {8000, 16000, 48000}) {
        SCOPED_TRACE(rate);
        platform::PulseAudioDevice device(server.loop());
        Loop loop;
        loop.rate = rate;
        ASSERT_TRUE(device.start(platform::AudioFormat{rate}, loop.handler()));
        EXPECT_TRUE(device.isRunning());
        ASSERT_TRUE(loop.waitForTone());
        ASSERT_TRUE(loop.waitForMore(100));
        const double share = loop.lastToneShare(static_cast<std::size_t>(rate / 2));
        const double beside = loop.lastToneShare(static_cast<std::size_t>(rate / 2), kFrequency * 1.3);
        const int playout = device.playoutDelayMs();
        device.stop();
        EXPECT_FALSE(device.isRunning());
        EXPECT_NEAR(media_test::db(share), 0.0, 1.0) << "the level played is the level heard";
        EXPECT_LT(beside, 0.02) << "and at the frequency played";
        EXPECT_GT(playout, 0) << "the speaker's buffer is known to the echo canceller";
        EXPECT_LT(playout, 150);
    }
}

TEST_F(SystemAudioDeviceTest, RefusesASecondStartAndRatesItCannotRun) {
    platform::PulseAudioDevice device(server.loop());
    Loop loop;
    EXPECT_FALSE(device.start(platform::AudioFormat{7000}, loop.handler()));
    EXPECT_FALSE(device.start(platform::AudioFormat{16050}, loop.handler()));
    ASSERT_TRUE(device.start(platform::AudioFormat{16000}, loop.handler()));
    EXPECT_FALSE(device.start(platform::AudioFormat{16000}, loop.handler()));
    device.stop();
    device.stop();
    EXPECT_TRUE(device.start(platform::AudioFormat{8000}, loop.handler())) << "a stopped device starts again";
}

TEST_F(SystemAudioDeviceTest, ABlockThatStopsItsDeviceIsItsLast) {
    platform::PulseAudioDevice device(server.loop());
    std::atomic<int> blocks{0};
    ASSERT_TRUE(device.start(platform::AudioFormat{16000}, [&](auto, auto) {
        if (++blocks == 5) device.stop();
    }));
    ASSERT_TRUE(Notifications::runUntil([&] { return !device.isRunning(); }));
    device.stop();  // waits for the device's thread
    EXPECT_EQ(blocks.load(), 5);
    EXPECT_TRUE(device.start(platform::AudioFormat{16000}, [](auto, auto) {}));
}

TEST_F(SystemAudioDeviceTest, AServerThatGoesAwayMidCallLeavesTheBlocksRunningAndTheSoundComesBackWithIt) {
    Notifications notifications;
    platform::PulseAudioDevice device(server.loop());
    Loop loop;
    ASSERT_TRUE(device.start(platform::AudioFormat{16000}, loop.handler()));
    ASSERT_TRUE(loop.waitForTone());

    server.kill();
    ASSERT_TRUE(Notifications::runUntil([&] { return notifications.lost.size() == 1; }));
    EXPECT_FALSE(notifications.lost.front().empty()) << "the notification says what happened";
    EXPECT_EQ(device.connectionsLost(), 1u);
    ASSERT_TRUE(loop.waitForMore(100)) << "the blocks go on without the server";
    EXPECT_TRUE(device.isRunning());
    EXPECT_LT(loop.lastToneShare(1600), 0.01) << "in silence";

    ASSERT_TRUE(server.start()) << server.whyNot();
    ASSERT_TRUE(Notifications::runUntil([&] { return notifications.reset.size() == 1; }));
    ASSERT_TRUE(loop.waitForTone());
    ASSERT_TRUE(loop.waitForMore(60));
    EXPECT_NEAR(media_test::db(loop.lastToneShare(8000)), 0.0, 1.0) << "the tone is heard again, whole";
    device.stop();
    EXPECT_FALSE(device.isRunning());
}

TEST_F(SystemAudioDeviceTest, AutoChoosesTheMachinesDeviceWhenASoundServerAnswersElseTheStandIn) {
    const std::string nowhere = "unix:" + (std::filesystem::temp_directory_path() / "no-sound-server").string();
    struct Case {
        const char* choice;
        std::string server;
        bool system;
    } cases[] = {{"auto", server.server(), true},
                 {"auto", nowhere, false},
                 {"system", nowhere, true},
                 {"standin", server.server(), false}};
    for (const Case& c : cases) {
        ::setenv("AUDIO_DEVICE", c.choice, 1);
        ::setenv("PULSE_SERVER", c.server.c_str(), 1);
        const auto device = platform::makeAudioDevice();
        EXPECT_EQ(std::dynamic_pointer_cast<platform::PulseAudioDevice>(device) != nullptr, c.system)
            << c.choice << " with " << c.server;
        EXPECT_EQ(std::dynamic_pointer_cast<platform::StandInAudioDevice>(device) != nullptr, !c.system);
    }
    ::setenv("AUDIO_DEVICE", "standin", 1);
    ::unsetenv("PULSE_SERVER");
}

TEST(SystemAudioDeviceWithoutServerTest, StartFailsAtOnceAndSaysWhy) {
    platform::MainLoop::shared().reset();
    Notifications notifications;
    platform::PulseEndpoints nowhere;
    nowhere.server = "unix:" + (std::filesystem::temp_directory_path() / "no-sound-server" / "native").string();
    platform::PulseAudioDevice device(nowhere);
    EXPECT_FALSE(device.start(platform::AudioFormat{16000}, [](auto, auto) {}));
    EXPECT_FALSE(device.isRunning());
    EXPECT_FALSE(platform::PulseAudioDevice::serverAnswers(nowhere.server));
    platform::MainLoop::shared().runUntilIdle();
    ASSERT_EQ(notifications.lost.size(), 1u);
    EXPECT_FALSE(notifications.lost.front().empty());
}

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
#include <span>
#include <vector>

namespace {

constexpr double kFrequency = 1000;
constexpr double kAmplitude = 0.25;
constexpr auto kBound = std::chrono::seconds(30);

// Plays the tone and keeps what the microphone hears, and the speaker's
// delay the device gives, block by block.
//
// A loaded machine loses blocks: silence made up while the microphone is
// late, a speaker that runs dry, a cut in the tone where a played block
// found no room. So the tone is measured in the blocks heard that carry it
// whole (it holds 99% of their sound), and a wait for the tone counts those
// blocks rather than time: a block heard at the wrong level still carries it
// whole and is measured, one at another frequency never does.
class Loop {
public:
    // One block heard: whether it carries the tone whole, the tone's level
    // at its frequency and beside it (shares of the level played), and the
    // speaker's delay the device gave when the block came.
    struct Block {
        bool whole = false;
        double level = 0;
        double beside = 0;
        int playoutDelayMs = 0;
    };

    Loop(int rate, const platform::AudioDevice& device) : rate_(rate), device_(device) {}

    platform::AudioDevice::BlockHandler handler() {
        return [this](std::span<const std::int16_t> captured, std::span<std::int16_t> playback) {
            std::lock_guard lock(mutex_);
            tone_.read(playback, rate_);
            heard_.insert(heard_.end(), captured.begin(), captured.end());
            playoutDelays_.push_back(device_.playoutDelayMs());
            ++blocks_;
            changed_.notify_all();
        };
    }
    std::size_t blocksSoFar() {
        std::lock_guard lock(mutex_);
        return blocks_;
    }
    // Waits (bounded) until that many more blocks ran.
    bool waitForMore(std::size_t count) {
        std::unique_lock lock(mutex_);
        const std::size_t until = blocks_ + count;
        return changed_.wait_for(lock, kBound, [&] { return blocks_ >= until; });
    }
    // The blocks heard from the first on that carry the tone whole.
    std::vector<Block> wholeBlocks(std::size_t first) {
        measure();
        std::vector<Block> whole;
        for (std::size_t at = first; at < measured_.size(); ++at)
            if (measured_[at].whole) whole.push_back(measured_[at]);
        return whole;
    }
    // Waits (bounded, in blocks) until that many blocks from the first on
    // carry the tone whole: a null sink may take a couple of seconds to its
    // first sound, and a loaded machine loses many blocks.
    bool waitForWholeTone(std::size_t first, std::size_t count) {
        for (int tries = 0; tries < 300; ++tries) {
            if (wholeBlocks(first).size() >= count) return true;
            if (!waitForMore(10)) return false;
        }
        return false;
    }
    // The speaker's delays the device gave with the blocks, those it knew.
    std::vector<int> playoutDelaysKnown() {
        measure();
        std::vector<int> known;
        for (const Block& block : measured_)
            if (block.playoutDelayMs > 0) known.push_back(block.playoutDelayMs);
        return known;
    }
    // The tone's loudest level in the last blocks heard.
    double loudestOfLast(std::size_t count) {
        measure();
        double loudest = 0;
        for (std::size_t at = measured_.size() - std::min(count, measured_.size()); at < measured_.size(); ++at)
            loudest = std::max(loudest, measured_[at].level);
        return loudest;
    }

private:
    // Measures the blocks heard since the last time.
    void measure() {
        std::lock_guard lock(mutex_);
        const std::size_t samples = static_cast<std::size_t>(rate_ / 100);
        const double played = 32767 * kAmplitude;
        for (std::size_t at = measured_.size(); (at + 1) * samples <= heard_.size(); ++at) {
            const std::span<const std::int16_t> block(heard_.data() + at * samples, samples);
            measured_.push_back({media_test::toneEnergyShare(block, rate_, kFrequency) >= 0.99,
                                 media_test::toneAmplitude(block, rate_, kFrequency) / played,
                                 media_test::toneAmplitude(block, rate_, kFrequency * 1.3) / played,
                                 playoutDelays_[at]});
        }
    }

    const int rate_;
    const platform::AudioDevice& device_;
    std::mutex mutex_;
    std::condition_variable changed_;
    platform::ToneSource tone_{kFrequency, kAmplitude};
    std::vector<std::int16_t> heard_;
    std::vector<int> playoutDelays_;
    std::size_t blocks_ = 0;
    std::vector<Block> measured_;  // by the waiting thread alone
};

// Half a second of the tone, heard whole, is what a test measures.
constexpr std::size_t kWholeBlocks = 50;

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
        Loop loop(rate, device);
        ASSERT_TRUE(device.start(platform::AudioFormat{rate}, loop.handler()));
        EXPECT_TRUE(device.isRunning());
        ASSERT_TRUE(loop.waitForWholeTone(0, kWholeBlocks))
            << "the tone comes back whole, at its frequency: " << loop.wholeBlocks(0).size() << " of "
            << loop.blocksSoFar() << " blocks carry it";
        device.stop();
        EXPECT_FALSE(device.isRunning());
        std::vector<double> levels, beside;
        for (const Loop::Block& block : loop.wholeBlocks(0)) {
            levels.push_back(block.level);
            beside.push_back(block.beside);
        }
        EXPECT_NEAR(media_test::db(media_test::median(levels)), 0.0, 1.0) << "the level played is the level heard";
        EXPECT_LT(media_test::median(beside), 0.02) << "and at the frequency played";
        // The delay moves with the machine's load (a speaker starved of
        // blocks runs dry and reads 0), so what counts is that it is read,
        // and that the buffer is a short one (a server's own holds seconds).
        const std::vector<int> playoutDelays = loop.playoutDelaysKnown();
        ASSERT_FALSE(playoutDelays.empty()) << "the speaker's buffer is known to the echo canceller";
        EXPECT_LT(std::ranges::min(playoutDelays), 150);
    }
}

TEST_F(SystemAudioDeviceTest, RefusesASecondStartAndRatesItCannotRun) {
    platform::PulseAudioDevice device(server.loop());
    Loop loop(16000, device);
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
    Loop loop(16000, device);
    ASSERT_TRUE(device.start(platform::AudioFormat{16000}, loop.handler()));
    ASSERT_TRUE(loop.waitForWholeTone(0, 1));

    server.kill();
    ASSERT_TRUE(Notifications::runUntil([&] { return notifications.lost.size() == 1; }));
    EXPECT_FALSE(notifications.lost.front().empty()) << "the notification says what happened";
    EXPECT_EQ(device.connectionsLost(), 1u);
    ASSERT_TRUE(loop.waitForMore(100)) << "the blocks go on without the server";
    EXPECT_TRUE(device.isRunning());
    EXPECT_LT(loop.loudestOfLast(10), 0.01) << "in silence";

    const std::size_t restarted = loop.blocksSoFar();
    ASSERT_TRUE(server.start()) << server.whyNot();
    ASSERT_TRUE(Notifications::runUntil([&] { return notifications.reset.size() == 1; }));
    ASSERT_TRUE(loop.waitForWholeTone(restarted, kWholeBlocks))
        << "the tone is heard again, whole: " << loop.wholeBlocks(restarted).size() << " of "
        << loop.blocksSoFar() - restarted << " blocks carry it";
    std::vector<double> levels;
    for (const Loop::Block& block : loop.wholeBlocks(restarted)) levels.push_back(block.level);
    EXPECT_NEAR(media_test::db(media_test::median(levels)), 0.0, 1.0) << "at its level";
    device.stop();
    EXPECT_FALSE(device.isRunning());
}

TEST_F(SystemAudioDeviceTest, AServerThatHangsMidCallIsTakenAsLostAndNeitherTheBlocksNorAStopWaitForIt) {
    Notifications notifications;
    platform::PulseAudioDevice device(server.loop());
    Loop loop(16000, device);
    ASSERT_TRUE(device.start(platform::AudioFormat{16000}, loop.handler()));
    ASSERT_TRUE(loop.waitForWholeTone(0, 1));

    server.freeze();
    ASSERT_TRUE(Notifications::runUntil([&] { return notifications.lost.size() == 1; }));
    EXPECT_FALSE(notifications.lost.front().empty()) << "the notification says what happened";
    ASSERT_TRUE(loop.waitForMore(100)) << "the blocks go on while the server hangs";
    EXPECT_TRUE(device.isRunning());

    server.thaw();
    ASSERT_TRUE(Notifications::runUntil([&] { return notifications.reset.size() == 1; }));
    ASSERT_TRUE(loop.waitForWholeTone(loop.blocksSoFar(), 1)) << "the sound comes back once the server does";

    server.freeze();
    device.stop();  // returns while the server still hangs
    EXPECT_FALSE(device.isRunning());
    server.thaw();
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

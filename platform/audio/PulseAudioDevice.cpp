#include "platform/audio/PulseAudioDevice.h"

#include "platform/audio/AVAudioSession.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/MainLoop.h"
#include "platform/foundation/NSNotificationCenter.h"

#include <algorithm>
#include <vector>

namespace platform {

namespace {

using Clock = std::chrono::steady_clock;

constexpr auto kConnectWait = std::chrono::seconds(2);
constexpr auto kProbeWait = std::chrono::seconds(1);
constexpr auto kReconnectWait = std::chrono::milliseconds(500);
constexpr auto kReconnectEvery = std::chrono::seconds(1);
// A connection that brings no sound for this long is taken as lost (a
// server's first sound may take a couple of seconds: an idle null sink
// renders in blocks of two).
constexpr auto kSilentServer = std::chrono::seconds(5);
constexpr auto kPumpWait = std::chrono::milliseconds(100);
// A microphone this late is filled in with silent blocks.
constexpr auto kLateMicrophone = std::chrono::milliseconds(60);
constexpr auto kBlock = std::chrono::milliseconds(10);

void postOnMain(const char* name, std::string reason) {
    MainLoop::shared().post([name, reason = std::move(reason)] {
        NSNotificationCenter::defaultCenter().postNotificationName(name, {}, {{"reason", reason}});
    });
}

}  // namespace

PulseAudioDevice::PulseAudioDevice(PulseEndpoints endpoints) : endpoints_(std::move(endpoints)) {}

PulseAudioDevice::~PulseAudioDevice() { stop(); }

bool PulseAudioDevice::serverAnswers(const std::string& server) {
    const PulseLibrary* pulse = PulseLibrary::load();
    return pulse && PulseConnection::answers(*pulse, server, kProbeWait);
}

bool PulseAudioDevice::start(const AudioFormat& format, BlockHandler handler) {
    if (format.sampleRate < 8000 || format.sampleRate > 48000 || format.sampleRate % 100 != 0) return false;
    // A block cannot start its own device again: its thread is the one to end.
    if (std::this_thread::get_id() == threadId_.load()) return false;
    MutexLock control(control_);
    {
        MutexLock lock(mutex_);
        if (running_) return false;
    }
    if (thread_.joinable()) thread_.join();  // stopped from inside its last block
    const PulseLibrary* pulse = PulseLibrary::load();
    if (!pulse) {
        postOnMain(AVAudioSessionMediaServicesWereLostNotification, "libpulse cannot be loaded");
        return false;
    }
    std::string failure;
    auto connection = PulseConnection::open(*pulse, endpoints_, format.sampleRate, kConnectWait, failure);
    if (!connection) {
        Log::error("The sound server cannot be reached: " + failure);
        postOnMain(AVAudioSessionMediaServicesWereLostNotification, failure);
        return false;
    }
    Log::info("Sound through the sound server: " + connection->deviceNames());
    {
        MutexLock lock(mutex_);
        handler_ = std::move(handler);
        running_ = true;
        stopRequested_ = false;
    }
    blocksRun_ = 0;
    blocksHeard_ = 0;
    blocksDropped_ = 0;
    thread_ = std::thread(
        [this, format, connection = std::move(connection)]() mutable { run(std::move(connection), format); });
    return true;
}

void PulseAudioDevice::stop() {
    auto request = [this] {
        MutexLock lock(mutex_);
        running_ = false;
        stopRequested_ = true;
        if (live_) live_->wakeUp();
    };
    // Inside a block the block is left to finish; the thread ends after it.
    if (std::this_thread::get_id() == threadId_.load()) {
        request();
        return;
    }
    MutexLock control(control_);
    request();
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
}

bool PulseAudioDevice::isRunning() const {
    MutexLock lock(mutex_);
    return running_;
}

void PulseAudioDevice::setRoute(AudioRoute route) {
    MutexLock lock(mutex_);
    route_ = route;
}

AudioRoute PulseAudioDevice::route() const {
    MutexLock lock(mutex_);
    return route_;
}

bool PulseAudioDevice::stopping() const {
    MutexLock lock(mutex_);
    return stopRequested_;
}

void PulseAudioDevice::setLive(PulseConnection* connection) {
    MutexLock lock(mutex_);
    live_ = connection;
    // A stop that came before the connection was live still ends its wait.
    if (live_ && stopRequested_) live_->wakeUp();
}

void PulseAudioDevice::run(std::unique_ptr<PulseConnection> connection, AudioFormat format) {
    threadId_ = std::this_thread::get_id();
    while (!stopping()) {
        if (!connection) {
            connection = runWithoutServer(format);
            if (!connection) break;
            const std::string names = connection->deviceNames();
            Log::info("The sound server answers again: " + names);
            postOnMain(AVAudioSessionMediaServicesWereResetNotification, names);
        }
        setLive(connection.get());
        runConnected(*connection, format);
        setLive(nullptr);
        if (stopping()) break;
        const std::string reason = connection->failure();
        connection.reset();
        ++connectionsLost_;
        Log::error("The sound device was lost (" + reason + "); silence until the sound server answers again");
        postOnMain(AVAudioSessionMediaServicesWereLostNotification, reason);
    }
    connection.reset();
    threadId_ = std::thread::id{};
}

void PulseAudioDevice::runConnected(PulseConnection& connection, const AudioFormat& format) {
    std::vector<std::int16_t> captured(format.blockSamples());
    const std::vector<std::int16_t> silence(format.blockSamples(), 0);
    std::vector<std::int16_t> playback(format.blockSamples());
    // A block of silence made up for a late microphone does not wait for
    // the speaker's room: it would stay as delay once the microphone is back.
    auto runAndPlay = [&](std::span<const std::int16_t> heard, bool madeUp) {
        std::fill(playback.begin(), playback.end(), 0);
        runBlock(heard, playback);
        if (!connection.play(playback, !madeUp)) ++blocksDropped_;
    };
    Clock::time_point lastSound = Clock::now();
    Clock::time_point lastBlock = lastSound;
    while (!stopping()) {
        const bool late = Clock::now() - lastSound > kLateMicrophone;
        if (!connection.pump(late ? kBlock : kPumpWait)) return;
        bool any = false;
        while (!stopping() && connection.takeBlock(captured)) {
            runAndPlay(captured, false);
            ++blocksHeard_;
            any = true;
        }
        const Clock::time_point now = Clock::now();
        if (any) {
            lastSound = lastBlock = now;
            playoutDelayMs_ = connection.playoutDelayMs();
            captureDelayMs_ = connection.captureDelayMs();
        } else if (now - lastSound > kSilentServer) {
            connection.fail("the sound server stopped sending sound");
            return;
        } else if (now - lastSound > kLateMicrophone) {
            // Silent blocks keep the pace while the microphone is late, so
            // that what counts on the blocks (a call's receiver) does not
            // fall behind.
            for (; now - lastBlock >= kBlock && !stopping(); lastBlock += kBlock) runAndPlay(silence, true);
        }
        if (connection.takeMoved()) {
            const std::string names = connection.deviceNames();
            Log::info("The sound server moved the sound: " + names);
            postOnMain(AVAudioSessionRouteChangeNotification, names);
        }
    }
}

std::unique_ptr<PulseConnection> PulseAudioDevice::runWithoutServer(const AudioFormat& format) {
    const std::vector<std::int16_t> silence(format.blockSamples(), 0);
    std::vector<std::int16_t> playback(format.blockSamples());
    playoutDelayMs_ = 0;
    captureDelayMs_ = 0;
    Clock::time_point next = Clock::now();
    Clock::time_point nextAttempt = next + kReconnectEvery;
    for (;;) {
        {
            UniqueLock lock(mutex_);
            wake_.wait_until(lock.native(), next, [this]() NO_THREAD_SAFETY_ANALYSIS { return stopRequested_; });
            if (stopRequested_) return nullptr;
        }
        std::fill(playback.begin(), playback.end(), 0);
        runBlock(silence, playback);  // what is played goes nowhere
        next += kBlock;
        // After a stall (a connection attempt) the pace starts afresh rather than rushing.
        if (Clock::now() - next > 10 * kBlock) next = Clock::now();
        if (Clock::now() < nextAttempt) continue;
        std::string failure;
        auto connection =
            PulseConnection::open(*PulseLibrary::load(), endpoints_, format.sampleRate, kReconnectWait, failure);
        if (connection) return connection;
        nextAttempt = Clock::now() + kReconnectEvery;
    }
}

void PulseAudioDevice::runBlock(std::span<const std::int16_t> captured, std::span<std::int16_t> playback) {
    BlockHandler handler;
    {
        MutexLock lock(mutex_);
        if (!running_) return;
        handler = handler_;
    }
    if (handler) handler(captured, playback);
    ++blocksRun_;
}

}  // namespace platform

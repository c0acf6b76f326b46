/*
 * Plays the part of a sound card, block by block: runBlock() reads the microphone source, mixes in
 * the delayed echo, calls the handler and stores what the handler gave to the speaker. The
 * device's thread, a main loop timer or pump() drives it, depending on the pace. mutex_ guards the
 * settings and the sound kept, and is released around the handler; blockMutex_ is held for the
 * whole block, so that stop() can wait for its end. Where both are needed, blockMutex_ is taken
 * first.
 */
#include "platform/audio/StandInAudioDevice.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace platform {

namespace {
// Rounds and clamps, so that an echo on top of a loud sample stays at full scale instead of
// wrapping round: 40000.0 gives 32767.
std::int16_t saturate(double value) {
    return static_cast<std::int16_t>(std::clamp(std::lround(value), -32768L, 32767L));
}
}  // namespace

StandInAudioDevice::StandInAudioDevice(Pace pace) : pace_(pace) {}

StandInAudioDevice::~StandInAudioDevice() { stop(); }

bool StandInAudioDevice::start(const AudioFormat& format, BlockHandler handler) {
    // A multiple of 100 makes 10 ms a whole number of samples: 44100 gives 441, while 11025 would
    // give 110.25 and is refused.
    if (format.sampleRate < 8000 || format.sampleRate > 48000 || format.sampleRate % 100 != 0) return false;
    {
        MutexLock lock(mutex_);
        if (running_) return false;
        format_ = format;
        handler_ = std::move(handler);
        running_ = true;
        echoLine_.clear();
        if (!speakerPath_.empty()) speakerFile_.open(speakerPath_, format.sampleRate);
    }
    // A handler that stopped its own device leaves its thread unjoined. That thread ends because
    // stopRequested_ is still true, so the flag may be cleared only after the join.
    if (thread_.joinable() && std::this_thread::get_id() != thread_.get_id()) thread_.join();
    stopRequested_ = false;
    switch (pace_) {
    case Pace::RealTime: thread_ = std::thread([this] { realTimeLoop(); }); break;
    case Pace::MainLoop: timer_ = MainLoop::shared().scheduleRepeating(0.01, [this] { runBlock(); }); break;
    case Pace::Manual: break;
    }
    return true;
}

void StandInAudioDevice::stop() NO_THREAD_SAFETY_ANALYSIS {
    stopRequested_ = true;
    timer_.invalidate();
    // Inside a block (a handler that stops its device) the block is left to
    // finish; from anywhere else the running block is waited for.
    const bool insideBlock = std::this_thread::get_id() == threadId_.load();
    if (!insideBlock) {
        if (thread_.joinable()) thread_.join();
        // At the other two paces there is no thread to join; taking blockMutex_ is what waits for
        // a block that runs on another thread.
        blockMutex_.lock();
    }
    {
        MutexLock lock(mutex_);
        running_ = false;
        speakerFile_.close();
    }
    if (!insideBlock) blockMutex_.unlock();
}

bool StandInAudioDevice::isRunning() const {
    MutexLock lock(mutex_);
    return running_;
}

void StandInAudioDevice::setRoute(AudioRoute route) {
    MutexLock lock(mutex_);
    route_ = route;
    routes_.push_back(route);
}

AudioRoute StandInAudioDevice::route() const {
    MutexLock lock(mutex_);
    return route_;
}

void StandInAudioDevice::setMicrophone(std::shared_ptr<AudioSource> source) {
    MutexLock lock(mutex_);
    microphone_ = std::move(source);
}

void StandInAudioDevice::setSpeakerFile(std::string path) {
    MutexLock lock(mutex_);
    speakerPath_ = std::move(path);
}

void StandInAudioDevice::setKeepPlayed(bool keep) {
    MutexLock lock(mutex_);
    keepPlayed_ = keep;
}

void StandInAudioDevice::setEcho(double gain, int delayMs) {
    MutexLock lock(mutex_);
    echoGain_ = gain;
    echoDelayMs_ = std::max(0, delayMs);
    echoLine_.clear();
}

std::vector<std::int16_t> StandInAudioDevice::playedSamples() const {
    MutexLock lock(mutex_);
    return played_;
}

std::vector<AudioRoute> StandInAudioDevice::routeHistory() const {
    MutexLock lock(mutex_);
    return routes_;
}

AudioFormat StandInAudioDevice::format() const {
    MutexLock lock(mutex_);
    return format_;
}

std::size_t StandInAudioDevice::pump(std::size_t blocks) {
    std::size_t ran = 0;
    for (; ran < blocks && isRunning() && !stopRequested_; ++ran) runBlock();
    return ran;
}

void StandInAudioDevice::runBlock() {
    MutexLock blockLock(blockMutex_);
    // Marks the thread that runs the block, so that stop() called from the handler does not wait
    // for itself. Being declared after blockLock, the mark is cleared before the next block can
    // start and set its own.
    struct InsideBlock {
        std::atomic<std::thread::id>& id;
        explicit InsideBlock(std::atomic<std::thread::id>& i) : id(i) { id = std::this_thread::get_id(); }
        ~InsideBlock() { id = std::thread::id{}; }
    } inside(threadId_);
    std::vector<std::int16_t> captured;
    std::vector<std::int16_t> playback;
    BlockHandler handler;
    {
        MutexLock lock(mutex_);
        // The device may have been stopped between the caller's check and this point, so both
        // flags are looked at again under the lock.
        if (!running_ || stopRequested_) return;
        const std::size_t n = format_.blockSamples();
        captured.assign(n, 0);
        playback.assign(n, 0);
        if (microphone_) microphone_->read(captured, format_.sampleRate);
        if (echoGain_ > 0) {
            // With 20 ms at 16000 Hz the delay is 320 samples. For blocks of 160 the line starts
            // with 320 zeros, so the first played block is heard in the third.
            const std::size_t delay = static_cast<std::size_t>(echoDelayMs_) * format_.sampleRate / 1000;
            // The echo line holds what was played, from the sample heard now on;
            // it starts with the delay's silence (an echo comes a block late at least).
            while (echoLine_.size() < std::max(delay, n)) echoLine_.push_front(0);
            for (std::size_t i = 0; i < n; ++i) {
                captured[i] = saturate(captured[i] + echoGain_ * echoLine_.front());
                echoLine_.pop_front();
            }
        }
        // The handler is called through a copy and without mutex_, so it can call setRoute() or
        // stop() on this device, which take that lock, without a deadlock.
        handler = handler_;
    }
    if (handler) handler(captured, playback);
    {
        MutexLock lock(mutex_);
        if (keepPlayed_) played_.insert(played_.end(), playback.begin(), playback.end());
        speakerFile_.append(playback);
        if (echoGain_ > 0) echoLine_.insert(echoLine_.end(), playback.begin(), playback.end());
    }
    ++blocksRun_;
}

void StandInAudioDevice::realTimeLoop() {
    using Clock = std::chrono::steady_clock;
    auto next = Clock::now();
    while (!stopRequested_) {
        runBlock();
        // Counted on from the schedule and not from the present time, so the time a block takes
        // does not add up: after a block of 4 ms the wait is 6 ms.
        next += std::chrono::milliseconds(10);
        const auto now = Clock::now();
        // After a stall of more than 100 ms the device starts afresh rather than rushing.
        if (now - next > std::chrono::milliseconds(100)) next = now;
        std::this_thread::sleep_until(next);
    }
}

}  // namespace platform

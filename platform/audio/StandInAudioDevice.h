#pragma once
// The audio device of this build: there is no sound hardware, so the
// microphone reads an audio source (a WAV recording or a tone; silence
// without one) and the speaker keeps what it is given, in memory and
// optionally in a WAV file. The speaker's route is recorded. A share of what
// is played can come back into the microphone after a delay, as the echo of
// a phone on a table would.
//
// Blocks come at one of three paces: real time (a thread of the device),
// the main loop's clock (virtual in tests), or by hand (pump()).

#include "platform/audio/AudioDevice.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/WavFile.h"
#include "platform/foundation/MainLoop.h"
#include "platform/foundation/ThreadAnnotations.h"

#include <atomic>
#include <deque>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace platform {

class StandInAudioDevice : public AudioDevice {
public:
    enum class Pace { RealTime, MainLoop, Manual };

    explicit StandInAudioDevice(Pace pace = Pace::RealTime);
    ~StandInAudioDevice() override;

    bool start(const AudioFormat& format, BlockHandler handler) override;
    void stop() override;
    bool isRunning() const override;
    void setRoute(AudioRoute route) override;
    AudioRoute route() const override;

    // Null for silence.
    void setMicrophone(std::shared_ptr<AudioSource> source);
    // Also writes what is played to this WAV file from the next start on.
    void setSpeakerFile(std::string path);
    // Keeps what is played in memory (on by default).
    void setKeepPlayed(bool keep);
    // gain 0 switches the echo off; the delay is at least one block.
    void setEcho(double gain, int delayMs);

    std::vector<std::int16_t> playedSamples() const;
    std::vector<AudioRoute> routeHistory() const;
    std::size_t blocksRun() const { return blocksRun_.load(); }
    AudioFormat format() const;

    // Manual pace: runs that many blocks on the calling thread; 0 when stopped.
    std::size_t pump(std::size_t blocks);

private:
    void runBlock();
    void realTimeLoop();

    const Pace pace_;
    mutable Mutex mutex_;
    AudioFormat format_ GUARDED_BY(mutex_);
    BlockHandler handler_ GUARDED_BY(mutex_);
    bool running_ GUARDED_BY(mutex_) = false;
    AudioRoute route_ GUARDED_BY(mutex_) = AudioRoute::Earpiece;
    std::vector<AudioRoute> routes_ GUARDED_BY(mutex_);
    std::shared_ptr<AudioSource> microphone_ GUARDED_BY(mutex_);
    std::string speakerPath_ GUARDED_BY(mutex_);
    WavWriter speakerFile_ GUARDED_BY(mutex_);
    bool keepPlayed_ GUARDED_BY(mutex_) = true;
    std::vector<std::int16_t> played_ GUARDED_BY(mutex_);
    double echoGain_ GUARDED_BY(mutex_) = 0;
    int echoDelayMs_ GUARDED_BY(mutex_) = 0;
    std::deque<std::int16_t> echoLine_ GUARDED_BY(mutex_);

    // One block at a time: held while a block runs.
    Mutex blockMutex_ ACQUIRED_BEFORE(mutex_);
    std::atomic<bool> stopRequested_{false};
    std::atomic<std::size_t> blocksRun_{0};
    std::thread thread_;
    std::atomic<std::thread::id> threadId_{};
    MainLoop::TimerHandle timer_;
};

}  // namespace platform

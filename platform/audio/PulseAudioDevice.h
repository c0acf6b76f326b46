#pragma once
// The machine's own microphone and speaker, through the sound server
// (PulseAudio, or PipeWire's server that speaks its protocol). A thread of
// the device runs the connection: each 10 ms block the microphone delivers
// goes to the block handler, and what the handler leaves in the playback
// block goes to the speaker, so the microphone's clock paces the blocks.
// While the microphone is late (a server's first sound, a stall) silent
// blocks come at the device's own pace instead.
//
// When the server goes away mid-use (restarted, or the last device gone) the
// blocks keep coming at the same pace with silence, the log and
// AVAudioSessionMediaServicesWereLostNotification say so, and the device
// connects again every second; once it has,
// AVAudioSessionMediaServicesWereResetNotification follows. When the server
// moves the streams to another device (a headset unplugged),
// AVAudioSessionRouteChangeNotification is posted. Notifications are posted
// on the main loop.

#include "platform/audio/AudioDevice.h"
#include "platform/audio/PulseConnection.h"
#include "platform/foundation/ThreadAnnotations.h"

#include <atomic>
#include <condition_variable>
#include <memory>
#include <string>
#include <thread>

namespace platform {

class PulseAudioDevice : public AudioDevice {
public:
    explicit PulseAudioDevice(PulseEndpoints endpoints = {});
    ~PulseAudioDevice() override;

    // Whether a sound server takes a connection (a short, bounded wait).
    static bool serverAnswers(const std::string& server = {});

    // False also when no sound server answers (the reason is logged).
    bool start(const AudioFormat& format, BlockHandler handler) override;
    void stop() override;
    bool isRunning() const override;
    // The server routes sound to the machine's chosen device; the route is
    // kept for whoever asks.
    void setRoute(AudioRoute route) override;
    AudioRoute route() const override;
    int playoutDelayMs() const override { return playoutDelayMs_.load(); }
    int captureDelayMs() const override { return captureDelayMs_.load(); }

    std::size_t blocksRun() const { return blocksRun_.load(); }
    // Of those, the blocks the microphone delivered (the others were made up
    // while it was late).
    std::size_t blocksHeard() const { return blocksHeard_.load(); }
    // Blocks the speaker had no room for since the start.
    std::size_t blocksDropped() const { return blocksDropped_.load(); }
    // How often the connection was lost since the device was made.
    std::size_t connectionsLost() const { return connectionsLost_.load(); }

private:
    void run(std::unique_ptr<PulseConnection> connection, AudioFormat format);
    void runConnected(PulseConnection& connection, const AudioFormat& format);
    std::unique_ptr<PulseConnection> runWithoutServer(const AudioFormat& format);
    void runBlock(std::span<const std::int16_t> captured, std::span<std::int16_t> playback);
    void setLive(PulseConnection* connection);
    bool stopping() const;

    const PulseEndpoints endpoints_;
    // Held by start() and stop() (not by the device's thread): one change of
    // the device's state at a time.
    Mutex control_ ACQUIRED_BEFORE(mutex_);
    std::thread thread_ GUARDED_BY(control_);
    mutable Mutex mutex_;
    std::condition_variable wake_;
    BlockHandler handler_ GUARDED_BY(mutex_);
    bool running_ GUARDED_BY(mutex_) = false;
    bool stopRequested_ GUARDED_BY(mutex_) = false;
    AudioRoute route_ GUARDED_BY(mutex_) = AudioRoute::Earpiece;
    PulseConnection* live_ GUARDED_BY(mutex_) = nullptr;
    std::atomic<std::thread::id> threadId_{};
    std::atomic<int> playoutDelayMs_{0};
    std::atomic<int> captureDelayMs_{0};
    std::atomic<std::size_t> blocksRun_{0};
    std::atomic<std::size_t> blocksHeard_{0};
    std::atomic<std::size_t> blocksDropped_{0};
    std::atomic<std::size_t> connectionsLost_{0};
};

}  // namespace platform

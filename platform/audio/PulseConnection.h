#pragma once
// One connection to the sound server for the system audio device: a main
// loop of its own, run by the device's thread, the context, and a capture and
// a playback stream of mono 16-bit samples at one rate, both asked for 10 ms
// fragments so that blocks come as the hardware makes them. Used by one
// thread, except wakeUp().

#include "platform/audio/PulseLibrary.h"

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace platform {

struct PulseEndpoints {
    std::string server;  // empty: the server libpulse finds itself
    std::string sink;    // empty: the server's default speaker
    std::string source;  // empty: the server's default microphone
    int playoutBufferMs = 40;
};

class PulseConnection {
public:
    // Connects and waits for both streams to run, at most `wait`; nullptr,
    // with the reason in `failure`, when the server or a stream refuses.
    static std::unique_ptr<PulseConnection> open(const PulseLibrary& pulse, const PulseEndpoints& endpoints,
                                                 int sampleRate, std::chrono::milliseconds wait, std::string& failure);
    // Whether the server takes a connection within the wait (no streams).
    static bool answers(const PulseLibrary& pulse, const std::string& server, std::chrono::milliseconds wait);
    ~PulseConnection();
    PulseConnection(const PulseConnection&) = delete;
    PulseConnection& operator=(const PulseConnection&) = delete;

    // Runs the main loop once, waiting at most the timeout for something to
    // happen; false once the connection or a stream failed (failure()).
    bool pump(std::chrono::milliseconds timeout);
    // Moves one block of what the microphone captured into `block`; false
    // while less than a block is there.
    bool takeBlock(std::span<std::int16_t> block);
    // Queues a block for the speaker. A block the speaker's buffer has no
    // room for may wait for the next pump (the microphone's blocks come in
    // bursts at times), or is dropped at once (mayWait false). At most four
    // wait, and blocks that keep waiting for a second only delay the sound:
    // both are dropped, the oldest first. False when a block was dropped.
    bool play(std::span<const std::int16_t> block, bool mayWait);

    // How long a sample takes from play() to the speaker, and from the
    // microphone to takeBlock(), in milliseconds (0 while not known).
    int playoutDelayMs() const;
    int captureDelayMs() const;
    // The devices' names; whether the server moved a stream to another
    // device since the last call (a headset unplugged, say).
    std::string deviceNames() const;
    bool takeMoved() { return moved_.exchange(false); }

    const std::string& failure() const { return failure_; }
    // Takes the connection as failed for that reason (a server that stopped
    // sending sound without saying so).
    void fail(std::string reason) { failure_ = std::move(reason); }
    // Makes a pump() that waits return at once; any thread.
    void wakeUp();

private:
    explicit PulseConnection(const PulseLibrary& pulse, std::size_t blockBytes);
    // Connects the context and waits for it to be ready, at most until the deadline.
    bool connect(const std::string& server, std::chrono::steady_clock::time_point deadline);
    // Pumps until the condition holds; false on failure or at the deadline.
    bool openStreams(const PulseEndpoints& endpoints, int sampleRate, std::chrono::steady_clock::time_point deadline);
    template <class Condition>
    bool pumpUntil(Condition done, std::chrono::steady_clock::time_point deadline, const char* lateReason);
    bool failed();
    void drainCapture();
    void writePlayback();
    bool write(const std::uint8_t* data, std::size_t bytes);
    void dropWaiting(std::size_t bytes);
    int latencyMs(pa_stream* stream) const;

    const PulseLibrary& pulse_;
    const std::size_t blockBytes_;
    pa_mainloop* loop_ = nullptr;
    pa_context* context_ = nullptr;
    pa_stream* capture_ = nullptr;
    pa_stream* playback_ = nullptr;
    std::vector<std::uint8_t> captured_;
    std::vector<std::uint8_t> waitingPlayback_;
    std::size_t leastWaiting_ = static_cast<std::size_t>(-1);
    int playsSinceCheck_ = 0;
    std::string failure_;
    std::atomic<bool> moved_{false};
};

}  // namespace platform

#pragma once
// The phone's audio device as the application sees it: a microphone and a
// speaker working together (full duplex) in blocks of 10 ms of mono 16-bit
// samples. Whoever starts the device gets one call per block, with what the
// microphone captured and room for what the speaker is to play; a recorder
// ignores the playback room (it stays silent), a player ignores the capture.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>

namespace platform {

struct AudioFormat {
    int sampleRate = 16000;
    // Samples in one 10 ms block.
    std::size_t blockSamples() const { return static_cast<std::size_t>(sampleRate / 100); }
};

// Where the speaker's sound goes.
enum class AudioRoute { Earpiece, Loudspeaker };

class AudioDevice {
public:
    // Called once per block, in order, never twice at once. The playback
    // block arrives filled with silence.
    using BlockHandler = std::function<void(std::span<const std::int16_t> captured, std::span<std::int16_t> playback)>;

    virtual ~AudioDevice() = default;

    // False when the device is running already or cannot run in that format.
    virtual bool start(const AudioFormat& format, BlockHandler handler) = 0;
    // Returns once no block runs any more (a block that calls stop() itself
    // ends the device after it returns).
    virtual void stop() = 0;
    virtual bool isRunning() const = 0;

    virtual void setRoute(AudioRoute route) = 0;
    virtual AudioRoute route() const = 0;

    // While running: how long a played sample takes to reach the speaker,
    // and a captured one to reach the handler, in milliseconds, as far as
    // the device knows (an echo canceller adds both to its delay estimate).
    virtual int playoutDelayMs() const { return 0; }
    virtual int captureDelayMs() const { return 0; }
};

}  // namespace platform

#pragma once
// Echo cancellation, noise suppression and gain control of the microphone's
// sound, in 10 ms blocks, over the WebRTC audio processing module. Modes are
// the voice engine's: echo 1 default, 2 conference, 3 full canceller, 4 the
// mobile one; noise 1 default, 2 conference, 3 low, 4 moderate, 5 high, 6
// very high; gain 1 default, 2 adaptive analogue, 3 adaptive digital, 4 fixed
// digital; 0 keeps the mode as it was. Not thread-safe: one user at a time.

#include <cstdint>
#include <memory>
#include <span>

namespace webrtc {
class AudioProcessing;
}

class AudioProcessor {
public:
    // Sample rates 8,000, 16,000, 32,000 or 48,000 Hz.
    explicit AudioProcessor(int sampleRate);
    ~AudioProcessor();
    AudioProcessor(const AudioProcessor&) = delete;
    AudioProcessor& operator=(const AudioProcessor&) = delete;

    bool valid() const { return apm_ != nullptr; }
    int sampleRate() const { return sampleRate_; }

    // 0, or -1 for a mode the module does not have.
    int setEchoCancellation(bool enable, int mode);
    int setNoiseSuppression(bool enable, int mode);
    int setGainControl(bool enable, int mode);
    bool anyEnabled() const { return echo_ || noise_ || gain_; }

    // What the speaker plays, block by block, so that its echo can be taken out.
    void analyzePlayout(std::span<const std::int16_t> block);
    // Processes one microphone block in place; false when the module failed
    // (the block is then left as it came). delayMs is the time from a block
    // being played to its echo reaching the microphone, as far as known.
    bool processCapture(std::span<std::int16_t> block, int delayMs);

private:
    const int sampleRate_;
    std::unique_ptr<webrtc::AudioProcessing> apm_;
    bool echo_ = false;
    bool noise_ = false;
    bool gain_ = false;
};

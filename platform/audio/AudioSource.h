#pragma once
// What the stand-in microphone hears: a generated tone or recorded samples.
// Sources are read block by block by one device at a time.

#include "platform/audio/WavFile.h"

#include <cstdint>
#include <span>

namespace platform {

class AudioSource {
public:
    virtual ~AudioSource() = default;
    // Fills the block with the next samples at the given rate.
    virtual void read(std::span<std::int16_t> block, int sampleRate) = 0;
};

// A sine tone; amplitude is a fraction of full scale (0 to 1).
class ToneSource : public AudioSource {
public:
    ToneSource(double frequency, double amplitude);
    void read(std::span<std::int16_t> block, int sampleRate) override;

private:
    double frequency_;
    double amplitude_;
    double phase_ = 0;
};

// Recorded samples, converted to the device's rate when first read; after
// the last sample the source is silent, or starts over when it loops.
class SampleSource : public AudioSource {
public:
    SampleSource(WavData recording, bool loop);
    void read(std::span<std::int16_t> block, int sampleRate) override;
    bool finished() const { return !loop_ && position_ >= converted_.size() && convertedRate_ != 0; }

private:
    WavData recording_;
    bool loop_;
    std::vector<std::int16_t> converted_;
    int convertedRate_ = 0;
    std::size_t position_ = 0;
};

// Converts mono samples from one rate to another (the whole recording at once).
std::vector<std::int16_t> resampleAll(std::span<const std::int16_t> samples, int fromRate, int toRate);

}  // namespace platform

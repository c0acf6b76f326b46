#pragma once
// Converts 10 ms blocks of mono samples from one rate to another.

#include <cstdint>
#include <span>

struct SpeexResamplerState_;

class Resampler {
public:
    Resampler(int fromRate, int toRate);
    ~Resampler();
    Resampler(const Resampler&) = delete;
    Resampler& operator=(const Resampler&) = delete;

    // Fills out (one block at the target rate) from in (one block at the source rate).
    void process(std::span<const std::int16_t> in, std::span<std::int16_t> out);

private:
    SpeexResamplerState_* state_ = nullptr;
    bool same_;
};

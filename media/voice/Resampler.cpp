/*
 * Wraps one mono Speex resampler that carries filter state from block to block, so a stream needs
 * its own object and must feed its blocks in order.
 */
#include "media/voice/Resampler.h"

#include <speex/speex_resampler.h>

#include <algorithm>

Resampler::Resampler(int fromRate, int toRate) : same_(fromRate == toRate) {
    if (same_) return;
    int error = 0;
    state_ = speex_resampler_init(1, static_cast<spx_uint32_t>(fromRate), static_cast<spx_uint32_t>(toRate), 3, &error);
    // Skips the filter's leading zeros, so the output does not open with the filter's delay.
    if (state_) speex_resampler_skip_zeros(state_);
}

Resampler::~Resampler() {
    if (state_) speex_resampler_destroy(state_);
}

void Resampler::process(std::span<const std::int16_t> in, std::span<std::int16_t> out) {
    if (same_ || !state_) {
        const std::size_t n = std::min(in.size(), out.size());
        std::copy_n(in.begin(), n, out.begin());
        std::fill(out.begin() + static_cast<long>(n), out.end(), 0);
        return;
    }
    auto inLength = static_cast<spx_uint32_t>(in.size());
    auto outLength = static_cast<spx_uint32_t>(out.size());
    // Both lengths are updated: outLength returns the samples written, which is where the silence
    // starts.
    speex_resampler_process_int(state_, 0, in.data(), &inLength, out.data(), &outLength);
    // The first blocks come out short while the filter fills: the rest is silence.
    std::fill(out.begin() + outLength, out.end(), 0);
}

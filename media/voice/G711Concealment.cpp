#include "media/voice/G711Concealment.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr std::size_t kMinPitch = 40;   // 200 Hz at 8,000 Hz
constexpr std::size_t kMaxPitch = 120;  // 66 Hz
constexpr std::size_t kCorrelation = 160;
constexpr std::size_t kBlend = 32;  // 4 ms
}  // namespace

float G711Concealment::gainAt(std::size_t lostSamples) const {
    // Full level for 20 ms, then down by a tenth every 10 ms to half level;
    // after 80 ms it fades out over 50 ms.
    const double ms = static_cast<double>(lostSamples) / 8.0;
    if (ms < 20) return 1.0f;
    if (ms < 80) return static_cast<float>(std::max(0.5, 1.0 - 0.01 * (ms - 20)));
    return static_cast<float>(std::max(0.0, 0.5 - 0.01 * (ms - 80)));
}

void G711Concealment::startLoss() {
    // The pitch period: the lag at which the last 20 ms best match what came before.
    std::size_t best = kMinPitch;
    double bestScore = -1e300;
    const std::size_t end = history_.size();
    for (std::size_t lag = kMinPitch; lag <= kMaxPitch; ++lag) {
        double cross = 0;
        double energy = 1;
        for (std::size_t i = end - kCorrelation; i < end; ++i) {
            cross += static_cast<double>(history_[i]) * history_[i - lag];
            energy += static_cast<double>(history_[i - lag]) * history_[i - lag];
        }
        const double score = cross / std::sqrt(energy);
        if (score > bestScore) {
            bestScore = score;
            best = lag;
        }
    }
    period_.assign(history_.end() - static_cast<long>(best), history_.end());
    // Smooth the seam where the period wraps: blend its end into the audio before it.
    const std::size_t blend = std::min(kBlend, best / 2);
    for (std::size_t i = 0; i < blend; ++i) {
        const float w = static_cast<float>(i + 1) / static_cast<float>(blend + 1);
        const float before = history_[end - best - blend + i];
        const std::size_t at = best - blend + i;
        period_[at] = period_[at] * (1 - w) + before * w;
    }
    position_ = 0;
    lostSamples_ = 0;
    inLoss_ = true;
}

void G711Concealment::conceal(std::span<std::int16_t> out) {
    if (!inLoss_) startLoss();
    for (auto& sample : out) {
        const float value = period_[position_] * gainAt(lostSamples_);
        sample = static_cast<std::int16_t>(std::clamp(std::lround(value), -32768L, 32767L));
        position_ = (position_ + 1) % period_.size();
        ++lostSamples_;
    }
    // What was played stands in the history, so that a longer loss keeps its pitch.
    remember(out);
}

void G711Concealment::remember(std::span<const std::int16_t> samples) {
    if (samples.size() >= kHistory) {
        history_.assign(samples.end() - static_cast<long>(kHistory), samples.end());
        return;
    }
    history_.erase(history_.begin(), history_.begin() + static_cast<long>(samples.size()));
    history_.insert(history_.end(), samples.begin(), samples.end());
}

void G711Concealment::received(std::span<std::int16_t> samples) {
    if (inLoss_ && !period_.empty()) {
        // Blend from the continuation into the audio that came back.
        const std::size_t blend = std::min<std::size_t>(kBlend * 2, samples.size());
        const float gain = gainAt(lostSamples_);
        for (std::size_t i = 0; i < blend; ++i) {
            const float w = static_cast<float>(i + 1) / static_cast<float>(blend + 1);
            const float synthetic = period_[position_] * gain;
            position_ = (position_ + 1) % period_.size();
            samples[i] = static_cast<std::int16_t>(
                std::clamp(std::lround(synthetic * (1 - w) + samples[i] * w), -32768L, 32767L));
        }
    }
    inLoss_ = false;
    remember(samples);
}

#pragma once
// Test signals and measures: speech-like sound, noise, levels in dB, and the
// correlation of two recordings at their best alignment.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <random>
#include <span>
#include <vector>

namespace media_test {

// A voiced sound: harmonics of a pitch that glides between 110 and 190 Hz,
// with a slow syllable rhythm; amplitude is a fraction of full scale.
inline std::vector<std::int16_t> speechLike(int sampleRate, double seconds, double amplitude = 0.3) {
    std::vector<std::int16_t> out(static_cast<std::size_t>(sampleRate * seconds));
    double phase = 0;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) / sampleRate;
        const double pitch = 150 + 40 * std::sin(2 * std::numbers::pi * 0.7 * t);
        phase += 2 * std::numbers::pi * pitch / sampleRate;
        double value = 0;
        for (int h = 1; h <= 12; ++h) {
            if (h * pitch > sampleRate / 2.0 - 200) break;
            value += std::sin(h * phase) / h;
        }
        const double envelope = 0.55 + 0.45 * std::sin(2 * std::numbers::pi * 2.5 * t);
        out[i] = static_cast<std::int16_t>(std::lround(32767 * amplitude * 0.5 * envelope * value));
    }
    return out;
}

inline std::vector<std::int16_t> whiteNoise(std::size_t samples, double amplitude, unsigned seed = 7) {
    std::mt19937 random(seed);
    std::normal_distribution<double> normal(0, 32767 * amplitude);
    std::vector<std::int16_t> out(samples);
    for (auto& s : out) s = static_cast<std::int16_t>(std::clamp(normal(random), -32768.0, 32767.0));
    return out;
}

inline double rms(std::span<const std::int16_t> samples) {
    if (samples.empty()) return 0;
    double sum = 0;
    for (auto s : samples) sum += static_cast<double>(s) * s;
    return std::sqrt(sum / static_cast<double>(samples.size()));
}

inline double db(double ratio) { return 20 * std::log10(std::max(ratio, 1e-9)); }

// The highest normalised correlation of b against a over lags 0 to maxLag
// (b delayed), over the samples of a from start to end.
inline double bestCorrelation(std::span<const std::int16_t> a, std::span<const std::int16_t> b, std::size_t start,
                              std::size_t end, std::size_t maxLag, std::size_t* bestLagOut = nullptr) {
    double best = -1;
    std::size_t bestLag = 0;
    for (std::size_t lag = 0; lag <= maxLag; ++lag) {
        double ab = 0, aa = 0, bb = 0;
        for (std::size_t i = start; i < end && i + lag < b.size() && i < a.size(); ++i) {
            const double x = a[i];
            const double y = b[i + lag];
            ab += x * y;
            aa += x * x;
            bb += y * y;
        }
        if (aa <= 0 || bb <= 0) continue;
        const double c = ab / std::sqrt(aa * bb);
        if (c > best) {
            best = c;
            bestLag = lag;
        }
    }
    if (bestLagOut) *bestLagOut = bestLag;
    return best;
}

// The amplitude of the sine at the frequency in the samples (a single-bin
// Fourier transform), in sample units; a pure tone at that frequency gives
// its own amplitude, other frequencies next to nothing.
inline double toneAmplitude(std::span<const std::int16_t> samples, int sampleRate, double frequency) {
    if (samples.empty()) return 0;
    double re = 0, im = 0;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const double angle = 2 * std::numbers::pi * frequency * static_cast<double>(i) / sampleRate;
        re += samples[i] * std::cos(angle);
        im += samples[i] * std::sin(angle);
    }
    return 2 * std::sqrt(re * re + im * im) / static_cast<double>(samples.size());
}

// The share of the samples' energy that the sine at the frequency holds: 1
// for the pure tone over whole periods, less for a tone that breaks off,
// jumps or has other sound beside it, 0 for silence.
inline double toneEnergyShare(std::span<const std::int16_t> samples, int sampleRate, double frequency) {
    const double level = rms(samples);
    if (level <= 0) return 0;
    const double amplitude = toneAmplitude(samples, sampleRate, frequency);
    return amplitude * amplitude / 2 / (level * level);
}

// The middle of the values (0 for none).
inline double median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The level of each block of blockSamples (10 ms at the recording's rate).
inline std::vector<double> envelope(std::span<const std::int16_t> samples, std::size_t blockSamples,
                                    std::size_t offset = 0) {
    std::vector<double> levels;
    for (std::size_t at = offset; at + blockSamples <= samples.size(); at += blockSamples)
        levels.push_back(rms(samples.subspan(at, blockSamples)));
    return levels;
}

inline double pearson(std::span<const double> a, std::span<const double> b) {
    const std::size_t n = std::min(a.size(), b.size());
    if (n < 2) return 0;
    double ma = 0, mb = 0;
    for (std::size_t i = 0; i < n; ++i) {
        ma += a[i];
        mb += b[i];
    }
    ma /= static_cast<double>(n);
    mb /= static_cast<double>(n);
    double ab = 0, aa = 0, bb = 0;
    for (std::size_t i = 0; i < n; ++i) {
        ab += (a[i] - ma) * (b[i] - mb);
        aa += (a[i] - ma) * (a[i] - ma);
        bb += (b[i] - mb) * (b[i] - mb);
    }
    return aa > 0 && bb > 0 ? ab / std::sqrt(aa * bb) : 0;
}

// How well the loudness of b follows that of a (b delayed by up to maxLag
// samples, searched in steps of a tenth of a block): codecs that keep the
// sound but not the waveform score as high as those that keep both.
// Only the samples of a from start to end count (all of a when end is 0).
inline double envelopeCorrelation(std::span<const std::int16_t> a, std::span<const std::int16_t> b,
                                  std::size_t blockSamples, std::size_t maxLag, std::size_t* bestLagOut = nullptr,
                                  std::size_t start = 0, std::size_t end = 0) {
    if (end == 0 || end > a.size()) end = a.size();
    if (start >= end) return -1;
    const std::vector<double> reference = envelope(a.subspan(start, end - start), blockSamples);
    double best = -1;
    for (std::size_t lag = 0; lag <= maxLag; lag += std::max<std::size_t>(1, blockSamples / 10)) {
        if (start + lag >= b.size()) break;
        // Only as much of b as the reference is long takes part.
        const std::span<const std::int16_t> rest = b.subspan(start + lag);
        const double c =
            pearson(reference, envelope(rest.first(std::min(rest.size(), reference.size() * blockSamples)),
                                        blockSamples));
        if (c > best) {
            best = c;
            if (bestLagOut) *bestLagOut = lag;
        }
    }
    return best;
}

// The median of envelopeCorrelation over windows of a (each with its own
// best lag), so that a delay that changes during the recording still counts
// as following it.
inline double windowedEnvelopeCorrelation(std::span<const std::int16_t> a, std::span<const std::int16_t> b,
                                          std::size_t blockSamples, std::size_t maxLag, std::size_t start,
                                          std::size_t window) {
    std::vector<double> scores;
    for (std::size_t at = start; at + window <= a.size(); at += window)
        scores.push_back(envelopeCorrelation(a, b, blockSamples, maxLag, nullptr, at, at + window));
    if (scores.empty()) return -1;
    std::sort(scores.begin(), scores.end());
    return scores[scores.size() / 2];
}

}  // namespace media_test

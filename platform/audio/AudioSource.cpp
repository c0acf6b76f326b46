/*
 * Produces the samples a device reads block by block. Each source keeps its place between reads,
 * so consecutive blocks join without a break. SampleSource sends its whole recording through
 * resampleAll when the device's rate differs from the last one, and otherwise only copies.
 */
#include "platform/audio/AudioSource.h"

#include <speex/speex_resampler.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace platform {

ToneSource::ToneSource(double frequency, double amplitude)
    : frequency_(frequency), amplitude_(std::clamp(amplitude, 0.0, 1.0)) {}

void ToneSource::read(std::span<std::int16_t> block, int sampleRate) {
    const double step = 2 * std::numbers::pi * frequency_ / sampleRate;
    for (auto& sample : block) {
        sample = static_cast<std::int16_t>(std::lround(32767.0 * amplitude_ * std::sin(phase_)));
        // The phase carries over into the next block and is wrapped to one turn to keep its
        // precision: 1000 Hz at a rate of 16000 moves it a sixteenth of a turn per sample.
        phase_ = std::fmod(phase_ + step, 2 * std::numbers::pi);
    }
}

SampleSource::SampleSource(WavData recording, bool loop) : recording_(std::move(recording)), loop_(loop) {}

void SampleSource::read(std::span<std::int16_t> block, int sampleRate) {
    if (convertedRate_ != sampleRate) {
        converted_ = resampleAll(recording_.samples, recording_.sampleRate, sampleRate);
        convertedRate_ = sampleRate;
        position_ = std::min(position_, converted_.size());
    }
    for (auto& sample : block) {
        // Starting over inside the block leaves no gap in a loop; an empty recording reads as
        // silence.
        if (position_ >= converted_.size() && loop_ && !converted_.empty()) position_ = 0;
        sample = position_ < converted_.size() ? converted_[position_++] : 0;
    }
}

std::vector<std::int16_t> resampleAll(std::span<const std::int16_t> samples, int fromRate, int toRate) {
    if (fromRate == toRate || samples.empty() || fromRate <= 0 || toRate <= 0) return {samples.begin(), samples.end()};
    int error = 0;
    SpeexResamplerState* state =
        speex_resampler_init(1, static_cast<spx_uint32_t>(fromRate), static_cast<spx_uint32_t>(toRate), 5, &error);
    if (!state) return {};
    // The resampler delays its output: feed zeros after the end to flush it,
    // then drop the delay from the front.
    const auto inputDelay = static_cast<std::size_t>(speex_resampler_get_input_latency(state));
    const auto outputDelay = static_cast<std::size_t>(speex_resampler_get_output_latency(state));
    std::vector<std::int16_t> input(samples.begin(), samples.end());
    input.resize(input.size() + inputDelay, 0);
    // Multiplied as long long before dividing, so long recordings do not overflow: 48000 samples
    // from 48000 to 16000 give 16000.
    const auto wanted = static_cast<std::size_t>((static_cast<long long>(samples.size()) * toRate) / fromRate);
    std::vector<std::int16_t> output(wanted + outputDelay + 16);
    auto inLength = static_cast<spx_uint32_t>(input.size());
    auto outLength = static_cast<spx_uint32_t>(output.size());
    speex_resampler_process_int(state, 0, input.data(), &inLength, output.data(), &outLength);
    speex_resampler_destroy(state);
    std::vector<std::int16_t> result;
    if (outLength > outputDelay)
        result.assign(output.begin() + static_cast<long>(outputDelay), output.begin() + outLength);
    // Pads or cuts the rest, so the length depends on the rates alone and not on the resampler's
    // rounding.
    result.resize(wanted, 0);
    return result;
}

}  // namespace platform

/*
 * Runs 10 ms microphone blocks through a WebRTC processing module, and feeds that module the
 * played sound so that it can take out the echo. The constructor leaves apm_ null for an
 * unsupported rate or a failed start, and the setters, analyzePlayout and processCapture then
 * decline to work. The setters record what is on in echo_, noise_ and gain_, which decide whether
 * a block reaches the module at all.
 */
#include "media/voice/AudioProcessor.h"

#include <webrtc/modules/audio_processing/include/audio_processing.h>
#include <webrtc/modules/interface/module_common_types.h>

#include <algorithm>

namespace {

bool isNativeRate(int rate) { return rate == 8000 || rate == 16000 || rate == 32000 || rate == 48000; }

void fill(webrtc::AudioFrame& frame, std::span<const std::int16_t> block, int sampleRate) {
    frame.sample_rate_hz_ = sampleRate;
    frame.num_channels_ = 1;
    // Both callers have checked that the block is sampleRate / 100 samples, at most 480, so the
    // copy fits the frame's fixed buffer.
    frame.samples_per_channel_ = block.size();
    std::copy(block.begin(), block.end(), frame.data_);
}

}  // namespace

AudioProcessor::AudioProcessor(int sampleRate) : sampleRate_(sampleRate) {
    if (!isNativeRate(sampleRate)) return;
    webrtc::Config config;
    // The echo path of a phone is not known in advance: let the canceller find the delay.
    config.Set<webrtc::ExtendedFilter>(new webrtc::ExtendedFilter(true));
    config.Set<webrtc::DelayAgnostic>(new webrtc::DelayAgnostic(true));
    config.Set<webrtc::ExperimentalAgc>(new webrtc::ExperimentalAgc(false));
    apm_.reset(webrtc::AudioProcessing::Create(config));
    if (!apm_) return;
    // Capture in, capture out, playout in and playout out, in that order: all mono at one rate, so
    // a processed frame has as many samples as its block.
    const webrtc::ProcessingConfig streams = {{webrtc::StreamConfig(sampleRate, 1), webrtc::StreamConfig(sampleRate, 1),
                                               webrtc::StreamConfig(sampleRate, 1),
                                               webrtc::StreamConfig(sampleRate, 1)}};
    if (apm_->Initialize(streams) != webrtc::AudioProcessing::kNoError) {
        apm_.reset();
        return;
    }
    apm_->high_pass_filter()->Enable(true);
    apm_->voice_detection()->Enable(false);
}

AudioProcessor::~AudioProcessor() = default;

int AudioProcessor::setEchoCancellation(bool enable, int mode) {
    if (!apm_ || mode < 0 || mode > 4) return -1;
    // Read before both cancellers are turned off below, because mode 0 takes its choice from
    // whether the mobile one is running.
    const bool mobile = mode == 4 || (mode == 0 && apm_->echo_control_mobile()->is_enabled());
    // The two cancellers cannot run together.
    apm_->echo_cancellation()->Enable(false);
    apm_->echo_control_mobile()->Enable(false);
    if (enable) {
        if (mobile) {
            apm_->echo_control_mobile()->set_routing_mode(webrtc::EchoControlMobile::kSpeakerphone);
            if (apm_->echo_control_mobile()->Enable(true) != 0) return -1;
        } else {
            apm_->echo_cancellation()->set_suppression_level(webrtc::EchoCancellation::kHighSuppression);
            apm_->echo_cancellation()->enable_drift_compensation(false);
            if (apm_->echo_cancellation()->Enable(true) != 0) return -1;
        }
    }
    echo_ = enable;
    return 0;
}

int AudioProcessor::setNoiseSuppression(bool enable, int mode) {
    if (!apm_ || mode < 0 || mode > 6) return -1;
    auto* ns = apm_->noise_suppression();
    // Mode 0 leaves the level alone. The level is set even when enable is false, so a later call
    // with mode 0 can pick it up.
    switch (mode) {
    case 0: break;
    case 1:
    case 4: ns->set_level(webrtc::NoiseSuppression::kModerate); break;
    case 2:
    case 5: ns->set_level(webrtc::NoiseSuppression::kHigh); break;
    case 3: ns->set_level(webrtc::NoiseSuppression::kLow); break;
    case 6: ns->set_level(webrtc::NoiseSuppression::kVeryHigh); break;
    }
    if (ns->Enable(enable) != 0) return -1;
    noise_ = enable;
    return 0;
}

int AudioProcessor::setGainControl(bool enable, int mode) {
    if (!apm_ || mode < 0 || mode > 4) return -1;
    auto* agc = apm_->gain_control();
    // There is no analogue microphone gain to steer here: the analogue mode works digitally.
    if (mode == 1 || mode == 2 || mode == 3) agc->set_mode(webrtc::GainControl::kAdaptiveDigital);
    if (mode == 4) agc->set_mode(webrtc::GainControl::kFixedDigital);
    // The target counts decibels below full scale, so 3 means -3 dBFS.
    agc->set_target_level_dbfs(3);
    agc->set_compression_gain_db(12);
    agc->enable_limiter(true);
    if (agc->Enable(enable) != 0) return -1;
    gain_ = enable;
    return 0;
}

void AudioProcessor::analyzePlayout(std::span<const std::int16_t> block) {
    // A block must be exactly 10 ms, which is 160 samples at 16,000 Hz; others are dropped.
    if (!apm_ || !echo_ || block.size() != static_cast<std::size_t>(sampleRate_ / 100)) return;
    webrtc::AudioFrame frame;
    fill(frame, block, sampleRate_);
    apm_->ProcessReverseStream(&frame);
}

bool AudioProcessor::processCapture(std::span<std::int16_t> block, int delayMs) {
    if (!apm_ || block.size() != static_cast<std::size_t>(sampleRate_ / 100)) return false;
    // With all three effects off the block passes untouched, without even the high-pass filter.
    if (!anyEnabled()) return true;
    webrtc::AudioFrame frame;
    fill(frame, block, sampleRate_);
    // The module wants a delay set before each ProcessStream call while echo cancellation runs;
    // -20 becomes 0 and 700 becomes 500.
    apm_->set_stream_delay_ms(std::clamp(delayMs, 0, 500));
    if (apm_->ProcessStream(&frame) != webrtc::AudioProcessing::kNoError) return false;
    std::copy_n(frame.data_, block.size(), block.begin());
    return true;
}

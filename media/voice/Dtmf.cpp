/*
 * Handles a key press in three independent ways. DtmfSender turns queued events into runs of
 * packets that share one timestamp while their duration grows, and closes each event with repeated
 * end packets. DtmfReceiver relies on that shared timestamp to report an event once, and
 * DtmfTonePlayer mixes the key's two sine waves into local sound.
 */
#include "media/voice/Dtmf.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {
constexpr int kPacketSamples = 160;
constexpr int kEndRepeats = 3;
constexpr int kMaxDuration = 0xFFFF;

bool toneOf(int event, double& low, double& high) {
    static constexpr double kRows[] = {697, 770, 852, 941};
    static constexpr double kColumns[] = {1209, 1336, 1477, 1633};
    int row = 0;
    int column = 0;
    if (event == 0) {
        row = 3;
        column = 1;
    } else if (event >= 1 && event <= 9) {
        // Three keys to a row: event 5 gives row 1 and column 1, so 770 and 1336 Hz.
        row = (event - 1) / 3;
        column = (event - 1) % 3;
    } else if (event == 10 || event == 11) {
        row = 3;
        column = event == 10 ? 0 : 2;
    } else if (event >= 12 && event <= 15) {
        row = event - 12;
        column = 3;
    } else {
        return false;
    }
    low = kRows[row];
    high = kColumns[column];
    return true;
}
}  // namespace

std::optional<char> dtmfKey(int event) {
    if (event >= 0 && event <= 9) return static_cast<char>('0' + event);
    if (event == 10) return '*';
    if (event == 11) return '#';
    if (event >= 12 && event <= 15) return static_cast<char>('A' + event - 12);
    return std::nullopt;
}

bool DtmfSender::queue(int event, int lengthMs, int attenuationDb) {
    if (event < 0 || event > 15 || lengthMs < 40 || lengthMs > 8000) return false;
    Event e;
    e.event = event;
    // At 8 samples per ms, 100 ms is 800; the longest length, 8,000 ms, gives 64,000 and still
    // fits the packet's 16-bit duration.
    e.lengthSamples = std::min(kMaxDuration, lengthMs * 8);
    // Held to six bits so that it cannot spill into the end flag, which shares its byte.
    e.volume = std::clamp(attenuationDb, 0, 63);
    queued_.push_back(e);
    return true;
}

std::optional<DtmfSender::EventPacket> DtmfSender::next(std::uint32_t audioTimestamp) {
    bool first = false;
    if (!current_) {
        if (queued_.empty()) return std::nullopt;
        current_ = queued_.front();
        queued_.pop_front();
        current_->timestamp = audioTimestamp;
        first = true;
    }
    Event& e = *current_;
    // True only for the repeats, whose duration no longer grows. A 50 ms event (400 samples) sends
    // 160, 320 and 400, the last with the end flag, then 400 twice more.
    const bool ending = e.duration >= e.lengthSamples;
    if (!ending) e.duration = std::min(e.lengthSamples, e.duration + kPacketSamples);
    const bool end = e.duration >= e.lengthSamples;
    EventPacket packet;
    packet.marker = first;
    packet.timestamp = e.timestamp;
    packet.payload[0] = static_cast<std::uint8_t>(e.event);
    packet.payload[1] = static_cast<std::uint8_t>((end ? 0x80 : 0) | e.volume);
    packet.payload[2] = static_cast<std::uint8_t>(e.duration >> 8);
    packet.payload[3] = static_cast<std::uint8_t>(e.duration);
    if (end && ++e.endsSent >= kEndRepeats) current_.reset();
    return packet;
}

std::optional<char> DtmfReceiver::received(std::span<const std::uint8_t> payload, std::uint32_t timestamp) {
    if (payload.size() < 4) return std::nullopt;
    if (lastTimestamp_ && *lastTimestamp_ == timestamp) return std::nullopt;
    // Stored even when the event is no key. Any packet of an event will do, so a key is still
    // reported if its first packets were lost.
    lastTimestamp_ = timestamp;
    return dtmfKey(payload[0]);
}

bool DtmfTonePlayer::play(int event, int lengthMs, int attenuationDb) {
    double low = 0;
    double high = 0;
    if (!toneOf(event, low, high) || lengthMs <= 0) return false;
    low_ = low;
    high_ = high;
    // Each wave gets half of full scale, so at 0 dB the two together stay within 32767; 20 dB
    // leaves a tenth of that.
    amplitude_ = 0.5 * 32767.0 * std::pow(10.0, -std::clamp(attenuationDb, 0, 63) / 20.0);
    phase_ = 0;
    remainingMs_ = std::min(lengthMs, 8000);
    remainingSamples_ = 0;
    return true;
}

void DtmfTonePlayer::mixInto(std::span<std::int16_t> block, int sampleRate) {
    if (remainingMs_ > 0) {
        // play() does not know the rate, so the length becomes samples at the first block: 100 ms
        // at 16,000 Hz is 1,600.
        remainingSamples_ = static_cast<long>(remainingMs_) * sampleRate / 1000;
        remainingMs_ = 0;
    }
    const double step = 1.0 / sampleRate;
    for (auto& sample : block) {
        if (remainingSamples_ <= 0) break;
        const double value = amplitude_ * (std::sin(2 * std::numbers::pi * low_ * phase_) +
                                           std::sin(2 * std::numbers::pi * high_ * phase_));
        sample = static_cast<std::int16_t>(std::clamp(std::lround(sample + value), -32768L, 32767L));
        phase_ += step;
        --remainingSamples_;
    }
}

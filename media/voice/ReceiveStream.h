#pragma once
// The audio a channel receives: packets go into an adaptive jitter buffer
// (speexdsp) in timestamp order; 10 ms blocks come out decoded, with lost or
// late audio concealed by the codec's concealment.

#include "media/voice/AudioCodecs.h"
#include "media/voice/RtpPacket.h"

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <span>
#include <string>

struct JitterBuffer_;

constexpr std::size_t kCodecBlockSamples = kCodecRate / 100;  // 10 ms

class ReceiveStream {
public:
    ReceiveStream();
    ~ReceiveStream();
    ReceiveStream(const ReceiveStream&) = delete;
    ReceiveStream& operator=(const ReceiveStream&) = delete;

    // Audio of this payload type is decoded with the codec of that name.
    void setPayloadType(std::uint8_t payloadType, const std::string& codecName);
    // False when the packet's payload type or payload is of no use.
    bool put(const RtpPacket& packet);
    // The next 10 ms at 8,000 Hz; silence before the first packet.
    void pull(std::span<std::int16_t, kCodecBlockSamples> out);
    // Forgets every packet and starts over (a new source).
    void reset();

    std::uint64_t blocksPlayed() const { return blocksPlayed_; }
    std::uint64_t blocksConcealed() const { return blocksConcealed_; }

private:
    void produce();
    AudioDecoder* decoderFor(std::uint8_t payloadType);
    void conceal(std::size_t samples);

    JitterBuffer_* jitter_ = nullptr;
    std::map<std::uint8_t, std::string> names_;
    std::map<std::string, std::unique_ptr<AudioDecoder>> decoders_;
    AudioDecoder* lastDecoder_ = nullptr;
    std::deque<std::int16_t> decoded_;
    std::deque<bool> decodedConcealed_;
    bool started_ = false;
    std::uint32_t lastTimestamp_ = 0;
    std::uint64_t blocksPlayed_ = 0;
    std::uint64_t blocksConcealed_ = 0;
};

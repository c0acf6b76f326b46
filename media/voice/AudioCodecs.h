#pragma once
// The voice codecs of the engine: PCMU 0 and PCMA 8 (G.711, with our own
// concealment), G729 18 and AMR 105 (octet-aligned, RFC 4867), all at
// 8,000 Hz in 20 ms packets, and the telephone-event payload type 106.

#include "media/MediaTypes.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

constexpr int kCodecRate = 8000;
constexpr std::size_t kPacketSamples = 160;     // 20 ms
constexpr std::size_t kMaxPacketPayload = 512;  // a 20 ms G.711 packet is 160 bytes
constexpr std::uint8_t kTelephoneEventPayloadType = 106;

class AudioEncoder {
public:
    virtual ~AudioEncoder() = default;
    // Encodes one 20 ms frame into out: the bytes written, 0 on failure.
    virtual std::size_t encode(std::span<const std::int16_t, kPacketSamples> frame, std::span<std::uint8_t> out) = 0;
};

class AudioDecoder {
public:
    virtual ~AudioDecoder() = default;
    // Decodes one payload into out: the samples written, or -1 when the
    // payload is malformed or out has too little room.
    virtual int decode(std::span<const std::uint8_t> payload, std::span<std::int16_t> out) = 0;
    // How many samples a payload holds (0 when malformed), before decoding it.
    virtual int samplesIn(std::span<const std::uint8_t> payload) const = 0;
    // Fills out (a whole number of 10 ms blocks) with a continuation of what
    // was decoded last, for audio that was lost.
    virtual void conceal(std::span<std::int16_t> out) = 0;
};

// The codecs the engine offers, in the order it lists them.
const std::vector<CodecInst>& supportedAudioCodecs();
// Nothing for a codec the engine does not have (by name, case ignored).
std::unique_ptr<AudioEncoder> makeAudioEncoder(const CodecInst& codec);
std::unique_ptr<AudioDecoder> makeAudioDecoder(const std::string& name);
// The engine's own record of a codec named so, if it has one.
const CodecInst* findSupportedCodec(const std::string& name);

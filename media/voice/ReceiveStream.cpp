/*
 * Turns RTP packets into a steady flow of 10 ms blocks. put() checks a packet and stores it
 * undecoded in the jitter buffer; pull() calls produce() whenever decoded_ runs short, and that
 * decodes a packet or conceals one packet time. decoded_ and decodedConcealed_ run in step, one
 * flag per sample, and must be filled, drained and cleared together. The class takes no lock, so
 * put(), pull() and reset() must not run at the same time.
 */
#include "media/voice/ReceiveStream.h"

#include <speex/speex_jitter.h>

#include <algorithm>
#include <array>
#include <vector>

namespace {
constexpr int kMaxPacketSamples = 960;             // 120 ms
constexpr std::int32_t kMaxTimestampJump = 16000;  // 2 s
}  // namespace

ReceiveStream::ReceiveStream() : jitter_(jitter_buffer_init(static_cast<int>(kPacketSamples))) {
    // Late audio costs more than a little more delay.
    spx_int32_t maxLateRate = 1;
    jitter_buffer_ctl(jitter_, JITTER_BUFFER_SET_MAX_LATE_RATE, &maxLateRate);
    spx_int32_t concealment = static_cast<spx_int32_t>(kPacketSamples);
    jitter_buffer_ctl(jitter_, JITTER_BUFFER_SET_CONCEALMENT_SIZE, &concealment);
    for (const CodecInst& codec : supportedAudioCodecs())
        setPayloadType(static_cast<std::uint8_t>(codec.pltype), codecName(codec));
}

ReceiveStream::~ReceiveStream() { jitter_buffer_destroy(jitter_); }

void ReceiveStream::setPayloadType(std::uint8_t payloadType, const std::string& codecName) {
    names_[payloadType] = codecName;
}

AudioDecoder* ReceiveStream::decoderFor(std::uint8_t payloadType) {
    auto name = names_.find(payloadType);
    if (name == names_.end()) return nullptr;
    // Decoders are made on first use and kept by name, so payload types with the same name share a
    // decoder and its state. They are not removed while the stream lives, which keeps lastDecoder_
    // valid.
    auto& decoder = decoders_[name->second];
    if (!decoder) decoder = makeAudioDecoder(name->second);
    return decoder.get();
}

bool ReceiveStream::put(const RtpPacket& packet) {
    AudioDecoder* decoder = decoderFor(packet.header.payloadType);
    if (!decoder || packet.payload.empty() || packet.payload.size() > kMaxPacketPayload) return false;
    const int samples = decoder->samplesIn(packet.payload);
    // produce() decodes into an array of this size, so a longer packet must stop here.
    if (samples <= 0 || samples > kMaxPacketSamples) return false;
    // A timestamp far from the stream's belongs to no audio of it.
    const auto distance = static_cast<std::int32_t>(packet.header.timestamp - lastTimestamp_);
    // The signed difference survives a timestamp wrap: from 0xFFFFFF60 to 0 is 160.
    if (started_ && (distance > kMaxTimestampJump || distance < -kMaxTimestampJump)) return false;
    lastTimestamp_ = packet.header.timestamp;
    JitterBufferPacket entry{};
    entry.data = const_cast<char*>(reinterpret_cast<const char*>(packet.payload.data()));
    entry.len = static_cast<spx_uint32_t>(packet.payload.size());
    entry.timestamp = packet.header.timestamp;
    entry.span = static_cast<spx_uint32_t>(samples);
    entry.sequence = packet.header.sequence;
    // Kept with the packet so that produce() can choose the decoder when the packet comes out.
    entry.user_data = packet.header.payloadType;
    jitter_buffer_put(jitter_, &entry);  // copies the payload
    started_ = true;
    return true;
}

void ReceiveStream::reset() {
    jitter_buffer_reset(jitter_);
    decoded_.clear();
    decodedConcealed_.clear();
    // Also switches off the distance check in put(), so a new source may start at any timestamp.
    started_ = false;
}

void ReceiveStream::conceal(std::size_t samples) {
    // Stays silent when nothing has been decoded yet.
    std::vector<std::int16_t> filler(samples, 0);
    if (lastDecoder_) lastDecoder_->conceal(filler);
    decoded_.insert(decoded_.end(), filler.begin(), filler.end());
    decodedConcealed_.insert(decodedConcealed_.end(), samples, true);
}

void ReceiveStream::produce() {
    std::array<char, kMaxPacketPayload> buffer;
    JitterBufferPacket packet{};
    packet.data = buffer.data();
    // Enough for each stored payload, since put() turns away longer ones.
    packet.len = static_cast<spx_uint32_t>(buffer.size());
    spx_int32_t offset = 0;
    const int result = jitter_buffer_get(jitter_, &packet, static_cast<spx_int32_t>(kPacketSamples), &offset);
    // Called once per packet time, also when no packet came out, so that the buffer's clock keeps
    // pace with playout.
    jitter_buffer_tick(jitter_);
    if (result != JITTER_BUFFER_OK) {
        conceal(kPacketSamples);
        return;
    }
    AudioDecoder* decoder = decoderFor(static_cast<std::uint8_t>(packet.user_data));
    std::array<std::int16_t, kMaxPacketSamples> samples{};
    const int count =
        decoder ? decoder->decode(std::span(reinterpret_cast<const std::uint8_t*>(packet.data), packet.len), samples)
                : -1;
    if (count <= 0) {
        conceal(kPacketSamples);
        return;
    }
    lastDecoder_ = decoder;
    decoded_.insert(decoded_.end(), samples.begin(), samples.begin() + count);
    decodedConcealed_.insert(decodedConcealed_.end(), static_cast<std::size_t>(count), false);
}

void ReceiveStream::pull(std::span<std::int16_t, kCodecBlockSamples> out) {
    if (!started_) {
        std::fill(out.begin(), out.end(), 0);
        return;
    }
    while (decoded_.size() < out.size()) produce();
    bool concealed = false;
    for (auto& sample : out) {
        sample = decoded_.front();
        // One concealed sample is enough to count the whole block as concealed.
        concealed = concealed || decodedConcealed_.front();
        decoded_.pop_front();
        decodedConcealed_.pop_front();
    }
    ++blocksPlayed_;
    if (concealed) ++blocksConcealed_;
}

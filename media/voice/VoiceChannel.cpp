/*
 * Carries one channel's audio between device blocks and RTP packets. Outgoing blocks are resampled
 * to the codec rate, gathered in pending_ until a packet is full, then sent as encoded audio or
 * replaced by a DTMF event. Incoming packets are split into DTMF and speech, and mixPlayout pulls
 * the speech into a mix shared with other channels. User callbacks are appended to the events
 * list, not called here.
 */
#include "media/voice/VoiceChannel.h"

#include <array>
#include <random>

VoiceChannel::VoiceChannel(int id, int deviceRate, const RtpSession::Options& options, VoeEncrySrtp::Trace trace)
    : id_(id),
      deviceRate_(deviceRate),
      rtp_(options),
      srtp_(id, std::move(trace)),
      captureResampler_(deviceRate, kCodecRate),
      playoutResampler_(kCodecRate, deviceRate),
      timestamp_(std::random_device{}()) {}

VoiceChannel::~VoiceChannel() {
    // The session may hold pointers to srtp_, and srtp_ is destroyed before rtp_ because it is
    // declared later, so both are detached first.
    rtp_.setSendTransform(nullptr);
    rtp_.setReceiveTransform(nullptr);
    if (srtpStarted_) srtp_.KwbSrtpShutdown(id_);
}

VoeEncrySrtp& VoiceChannel::srtp() {
    // A failed start leaves the flag false, so the next request tries again.
    if (!srtpStarted_) srtpStarted_ = srtp_.KwbSrtpInit(id_) == 0;
    return srtp_;
}

bool VoiceChannel::setSendCodec(const CodecInst& codec) {
    std::unique_ptr<AudioEncoder> encoder = makeAudioEncoder(codec);
    // Nothing has been changed yet, so a refused codec leaves the previous encoder in use.
    if (!encoder || codec.pltype < 0 || codec.pltype > 127) return false;
    encoder_ = std::move(encoder);
    sendPayloadType_ = static_cast<std::uint8_t>(codec.pltype);
    pending_.clear();
    return true;
}

bool VoiceChannel::setReceivePayloadType(const CodecInst& codec) {
    // The telephone-event type is refused because onPacket takes that type as DTMF before the
    // receive stream sees it.
    const CodecInst* known = findSupportedCodec(codecName(codec));
    if (!known || codec.pltype < 0 || codec.pltype > 127 || codec.pltype == kTelephoneEventPayloadType) return false;
    receive_.setPayloadType(static_cast<std::uint8_t>(codec.pltype), codecName(*known));
    return true;
}

bool VoiceChannel::onPacket(const RtpPacket& packet, Events& events) {
    if (!receiving) return true;  // not listening yet: nothing wrong with the packet
    // A packet ends the reported silence, so tick can report the next one.
    timedOut = false;
    if (sourceSsrc_ != packet.header.ssrc) {
        // A new source: what was buffered of the old one is of no use.
        receive_.reset();
        dtmfReceiver_ = DtmfReceiver();
        sourceSsrc_ = packet.header.ssrc;
    }
    if (packet.header.payloadType == kTelephoneEventPayloadType) {
        if (packet.payload.size() < 4) return false;
        const std::optional<char> key = dtmfReceiver_.received(packet.payload, packet.header.timestamp);
        if (key && dtmfCallback) {
            events.push_back([callback = dtmfCallback, channel = id_, key = *key] { callback(channel, key); });
        }
        return true;
    }
    return receive_.put(packet);
}

void VoiceChannel::capture(std::span<const std::int16_t> block, std::int64_t nowMs) {
    if (!sending) return;
    std::array<std::int16_t, kCodecBlockSamples> narrow{};
    captureResampler_.process(block, narrow);
    pending_.insert(pending_.end(), narrow.begin(), narrow.end());
    if (pending_.size() < kPacketSamples) return;
    const std::uint32_t timestamp = timestamp_;
    // The timestamp advances even when no packet goes out below, so the receiver sees a gap as
    // elapsed time.
    timestamp_ += kPacketSamples;
    // A DTMF event takes the place of speech; the samples of that packet are erased unsent.
    if (std::optional<DtmfSender::EventPacket> event = dtmfSender.next(timestamp)) {
        rtp_.sendRtp(kTelephoneEventPayloadType, event->marker, event->timestamp, event->payload, nowMs);
    } else if (encoder_) {
        std::array<std::uint8_t, kMaxPacketPayload> payload{};
        const std::size_t bytes =
            encoder_->encode(std::span<const std::int16_t, kPacketSamples>(pending_.data(), kPacketSamples), payload);
        if (bytes > 0) rtp_.sendRtp(sendPayloadType_, false, timestamp, std::span(payload).first(bytes), nowMs);
    }
    pending_.erase(pending_.begin(), pending_.begin() + kPacketSamples);
}

void VoiceChannel::mixPlayout(std::span<std::int32_t> mix) {
    if (!playing) return;
    std::array<std::int16_t, kCodecBlockSamples> narrow{};
    receive_.pull(narrow);
    std::vector<std::int16_t> wide(mix.size());
    playoutResampler_.process(narrow, wide);
    for (std::size_t i = 0; i < mix.size(); ++i) mix[i] += wide[i];
}

void VoiceChannel::tick(std::int64_t nowMs, Events& events) {
    rtp_.tick(nowMs);
    if (!receiving || timeoutSeconds <= 0 || timedOut) return;
    // Silence counts from the later of the start and the last packet: with 5,000, 8,000 and a 10
    // second limit, the report comes at 18,000.
    const std::int64_t since = std::max(receiveStartedMs, rtp_.lastReceived().value_or(0));
    if (nowMs - since < static_cast<std::int64_t>(timeoutSeconds) * 1000) return;
    timedOut = true;
    if (timeoutCallback) events.push_back([callback = timeoutCallback, channel = id_] { callback(channel); });
}

/*
 * Joins one video stream's sender and receiver to a shared RTP session. Encoded payloads leave
 * through sendPacket, while readRtp feeds arriving packets to the receiver and collects decoded
 * frames. Both directions and the key-frame state are guarded by one mutex. readRtcp and tick have
 * to be called repeatedly, as they carry the peer's key-frame requests and retry our own.
 */
#include "media/video/VideoChannel.h"

#include "platform/foundation/SteadyClock.h"

VideoChannel::VideoChannel(int id, const RtpSession::Options& options, std::unique_ptr<media::VideoEncoder> encoder,
                           VideoReceiver::DecoderFactory makeDecoder)
    : id_(id), rtp_(options), receiver_(std::move(makeDecoder)) {
    sender_ = std::make_shared<VideoSender>(
        std::move(encoder), [this](std::span<const std::uint8_t> payload, std::uint8_t payloadType, bool marker,
                                   std::uint32_t timeStamp) { sendPacket(payload, payloadType, marker, timeStamp); });
}

VideoChannel::~VideoChannel() {
    // A capture queue may still hold the sender for a moment: its thread ends here.
    sender_->stop();
}

void VideoChannel::sendPacket(std::span<const std::uint8_t> payload, std::uint8_t payloadType, bool marker,
                              std::uint32_t timeStamp) {
    platform::MutexLock lock(mutex_);
    rtp_.sendRtp(payloadType, marker, timeStamp, payload, platform::steadyMs());
}

bool VideoChannel::setReceiveCodec(const VideoCodec& codec) {
    platform::MutexLock lock(mutex_);
    return receiver_.setCodec(codec);
}

VideoCodec VideoChannel::receiveCodec() const {
    platform::MutexLock lock(mutex_);
    return receiver_.codec();
}

void VideoChannel::setReceiving(bool receiving) {
    platform::MutexLock lock(mutex_);
    receiving_ = receiving;
}

void VideoChannel::readRtp(std::int64_t nowMs, std::vector<DecodedFrame>& decoded) {
    platform::MutexLock lock(mutex_);
    // The callback runs inside this call with mutex_ held; the analysis cannot see that through a
    // lambda, so it is switched off here.
    rtp_.readRtp(nowMs, [&](const RtpPacket& packet, std::int64_t) NO_THREAD_SAFETY_ANALYSIS {
        if (!receiving_) return true;  // not listening yet: nothing wrong with the packet
        return receiver_.onPacket(packet, decoded);
    });
    // Remembered in a flag because the request may not be allowed out yet; later calls and tick
    // try again.
    if (receiver_.takeKeyFrameRequest()) keyFrameWanted_ = true;
    askForKeyFrame(nowMs);
}

void VideoChannel::readRtcp(std::int64_t nowMs) {
    platform::MutexLock lock(mutex_);
    rtp_.readRtcp(nowMs);
    if (rtp_.takePictureLossRequest()) sender_->requestKeyFrame();
}

void VideoChannel::tick(std::int64_t nowMs) {
    platform::MutexLock lock(mutex_);
    rtp_.tick(nowMs);
    askForKeyFrame(nowMs);
}

void VideoChannel::askForKeyFrame(std::int64_t nowMs) {
    if (!keyFrameWanted_ || nowMs - lastKeyFrameRequestMs_ < kKeyFrameRequestIntervalMs) return;
    // If sending fails, the flag and the time stay unchanged, so the next call retries without
    // waiting for another interval.
    if (!rtp_.sendPictureLossIndication()) return;
    keyFrameWanted_ = false;
    lastKeyFrameRequestMs_ = nowMs;
}

VideoReceiver::Counters VideoChannel::receiveCounters() const {
    platform::MutexLock lock(mutex_);
    return receiver_.counters();
}

std::size_t VideoChannel::droppedFrames() const {
    platform::MutexLock lock(mutex_);
    return receiver_.droppedFrames();
}

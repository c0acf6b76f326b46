/*
 * Encodes camera frames on a thread of its own and passes the resulting payloads to out_. putFrame
 * fills the one-frame slot under slotMutex_; run empties it, then encodes under encoderMutex_, and
 * the encoder answers through Encoded. Because the slot's lock is not held during encoding, the
 * capture side does not wait for the encoder. setCodec shares encoderMutex_ with run, so the codec
 * changes between frames and not within one.
 */
#include "media/video/VideoSender.h"

#include "media/codec/H264Encoder.h"

#include <utility>

namespace {

// The result borrows the frame's buffer, so the frame must outlive it. The time stamp is
// milliseconds times 90, cut to 32 bits: 1000 ms gives 90000.
media::I420Frame i420Frame(const corvanewebrtc::CapturedFrame& frame) {
    media::I420Frame picture;
    picture.buffer = frame.buffer.data();
    picture.length = frame.buffer.size();
    picture.width = frame.width;
    picture.height = frame.height;
    // The 90 kHz RTP clock runs from the capture time.
    picture.timeStamp = static_cast<std::uint32_t>(frame.renderTimeMs * 90);
    picture.renderTimeMs = frame.renderTimeMs;
    return picture;
}

}  // namespace

VideoSender::VideoSender(std::unique_ptr<media::VideoEncoder> encoder, PacketOut out)
    : out_(std::move(out)), encoder_(std::move(encoder)) {
    encoder_->RegisterEncodeCompleteCallback(this);
    // Started last, when the encoder already has its callback.
    thread_ = std::thread([this] { run(); });
}

VideoSender::~VideoSender() { stop(); }

void VideoSender::stop() {
    {
        platform::MutexLock lock(slotMutex_);
        stopping_ = true;
        newest_.reset();
    }
    wake_.notify_all();
    // After the first join the thread is no longer joinable, which lets the destructor follow an
    // explicit stop.
    if (thread_.joinable()) thread_.join();
}

int VideoSender::setCodec(const VideoCodec& codec) {
    platform::MutexLock lock(encoderMutex_);
    // A change of bit rate or frame rate alone avoids InitEncode: 640x480 at a new startBitrate
    // goes through SetRates.
    const bool reopen =
        !codec_ || codec_->width != codec.width || codec_->height != codec.height || codec_->plType != codec.plType;
    const int result = reopen ? encoder_->InitEncode(&codec, 1, media::H264Encoder::kPacketSize)
                              : encoder_->SetRates(codec.startBitrate, codec.maxFramerate);
    // On failure codec_ and payloadType_ keep their former values, so the next call compares
    // against the last codec that was accepted.
    if (result != media::kVideoCodecOk) return result;
    codec_ = codec;
    payloadType_ = codec.plType;
    return result;
}

std::optional<VideoCodec> VideoSender::codec() const {
    platform::MutexLock lock(encoderMutex_);
    return codec_;
}

void VideoSender::setSending(bool sending) { sending_ = sending; }

void VideoSender::requestKeyFrame() { keyFrameWanted_ = true; }

void VideoSender::putFrame(const corvanewebrtc::CapturedFrame& frame) {
    if (!sending_) return;
    {
        platform::MutexLock lock(slotMutex_);
        if (stopping_) return;
        // Counts the frame about to be overwritten, not the new one.
        if (newest_) ++counters_.framesReplaced;
        newest_ = frame;
    }
    wake_.notify_one();
}

VideoSender::Counters VideoSender::counters() const {
    platform::MutexLock lock(slotMutex_);
    return counters_;
}

void VideoSender::run() {
    for (;;) {
        corvanewebrtc::CapturedFrame frame;
        {
            platform::UniqueLock lock(slotMutex_);
            wake_.wait(lock.native(), [&]() NO_THREAD_SAFETY_ANALYSIS { return stopping_ || newest_.has_value(); });
            if (stopping_) return;
            frame = std::move(*newest_);
            newest_.reset();
        }
        // Sending may have been switched off while the frame waited in the slot.
        if (!sending_) continue;
        platform::MutexLock lock(encoderMutex_);
        if (!codec_) continue;
        // Cleared after both checks above, so a request made while nothing can be encoded stays
        // pending for the first frame that is.
        const bool key = keyFrameWanted_.exchange(false);
        const int result = encoder_->Encode(i420Frame(frame), nullptr, key ? media::kKeyFrame : media::kDeltaFrame);
        // Taken inside encoderMutex_, the order the header declares; the reverse nesting elsewhere
        // could deadlock.
        platform::MutexLock counting(slotMutex_);
        if (key) ++counters_.keyFramesAsked;
        if (result == media::kVideoCodecOk) ++counters_.framesEncoded;
    }
}

int VideoSender::Encoded(const media::EncodedImage& image, const media::CodecSpecificInfo&,
                         const media::RTPFragmentationHeader&) {
    // The span refers to the encoder's buffer without copying it. payloadType_ is atomic, so it is
    // read here without encoderMutex_, which run holds across Encode.
    out_(std::span<const std::uint8_t>(image.buffer, image.length), payloadType_, image.completeFrame, image.timeStamp);
    return 0;
}

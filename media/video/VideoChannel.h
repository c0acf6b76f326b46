#pragma once
// One video channel of the engine: its RTP session at 90 kHz, the sending
// side with its coding thread and the receiving side. The session and the
// receiving side are guarded by the channel's lock, which the engine's
// network thread and the coding thread take in turn.

#include "media/video/VideoReceiver.h"
#include "media/video/VideoSender.h"
#include "media/voice/RtpSession.h"
#include "platform/foundation/ThreadAnnotations.h"

#include <cstdint>
#include <memory>
#include <vector>

class VideoChannel {
public:
    static constexpr int kClockRate = 90000;
    // Picture loss indications go out no more often than this.
    static constexpr std::int64_t kKeyFrameRequestIntervalMs = 200;

    VideoChannel(int id, const RtpSession::Options& options, std::unique_ptr<media::VideoEncoder> encoder,
                 VideoReceiver::DecoderFactory makeDecoder);
    ~VideoChannel();

    int id() const { return id_; }
    // The sending side; capture modules hold it weakly.
    const std::shared_ptr<VideoSender>& sender() const { return sender_; }

    // Runs call(session) under the channel's lock.
    template <typename Call>
    auto withSession(Call&& call) {
        platform::MutexLock lock(mutex_);
        return call(rtp_);
    }

    bool setReceiveCodec(const VideoCodec& codec);
    VideoCodec receiveCodec() const;
    void setReceiving(bool receiving);

    // The network thread: reads the sockets (decoded pictures are added to
    // decoded) and sends what is due.
    void readRtp(std::int64_t nowMs, std::vector<DecodedFrame>& decoded);
    void readRtcp(std::int64_t nowMs);
    void tick(std::int64_t nowMs);

    VideoReceiver::Counters receiveCounters() const;
    std::size_t droppedFrames() const;

private:
    void sendPacket(std::span<const std::uint8_t> payload, std::uint8_t payloadType, bool marker,
                    std::uint32_t timeStamp);
    void askForKeyFrame(std::int64_t nowMs) REQUIRES(mutex_);

    const int id_;
    mutable platform::Mutex mutex_;
    RtpSession rtp_ GUARDED_BY(mutex_);
    VideoReceiver receiver_ GUARDED_BY(mutex_);
    bool receiving_ GUARDED_BY(mutex_) = false;
    bool keyFrameWanted_ GUARDED_BY(mutex_) = false;
    std::int64_t lastKeyFrameRequestMs_ GUARDED_BY(mutex_) = -kKeyFrameRequestIntervalMs;
    std::shared_ptr<VideoSender> sender_;
};

#pragma once
// The sending side of a video channel: its coding thread. Camera frames are
// put in a slot that holds only the newest one, so a frame that comes while
// the encoder is busy replaces the one still waiting; the thread encodes
// what it finds there with the channel's send codec and hands every RTP
// payload the encoder cuts to the channel. A key frame is encoded when one
// was asked for.

#include "media/MediaTypes.h"
#include "media/capture/VideoCaptureTypes.h"
#include "platform/foundation/ThreadAnnotations.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <thread>

class VideoSender : private media::EncodedImageCallback {
public:
    // One RTP payload of the send codec's payload type: the marker closes the
    // frame; the time stamp is at 90 kHz.
    using PacketOut = std::function<void(std::span<const std::uint8_t> payload, std::uint8_t payloadType, bool marker,
                                         std::uint32_t timeStamp)>;

    struct Counters {
        std::uint64_t framesEncoded = 0;
        std::uint64_t framesReplaced = 0;  // overtaken by a newer frame while waiting
        std::uint64_t keyFramesAsked = 0;
    };

    VideoSender(std::unique_ptr<media::VideoEncoder> encoder, PacketOut out);
    ~VideoSender() override;
    VideoSender(const VideoSender&) = delete;
    VideoSender& operator=(const VideoSender&) = delete;

    // A new send codec: a first one, a new size or payload type (re)opens the
    // encoder; otherwise its bit rate and frame rate are changed. The
    // encoder's result.
    int setCodec(const VideoCodec& codec);
    std::optional<VideoCodec> codec() const;
    void setSending(bool sending);
    // Any thread (the capture queue).
    void putFrame(const corvanewebrtc::CapturedFrame& frame);
    void requestKeyFrame();
    // Ends the coding thread; later frames are dropped. Safe to repeat.
    void stop();

    Counters counters() const;

private:
    void run();
    int Encoded(const media::EncodedImage& image, const media::CodecSpecificInfo& info,
                const media::RTPFragmentationHeader& fragmentation) override;

    const PacketOut out_;

    mutable platform::Mutex encoderMutex_ ACQUIRED_BEFORE(slotMutex_);
    std::unique_ptr<media::VideoEncoder> encoder_ GUARDED_BY(encoderMutex_);
    std::optional<VideoCodec> codec_ GUARDED_BY(encoderMutex_);

    mutable platform::Mutex slotMutex_;
    std::condition_variable wake_;
    std::optional<corvanewebrtc::CapturedFrame> newest_ GUARDED_BY(slotMutex_);
    bool stopping_ GUARDED_BY(slotMutex_) = false;
    Counters counters_ GUARDED_BY(slotMutex_);

    std::atomic<std::uint8_t> payloadType_{0};
    std::atomic<bool> sending_{false};
    std::atomic<bool> keyFrameWanted_{false};
    std::thread thread_;
};

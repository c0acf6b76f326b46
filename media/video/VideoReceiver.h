#pragma once
// The receiving side of a video channel: RTP payloads of the receive codec's
// payload type are reassembled into access units and decoded into I420
// pictures, from the stream's first key frame on. A frame that cannot be had
// whole, or that does not decode, and a stream that starts without a key
// frame make the receiver ask for one. Called from one thread at a time.

#include "media/MediaTypes.h"
#include "media/codec/H264Reassembler.h"
#include "media/voice/RtpPacket.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

// A decoded picture: I420 in one block, chroma rounded up for odd sizes.
struct DecodedFrame {
    std::vector<std::uint8_t> buffer;
    int width = 0;
    int height = 0;
    std::uint32_t timeStamp = 0;
};

class VideoReceiver : private media::DecodedImageCallback {
public:
    using DecoderFactory = std::function<std::unique_ptr<media::VideoDecoder>()>;

    struct Counters {
        std::uint64_t framesDecoded = 0;
        std::uint64_t decodeErrors = 0;
    };

    explicit VideoReceiver(DecoderFactory makeDecoder);
    ~VideoReceiver() override;

    // The codec to receive; a new codec type or payload type starts a new
    // decoder, a new size alone keeps the running one (the stream tells the
    // size). False for a codec the engine does not have.
    bool setCodec(const VideoCodec& codec);
    const VideoCodec& codec() const { return codec_; }

    // One packet; the pictures it completes are added to decoded. False when
    // the packet is not of the receive codec.
    bool onPacket(const RtpPacket& packet, std::vector<DecodedFrame>& decoded);
    // True once after a frame was lost or did not decode, or came before any key frame.
    bool takeKeyFrameRequest();

    Counters counters() const { return counters_; }
    std::size_t droppedFrames() const { return reassembler_.droppedFrames(); }

private:
    int Decoded(const media::DecodedImage& image) override;
    bool ensureDecoder();

    const DecoderFactory makeDecoder_;
    VideoCodec codec_;
    std::unique_ptr<media::VideoDecoder> decoder_;
    media::H264Reassembler reassembler_;
    std::vector<DecodedFrame>* output_ = nullptr;  // while a unit is decoded
    bool keyFrameSeen_ = false;                    // a stream joined midway decodes from its next key frame
    bool keyFrameWanted_ = false;
    Counters counters_;
};

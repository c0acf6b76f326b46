#pragma once
// H.264 encoder over x264, cutting its output into RTP payloads (RFC 6184:
// single NAL unit packets and FU-A fragments) of at most 1,400 bytes, each
// handed to the encode-complete callback before the next one is built.
//
// A new picture size or frame rate reopens x264 (its reconfiguration changes
// neither), so the first picture after the change is an IDR picture at the
// new size.

#include "media/codec/VideoCodecTypes.h"

#include <cstdint>
#include <memory>
#include <vector>

typedef struct x264_t x264_t;

namespace media {

class H264Encoder : public VideoEncoder {
public:
    static constexpr std::size_t kPacketSize = 1400;

    H264Encoder();
    ~H264Encoder() override;

    int InitEncode(const VideoCodec* settings, int numberOfCores, std::size_t maxPayloadSize) override;
    int Encode(const I420Frame& frame, const CodecSpecificInfo* info, VideoFrameType frameType) override;
    int RegisterEncodeCompleteCallback(EncodedImageCallback* callback) override;
    int Release() override;
    int SetChannelParameters(std::uint32_t packetLoss, int rtt) override;
    int SetRates(std::uint32_t newBitRateKbit, std::uint32_t frameRate) override;
    int SetPeriodicKeyFrames(bool enable) override;
    int CodecConfigParameters(std::uint8_t* buffer, int size) override;

    // What x264 runs with now (0 when closed).
    int currentBitrateKbit() const;
    int currentFramerate() const;
    int currentWidth() const { return width_; }
    int currentHeight() const { return height_; }
    std::uint16_t pictureId() const { return pictureId_; }

private:
    bool openX264(int width, int height, int framerate, int bitrateKbit);
    void closeX264();
    void sendNalUnit(const std::uint8_t* nal, std::size_t size, int refIdc, bool lastOfFrame);
    void deliverPacket(bool lastOfFrame);

    EncodedImage encodedImage_;
    std::vector<std::uint8_t> packet_;
    EncodedImageCallback* callback_ = nullptr;
    VideoCodec codec_;
    bool initialised_ = false;
    std::uint16_t pictureId_ = 0;
    int frameCounter_ = 0;
    x264_t* encoder_ = nullptr;
    int width_ = 0;
    int height_ = 0;
    int bitrateKbit_ = 0;
};

std::unique_ptr<VideoEncoder> CreateH264Encoder();

}  // namespace media

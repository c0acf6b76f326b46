#pragma once
// H.264 decoder over libavcodec, handing out I420 pictures in one block.
// Each Decode takes one Annex B access unit. A sequence parameter set at its
// start announces the picture size; pictures that libavcodec delivers in
// another format than 8-bit 4:2:0 are converted, or dropped when they cannot
// be.

#include "media/codec/VideoCodecTypes.h"

#include <cstdint>
#include <memory>
#include <vector>

struct AVCodecContext;
struct AVFrame;
struct SwsContext;

namespace media {

class H264Decoder : public VideoDecoder {
public:
    H264Decoder();
    ~H264Decoder() override;

    int InitDecode(const VideoCodec* settings, int numberOfCores) override;
    int Decode(const EncodedImage& image, bool missingFrames, const RTPFragmentationHeader* fragmentation,
               const CodecSpecificInfo* info, std::int64_t renderTimeMs) override;
    int RegisterDecodeCompleteCallback(DecodedImageCallback* callback) override;
    int Release() override;
    // Changes nothing.
    int Reset() override;
    int SetCodecConfigParameters(const std::uint8_t* buffer, int size) override;
    std::unique_ptr<VideoDecoder> Copy() override;

    // The size last announced or decoded, and the output room (tests).
    int width() const { return width_; }
    int height() const { return height_; }
    std::size_t outputCapacity() const { return output_.size(); }

private:
    void checkAnnouncedSize(const std::uint8_t* data, std::size_t length);
    int deliverPicture(std::uint32_t timeStamp);
    bool copyPlanes(const AVFrame& frame);
    bool convertPlanes(const AVFrame& frame);

    std::vector<std::uint8_t> output_;
    std::vector<std::uint8_t> input_;  // the access unit with libavcodec's padding
    int width_ = 0;
    int height_ = 0;
    bool initialised_ = false;
    DecodedImageCallback* callback_ = nullptr;
    AVCodecContext* context_ = nullptr;
    AVFrame* picture_ = nullptr;
    SwsContext* scaler_ = nullptr;
};

std::unique_ptr<VideoDecoder> CreateH264Decoder();

}  // namespace media

#pragma once
// The video engine's codec types: the codec record, raw and encoded pictures,
// the callbacks through which coders hand their output on, and the coder
// interfaces that codec glue implements.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace media {

// Results of the coders.
constexpr int kVideoCodecOk = 0;
constexpr int kVideoCodecNoOutput = 1;
constexpr int kVideoCodecError = -1;
constexpr int kVideoCodecMemory = -3;
constexpr int kVideoCodecErrParameter = -4;
constexpr int kVideoCodecUninitialized = -7;

enum VideoCodecType { kVideoCodecVP8 = 0, kVideoCodecI420 = 2, kVideoCodecH264 = 4, kVideoCodecUnknown = 99 };

// The codec record the engine lists and sets (bit rates in kbit/s).
struct VideoCodec {
    VideoCodecType codecType = kVideoCodecUnknown;
    char plName[32] = {};
    unsigned char plType = 0;
    unsigned short width = 0;
    unsigned short height = 0;
    unsigned int startBitrate = 0;
    unsigned int maxBitrate = 0;
    unsigned int minBitrate = 0;
    unsigned char maxFramerate = 0;
    unsigned int qpMax = 0;
    unsigned char numberOfSimulcastStreams = 0;
};

// The picture types the encoder is asked for.
enum VideoFrameType { kKeyFrame = 0, kDeltaFrame = 1 };

// A raw I420 picture in one block: Y, then U, then V, chroma planes of
// ((width + 1) / 2) x ((height + 1) / 2).
struct I420Frame {
    const std::uint8_t* buffer = nullptr;
    std::size_t length = 0;
    int width = 0;
    int height = 0;
    std::uint32_t timeStamp = 0;  // 90 kHz
    std::int64_t renderTimeMs = 0;
};

// Bytes an I420 picture of the size takes, chroma rounded up for odd sizes.
constexpr std::size_t i420Size(int width, int height) {
    if (width <= 0 || height <= 0) return 0;
    std::size_t chroma = static_cast<std::size_t>((width + 1) / 2) * static_cast<std::size_t>((height + 1) / 2);
    return static_cast<std::size_t>(width) * static_cast<std::size_t>(height) + 2 * chroma;
}

// One encoded packet or one encoded access unit.
struct EncodedImage {
    std::uint8_t* buffer = nullptr;
    std::size_t length = 0;
    std::size_t size = 0;
    bool completeFrame = false;
    int encodedWidth = 0;
    int encodedHeight = 0;
    std::uint32_t timeStamp = 0;
    VideoFrameType frameType = kDeltaFrame;
};

// What the H.264 packetiser says about a packet: whether it belongs to the
// frame's last NAL unit (the RTP marker) and the frame's picture id.
struct CodecSpecificInfoH264 {
    bool lastNalOfFrame = false;
    std::uint16_t pictureId = 0;
};

struct CodecSpecificInfo {
    VideoCodecType codecType = kVideoCodecUnknown;
    CodecSpecificInfoH264 h264;
};

// Where the NAL units of a payload lie; the H.264 glue leaves it empty.
struct RTPFragmentationHeader {
    std::vector<std::size_t> offsets;
    std::vector<std::size_t> lengths;
};

class EncodedImageCallback {
public:
    virtual ~EncodedImageCallback() = default;
    virtual int Encoded(const EncodedImage& image, const CodecSpecificInfo& info,
                        const RTPFragmentationHeader& fragmentation) = 0;
};

// A decoded I420 picture (chroma rounded up for odd sizes).
struct DecodedImage {
    const std::uint8_t* buffer = nullptr;
    std::size_t length = 0;
    int width = 0;
    int height = 0;
    std::uint32_t timeStamp = 0;
};

class DecodedImageCallback {
public:
    virtual ~DecodedImageCallback() = default;
    virtual int Decoded(const DecodedImage& image) = 0;
};

class VideoEncoder {
public:
    virtual ~VideoEncoder() = default;
    virtual int InitEncode(const VideoCodec* settings, int numberOfCores, std::size_t maxPayloadSize) = 0;
    virtual int Encode(const I420Frame& frame, const CodecSpecificInfo* info, VideoFrameType frameType) = 0;
    virtual int RegisterEncodeCompleteCallback(EncodedImageCallback* callback) = 0;
    virtual int Release() = 0;
    virtual int SetChannelParameters(std::uint32_t packetLoss, int rtt) = 0;
    virtual int SetRates(std::uint32_t newBitRateKbit, std::uint32_t frameRate) = 0;
    virtual int SetPeriodicKeyFrames(bool enable) = 0;
    virtual int CodecConfigParameters(std::uint8_t* buffer, int size) = 0;
};

class VideoDecoder {
public:
    virtual ~VideoDecoder() = default;
    virtual int InitDecode(const VideoCodec* settings, int numberOfCores) = 0;
    virtual int Decode(const EncodedImage& image, bool missingFrames, const RTPFragmentationHeader* fragmentation,
                       const CodecSpecificInfo* info, std::int64_t renderTimeMs) = 0;
    virtual int RegisterDecodeCompleteCallback(DecodedImageCallback* callback) = 0;
    virtual int Release() = 0;
    virtual int Reset() = 0;
    virtual int SetCodecConfigParameters(const std::uint8_t* buffer, int size) = 0;
    virtual std::unique_ptr<VideoDecoder> Copy() = 0;
};

}  // namespace media

#pragma once
// Pictures and helpers shared by the video tests: I420 test pictures, an
// encoder that collects its RTP payloads, trace capture.

#include "media/codec/H264Encoder.h"
#include "media/codec/VideoCodecTypes.h"
#include "media/codec/VideoTrace.h"

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace videotest {

// An I420 picture of vertical bars that move by `frame` pixels, each bar its
// own luma and chroma.
std::vector<std::uint8_t> barsI420(int width, int height, int frame = 0);

media::VideoCodec h264Codec(int width, int height, int maxFramerate = 15, unsigned startKbit = 300,
                            unsigned maxKbit = 0);

struct Packet {
    std::vector<std::uint8_t> payload;
    bool marker = false;
    std::uint16_t pictureId = 0;
    std::uint32_t timeStamp = 0;
};

// Collects what the encoder hands out.
class PacketCollector : public media::EncodedImageCallback {
public:
    int Encoded(const media::EncodedImage& image, const media::CodecSpecificInfo& info,
                const media::RTPFragmentationHeader&) override;
    std::vector<Packet> packets;
};

// Collects decoded pictures.
class PictureCollector : public media::DecodedImageCallback {
public:
    struct Picture {
        std::vector<std::uint8_t> bytes;
        int width;
        int height;
        std::uint32_t timeStamp;
    };
    int Decoded(const media::DecodedImage& image) override;
    std::vector<Picture> pictures;
};

// Collects trace lines while it lives.
class TraceCapture {
public:
    TraceCapture();
    ~TraceCapture();
    bool contains(const std::string& text) const;
    std::vector<std::string> lines() const;

private:
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
};

// Mean absolute difference of two equally long byte runs.
double meanDifference(const std::uint8_t* a, const std::uint8_t* b, std::size_t length);

}  // namespace videotest

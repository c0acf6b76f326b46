/*
 * Builds the inputs and the collecting ends that video tests share. barsI420 draws a moving
 * picture and h264Codec gives settings to encode it with. The two collectors copy the bytes handed
 * to their callbacks, so a test can read them after the call, and meanDifference tells how far two
 * pictures lie apart. TraceCapture takes the trace sink for its lifetime and keeps the messages
 * under a mutex.
 */
#include "VideoTestSupport.h"

#include <cstdlib>

namespace videotest {

namespace {
struct Bar {
    std::uint8_t y, u, v;
};
constexpr Bar kBars[] = {{235, 128, 128}, {210, 16, 146}, {170, 166, 16}, {145, 54, 34},
                         {106, 202, 222}, {81, 90, 240},  {41, 240, 110}, {16, 128, 128}};
}  // namespace

std::vector<std::uint8_t> barsI420(int width, int height, int frame) {
    std::vector<std::uint8_t> out(media::i420Size(width, height));
    // Rounded up, so an odd width of 5 still gets 3 chroma columns.
    int chromaWidth = (width + 1) / 2;
    int chromaHeight = (height + 1) / 2;
    std::uint8_t* y = out.data();
    std::uint8_t* u = y + static_cast<std::size_t>(width) * height;
    std::uint8_t* v = u + static_cast<std::size_t>(chromaWidth) * chromaHeight;
    // With width 16 and frame 2, column 0 falls in bar 2 * 8 / 16 = 1, and column 15 gives 17 * 8
    // / 16 = 8, which wraps to bar 0. x + frame must not be negative.
    auto bar = [&](int x) { return kBars[((x + frame) * 8 / width) % 8]; };
    for (int row = 0; row < height; ++row) {
        for (int x = 0; x < width; ++x) y[row * width + x] = bar(x).y;
    }
    for (int row = 0; row < chromaHeight; ++row) {
        for (int x = 0; x < chromaWidth; ++x) {
            u[row * chromaWidth + x] = bar(std::min(2 * x, width - 1)).u;
            v[row * chromaWidth + x] = bar(std::min(2 * x, width - 1)).v;
        }
    }
    return out;
}

media::VideoCodec h264Codec(int width, int height, int maxFramerate, unsigned startKbit, unsigned maxKbit) {
    media::VideoCodec codec;
    codec.codecType = media::kVideoCodecH264;
    std::snprintf(codec.plName, sizeof codec.plName, "H264");
    codec.plType = 96;
    codec.width = static_cast<unsigned short>(width);
    codec.height = static_cast<unsigned short>(height);
    codec.startBitrate = startKbit;
    codec.maxBitrate = maxKbit;
    codec.minBitrate = 30;
    // The field is one byte wide, so a rate above 255 would wrap.
    codec.maxFramerate = static_cast<unsigned char>(maxFramerate);
    return codec;
}

int PacketCollector::Encoded(const media::EncodedImage& image, const media::CodecSpecificInfo& info,
                             const media::RTPFragmentationHeader&) {
    packets.push_back({std::vector<std::uint8_t>(image.buffer, image.buffer + image.length), image.completeFrame,
                       info.h264.pictureId, image.timeStamp});
    return 0;
}

int PictureCollector::Decoded(const media::DecodedImage& image) {
    pictures.push_back({std::vector<std::uint8_t>(image.buffer, image.buffer + image.length), image.width, image.height,
                        image.timeStamp});
    return 0;
}

TraceCapture::TraceCapture() {
    media::VideoTrace::setSink([this](media::TraceLevel, media::TraceModule, int, std::string_view message) {
        std::lock_guard lock(mutex_);
        lines_.emplace_back(message);
    });
}

// The sink holds a bare this, so it must go before the lines and the mutex do.
TraceCapture::~TraceCapture() { media::VideoTrace::setSink({}); }

bool TraceCapture::contains(const std::string& text) const {
    std::lock_guard lock(mutex_);
    for (auto& line : lines_) {
        if (line.find(text) != std::string::npos) return true;
    }
    return false;
}

std::vector<std::string> TraceCapture::lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
}

double meanDifference(const std::uint8_t* a, const std::uint8_t* b, std::size_t length) {
    if (length == 0) return 0;
    double sum = 0;
    // Widened to int so that 10 - 200 gives -190 and counts as 190.
    for (std::size_t i = 0; i < length; ++i) sum += std::abs(int(a[i]) - int(b[i]));
    return sum / static_cast<double>(length);
}

}  // namespace videotest

/*
 * Converts raw camera frames to tightly packed I420 and crops and scales such pictures to a wanted
 * size. convertToI420 checks size and length before libyuv reads uncompressed bytes, and gives
 * nullopt for a frame that does not fit. Both steps keep Y, U and V one after another in a single
 * buffer, so they depend on even widths and heights.
 */
#include "platform/camera/CameraFrames.h"

#include "platform/ui/ImageCodec.h"

#include <libyuv/convert.h>
#include <libyuv/scale.h>

#include <type_traits>

namespace platform {

namespace {

// One luma byte per pixel and two quarter-size colour planes: 640 x 480 takes 460800 bytes.
I420Picture blank(int width, int height) {
    return {width, height, std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height * 3 / 2)};
}

template <class Byte>
struct Planes {
    Byte* y;
    Byte* u;
    Byte* v;
};

// The three planes of the picture (const for a const picture).
template <class Picture>
auto planesOf(Picture& picture) {
    // At 640 x 480, U starts at byte 307200 and V at 384000.
    auto* y = picture.data.data();
    auto* u = y + static_cast<std::size_t>(picture.width) * picture.height;
    return Planes<std::remove_pointer_t<decltype(y)>>{
        y, u, u + static_cast<std::size_t>(picture.width / 2) * (picture.height / 2)};
}

std::optional<I420Picture> fromJpeg(std::span<const std::uint8_t> frame, int width, int height) {
    const auto bitmap = ImageCodec::decode(std::vector<std::uint8_t>(frame.begin(), frame.end()));
    // The planes are laid out for the size asked, so a JPEG of another size is refused, not
    // scaled.
    if (!bitmap || bitmap->width != width || bitmap->height != height) return std::nullopt;
    I420Picture picture = blank(width, height);
    const auto p = planesOf(picture);
    // RGBA bytes in memory are what libyuv calls ABGR.
    libyuv::ABGRToI420(bitmap->rgba.data(), width * 4, p.y, width, p.u, width / 2, p.v, width / 2, width, height);
    return picture;
}

}  // namespace

std::optional<I420Picture> convertToI420(CameraPixelFormat format, std::span<const std::uint8_t> frame, int width,
                                         int height, int bytesPerLine) {
    if (width <= 0 || height <= 0 || width % 2 != 0 || height % 2 != 0) return std::nullopt;
    if (format == CameraPixelFormat::MJPEG) return fromJpeg(frame, width, height);
    const std::size_t rows = static_cast<std::size_t>(height);
    if (format == CameraPixelFormat::YUYV) {
        const int stride = bytesPerLine > 0 ? bytesPerLine : width * 2;
        // The last row may lack its padding: 640 x 480 with 1344 bytes per line needs 1344 * 479 +
        // 1280 = 645056 bytes.
        if (stride < width * 2 || frame.size() < static_cast<std::size_t>(stride) * (rows - 1) + width * 2)
            return std::nullopt;
        I420Picture picture = blank(width, height);
        const auto p = planesOf(picture);
        libyuv::YUY2ToI420(frame.data(), stride, p.y, width, p.u, width / 2, p.v, width / 2, width, height);
        return picture;
    }
    // Any other format is read as NV12: full luma, then rows of U and V pairs at half the height,
    // with the same stride.
    const int stride = bytesPerLine > 0 ? bytesPerLine : width;
    const std::size_t lumaBytes = static_cast<std::size_t>(stride) * rows;
    if (stride < width || frame.size() < lumaBytes + static_cast<std::size_t>(stride) * (rows / 2 - 1) + width)
        return std::nullopt;
    I420Picture picture = blank(width, height);
    const auto p = planesOf(picture);
    libyuv::NV12ToI420(frame.data(), stride, frame.data() + lumaBytes, stride, p.y, width, p.u, width / 2, p.v,
                       width / 2, width, height);
    return picture;
}

I420Picture fitI420(const I420Picture& picture, int width, int height) {
    if (picture.width == width && picture.height == height) return picture;
    // The middle part of the new shape, on even rows and columns.
    int cropWidth = picture.width;
    int cropHeight = picture.height;
    // Cross-multiplied in 64 bits to compare the shapes without rounding. Fitting 1280 x 720 to
    // 480 x 640 keeps the height and cuts the width to 720 * 480 / 640 = 540, starting at column
    // 370.
    if (static_cast<long long>(picture.width) * height > static_cast<long long>(picture.height) * width) {
        cropWidth = static_cast<int>(static_cast<long long>(picture.height) * width / height) & ~1;
    } else {
        cropHeight = static_cast<int>(static_cast<long long>(picture.width) * height / width) & ~1;
    }
    // Even offsets halve exactly for the colour planes, which keeps colour and luma in line.
    const int left = (picture.width - cropWidth) / 2 & ~1;
    const int top = (picture.height - cropHeight) / 2 & ~1;
    const auto from = planesOf(picture);
    const int half = picture.width / 2;
    I420Picture fitted = blank(width, height);
    const auto to = planesOf(fitted);
    libyuv::I420Scale(from.y + top * picture.width + left, picture.width, from.u + top / 2 * half + left / 2, half,
                      from.v + top / 2 * half + left / 2, half, cropWidth, cropHeight, to.y, width, to.u, width / 2,
                      to.v, width / 2, width, height, libyuv::kFilterBox);
    return fitted;
}

}  // namespace platform

#pragma once
// Reading and writing the image files the application meets: the pixel size
// from a PNG or JPEG header, RGBA pixels from either, and JPEG encoding.

#include <cstdint>
#include <optional>
#include <vector>

namespace platform {

struct Bitmap {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;  // width * height * 4 bytes, rows top down
};

class ImageCodec {
public:
    // The largest picture taken: 32 Mi pixels (8192 x 4096), a 128 MiB bitmap.
    static constexpr std::uint64_t kMaxPixels = std::uint64_t{1} << 25;

    struct PixelSize {
        int width;
        int height;
    };
    // From the header only, read as the decoder reads it; empty when the
    // bytes are neither PNG nor JPEG or their header cannot be read (a PNG
    // must open with its header chunk).
    static std::optional<PixelSize> pixelSize(const std::vector<std::uint8_t>& bytes);
    // Whether a picture of this size is taken: not empty and at most kMaxPixels.
    static bool isWithinLimit(std::uint64_t width, std::uint64_t height);
    // 8-bit non-interlaced PNG (grey, grey-alpha, RGB, RGBA, palette) and any
    // JPEG libjpeg-turbo reads; empty for anything else, and for a picture
    // whose declared size is past the limit, refused before any pixel memory
    // is taken.
    static std::optional<Bitmap> decode(const std::vector<std::uint8_t>& bytes);
    // Quality from 0 to 1, as the platform takes it.
    static std::vector<std::uint8_t> encodeJpeg(const Bitmap& bitmap, double quality);

private:
    static std::optional<Bitmap> decodePng(const std::vector<std::uint8_t>& bytes);
    static std::optional<Bitmap> decodeJpeg(const std::vector<std::uint8_t>& bytes);
};

}  // namespace platform

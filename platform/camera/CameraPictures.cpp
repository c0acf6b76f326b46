/*
 * Prepares the pictures before any frame is asked for: the constructor decodes and scales the
 * images of a folder once, so picture() only copies out the one the frame number selects. With no
 * usable image it draws the moving bars anew for each call. Images and bars share one layout, the
 * luma plane followed directly by the two quarter-size colour planes.
 */
#include "platform/camera/CameraPictures.h"

#include "platform/ui/ImageCodec.h"

#include <libyuv/convert.h>
#include <libyuv/scale_argb.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>

namespace platform {

namespace {

struct Colour {
    std::uint8_t y, u, v;
};

// White, yellow, cyan, green, magenta, red, blue, black (BT.601 video range).
constexpr Colour kBars[] = {{235, 128, 128}, {210, 16, 146}, {170, 166, 16}, {145, 54, 34},
                            {106, 202, 222}, {81, 90, 240},  {41, 240, 110}, {16, 128, 128}};

// Digits 0-9 in a 5 x 7 grid, one row per byte, most significant of 5 bits leftmost.
constexpr std::uint8_t kDigits[10][7] = {
    {14, 17, 19, 21, 25, 17, 14}, {4, 12, 4, 4, 4, 4, 14},    {14, 17, 1, 2, 4, 8, 31},   {31, 2, 4, 2, 1, 17, 14},
    {2, 6, 10, 18, 31, 2, 2},     {31, 16, 30, 1, 1, 17, 14}, {6, 8, 16, 30, 17, 17, 14}, {31, 1, 2, 4, 8, 8, 8},
    {14, 17, 17, 14, 17, 17, 14}, {14, 17, 17, 15, 1, 2, 12}};

// Each grid dot becomes a square of 4 x 4 luma pixels, so a digit covers 20 x 28.
constexpr int kDigitScale = 4;

// A file that cannot be opened yields an empty vector, not an error; the constructor leaves it to
// the decoder to turn that down.
std::vector<std::uint8_t> readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Stretches to the size without keeping the image's shape, then converts. At 640 x 480 the luma
// takes 307200 bytes and each colour plane 76800, 460800 in all. Width and height must be even for
// the planes to meet exactly.
std::vector<std::uint8_t> toI420(const Bitmap& bitmap, int width, int height) {
    std::vector<std::uint8_t> scaled(static_cast<std::size_t>(width) * height * 4);
    libyuv::ARGBScale(bitmap.rgba.data(), bitmap.width * 4, bitmap.width, bitmap.height, scaled.data(), width * 4,
                      width, height, libyuv::kFilterBilinear);
    std::vector<std::uint8_t> out(static_cast<std::size_t>(width) * height * 3 / 2);
    std::uint8_t* y = out.data();
    std::uint8_t* u = y + width * height;
    std::uint8_t* v = u + width * height / 4;
    // RGBA bytes in memory are what libyuv calls ABGR.
    libyuv::ABGRToI420(scaled.data(), width * 4, y, width, u, width / 2, v, width / 2, width, height);
    return out;
}

}  // namespace

CameraPictures::CameraPictures(const std::filesystem::path& folder, int width, int height)
    : width_(width), height_(height) {
    // The error code makes a missing folder read as "not a directory" instead of throwing, which
    // leaves the pattern in use.
    std::error_code error;
    if (folder.empty() || !std::filesystem::is_directory(folder, error)) return;
    std::vector<std::filesystem::path> files;
    for (auto& entry : std::filesystem::directory_iterator(folder, error)) {
        if (entry.is_regular_file()) files.push_back(entry.path());
    }
    // Directory order is unspecified; sorting gives each frame number the same image on every run.
    std::sort(files.begin(), files.end());
    for (auto& file : files) {
        auto bitmap = ImageCodec::decode(readFile(file));
        if (bitmap && bitmap->width > 0 && bitmap->height > 0) images_.push_back(toI420(*bitmap, width, height));
    }
}

// Images repeat in a cycle: with three of them, frame 7 gives index 1. The frame number must not
// be negative, or the index would be out of range.
std::vector<std::uint8_t> CameraPictures::picture(std::int64_t frameNumber) const {
    if (images_.empty()) return pattern(width_, height_, frameNumber);
    return images_[static_cast<std::size_t>(frameNumber % static_cast<std::int64_t>(images_.size()))];
}

std::vector<std::uint8_t> CameraPictures::pattern(int width, int height, std::int64_t frameNumber) {
    std::vector<std::uint8_t> out(static_cast<std::size_t>(width) * height * 3 / 2);
    std::uint8_t* y = out.data();
    std::uint8_t* u = y + width * height;
    std::uint8_t* v = u + width * height / 4;
    // The bars move left by 4 pixels a frame. At width 640, frame 20 has a shift of 80, so column
    // 0 falls in bar 80 * 8 / 640 = 1, yellow; after 160 frames the pattern is back where it
    // began.
    int shift = static_cast<int>((frameNumber * 4) % width);
    auto bar = [&](int x) { return kBars[((x + shift) % width) * 8 / width]; };
    for (int row = 0; row < height; ++row) {
        for (int x = 0; x < width; ++x) y[row * width + x] = bar(x).y;
    }
    for (int row = 0; row < height / 2; ++row) {
        for (int x = 0; x < width / 2; ++x) {
            u[row * (width / 2) + x] = bar(2 * x).u;
            v[row * (width / 2) + x] = bar(2 * x).v;
        }
    }
    // The frame number, black on a white box at the top left.
    std::string digits = std::to_string(frameNumber);
    int cell = 6 * kDigitScale;
    // One dot of margin surrounds the text: for "12" the box is 2 * 24 + 8 = 56 wide, and 36 high
    // for 28 of glyph.
    int boxWidth = static_cast<int>(digits.size()) * cell + 2 * kDigitScale;
    int boxHeight = 9 * kDigitScale;
    int left = 8, top = 8;
    for (int row = top; row < std::min(height, top + boxHeight); ++row) {
        for (int x = left; x < std::min(width, left + boxWidth); ++x) {
            y[row * width + x] = 235;
            // Neutral colour is needed too, or the bars beneath would tint the white box.
            u[(row / 2) * (width / 2) + x / 2] = 128;
            v[(row / 2) * (width / 2) + x / 2] = 128;
        }
    }
    for (std::size_t d = 0; d < digits.size(); ++d) {
        const auto& glyph = kDigits[digits[d] - '0'];
        for (int gy = 0; gy < 7 * kDigitScale; ++gy) {
            for (int gx = 0; gx < 5 * kDigitScale; ++gx) {
                // Column 0 tests bit 4, the leftmost: a row of 14 (binary 01110) draws the three
                // middle dots.
                if (!((glyph[gy / kDigitScale] >> (4 - gx / kDigitScale)) & 1)) continue;
                int px = left + kDigitScale + static_cast<int>(d) * cell + gx;
                int py = top + kDigitScale + gy;
                if (px < width && py < height) y[py * width + px] = 16;
            }
        }
    }
    return out;
}

}  // namespace platform

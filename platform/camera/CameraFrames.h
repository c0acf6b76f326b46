#pragma once
// Frames as a machine's camera delivers them, made into three-plane I420
// pictures: packed YUYV (4:2:2), bi-planar NV12 and MJPEG (each frame a JPEG,
// read by libjpeg-turbo); and a picture fitted to another size (its middle
// cut to the new shape, then scaled).

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace platform {

enum class CameraPixelFormat { YUYV, NV12, MJPEG };

// I420 in one block: the luma plane, then the blue and the red difference
// planes at half width and height. Sizes are even.
struct I420Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> data;
};

// The frame of that format and size; bytesPerLine is the length of a luma
// (NV12) or packed (YUYV) row, 0 for the least (MJPEG ignores both, a JPEG
// knows its own). Nothing for a frame shorter than its size needs, a JPEG
// that cannot be read or one of another size, or an odd or empty size.
std::optional<I420Picture> convertToI420(CameraPixelFormat format, std::span<const std::uint8_t> frame, int width,
                                         int height, int bytesPerLine = 0);

// The picture at the new size (even, not empty): the largest middle part of
// the new shape, scaled.
I420Picture fitI420(const I420Picture& picture, int width, int height);

}  // namespace platform

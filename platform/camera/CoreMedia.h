#pragma once
// Times, pixel buffers and sample buffers as the camera hands them out.

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace platform {

struct CMTime {
    std::int64_t value = 0;
    std::int32_t timescale = 0;  // 0: invalid
    bool isValid() const { return timescale > 0; }
    double seconds() const { return isValid() ? static_cast<double>(value) / timescale : 0; }
    bool operator==(const CMTime&) const = default;
};

inline CMTime CMTimeMake(std::int64_t value, std::int32_t timescale) { return {value, timescale}; }

// Pixel format codes.
constexpr std::uint32_t kCVPixelFormatType_420YpCbCr8BiPlanarVideoRange = 875704438;  // '420v'

// A bi-planar 4:2:0 picture: plane 0 luma, plane 1 interleaved Cb and Cr at
// half width and height. Rows may be longer than the picture (padding).
class CVPixelBuffer {
public:
    CVPixelBuffer(int width, int height, int bytesPerRowY, int bytesPerRowCbCr);

    std::uint32_t pixelFormatType() const { return kCVPixelFormatType_420YpCbCr8BiPlanarVideoRange; }
    int widthOfPlane(int plane) const { return plane == 0 ? width_ : (width_ + 1) / 2; }
    int heightOfPlane(int plane) const { return plane == 0 ? height_ : (height_ + 1) / 2; }
    int bytesPerRowOfPlane(int plane) const { return plane == 0 ? strideY_ : strideCbCr_; }
    // Null unless the base address is locked.
    std::uint8_t* baseAddressOfPlane(int plane);

    // Fails (false) when the buffer was made unlockable (tests).
    bool lockBaseAddress();
    void unlockBaseAddress();
    bool isLocked() const { return locks_.load() > 0; }
    void setLockFails(bool fails) { lockFails_ = fails; }

private:
    int width_;
    int height_;
    int strideY_;
    int strideCbCr_;
    std::vector<std::uint8_t> y_;
    std::vector<std::uint8_t> cbcr_;
    std::atomic<int> locks_{0};
    bool lockFails_ = false;
};

struct CMSampleBuffer {
    std::shared_ptr<CVPixelBuffer> imageBuffer;
    CMTime presentationTime;
    std::int64_t frameNumber = 0;  // the camera's count, from 0
};

}  // namespace platform

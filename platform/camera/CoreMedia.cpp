/*
 * Keeps a count of locks on a two-plane picture, so nested locks each need their own unlock before
 * the plane addresses are withheld again.
 */
#include "platform/camera/CoreMedia.h"

namespace platform {

CVPixelBuffer::CVPixelBuffer(int width, int height, int bytesPerRowY, int bytesPerRowCbCr)
    : width_(width),
      height_(height),
      strideY_(bytesPerRowY),
      strideCbCr_(bytesPerRowCbCr),
      y_(static_cast<std::size_t>(bytesPerRowY) * static_cast<std::size_t>(height)),
      cbcr_(static_cast<std::size_t>(bytesPerRowCbCr) * static_cast<std::size_t>((height + 1) / 2)) {}

std::uint8_t* CVPixelBuffer::baseAddressOfPlane(int plane) {
    if (!isLocked()) return nullptr;
    return plane == 0 ? y_.data() : cbcr_.data();
}

bool CVPixelBuffer::lockBaseAddress() {
    if (lockFails_) return false;
    ++locks_;
    return true;
}

void CVPixelBuffer::unlockBaseAddress() {
    // An unlock without a lock leaves the count at zero, so a later lock still works.
    if (locks_.load() > 0) --locks_;
}

}  // namespace platform

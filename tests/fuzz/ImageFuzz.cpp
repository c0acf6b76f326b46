// Feeds arbitrary bytes to the image decoders, directly and through UIImage.
// A decoded picture must be within the size limit, hold all its pixels and
// have the size its header gives (the size an image reports); a small one
// must come back from JPEG encoding at the same size.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/ui/ImageCodec.h"
#include "platform/ui/UIImage.h"

namespace {

using platform::Bitmap;
using platform::ImageCodec;

// Larger pictures are not encoded again: that would be most of the run's time.
constexpr int kMaxEncodedPixels = 64 * 64;

void checkBitmap(const Bitmap& bitmap) {
    if (!ImageCodec::isWithinLimit(bitmap.width, bitmap.height) ||
        bitmap.rgba.size() != static_cast<std::size_t>(bitmap.width) * bitmap.height * 4) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::uint8_t> bytes(data, data + size);
    auto declared = ImageCodec::pixelSize(bytes);
    if (auto bitmap = ImageCodec::decode(bytes)) {
        checkBitmap(*bitmap);
        if (!declared || declared->width != bitmap->width || declared->height != bitmap->height) std::abort();
        if (bitmap->width * bitmap->height <= kMaxEncodedPixels) {
            auto again = ImageCodec::decode(ImageCodec::encodeJpeg(*bitmap, 0.5));
            if (!again || again->width != bitmap->width || again->height != bitmap->height) std::abort();
        }
    }
    if (auto image = platform::UIImage::imageWithData(std::move(bytes), 2)) {
        if (const auto& bitmap = image->bitmap()) {
            if (image->size().width * 2 != bitmap->width || image->size().height * 2 != bitmap->height) std::abort();
        }
        if (auto grey = image->grayImage()) checkBitmap(*grey->bitmap());
    }
    return 0;
}

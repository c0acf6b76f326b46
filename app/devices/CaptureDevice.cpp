/*
 * Plays a camera from picture files: a picture is decoded, turned to grey and passed to the
 * handler that start stored. Frames flow only between start and stop, and only when deliverPicture
 * or deliverFrame is called.
 */
#include "app/devices/CaptureDevice.h"

#include "platform/foundation/Paths.h"
#include "platform/foundation/Settings.h"
#include "platform/ui/PictureFolderList.h"

#include <fstream>
#include <iterator>

namespace devices {

namespace {

// Built at first use, so it is ready whenever it is called; while it is empty, make falls back to
// the folder device.
PictureCaptureDevice::Maker& makerSlot() {
    static PictureCaptureDevice::Maker maker;
    return maker;
}

}  // namespace

GreyFrame greyFrameOf(const platform::Bitmap& bitmap) {
    GreyFrame frame{bitmap.width, bitmap.height, {}};
    frame.pixels.resize(static_cast<std::size_t>(bitmap.width) * static_cast<std::size_t>(bitmap.height));
    for (std::size_t i = 0; i < frame.pixels.size(); ++i) {
        const std::uint8_t* pixel = &bitmap.rgba[i * 4];
        // The weights add up to 256, so the shift by 8 keeps the range: white stays 255 and pure
        // red becomes 76. Alpha is ignored.
        frame.pixels[i] = static_cast<std::uint8_t>((pixel[0] * 77 + pixel[1] * 150 + pixel[2] * 29) >> 8);
    }
    return frame;
}

void PictureCaptureDevice::setMaker(Maker maker) { makerSlot() = std::move(maker); }

void PictureCaptureDevice::resetMaker() { makerSlot() = nullptr; }

std::shared_ptr<CaptureDevice> PictureCaptureDevice::make() {
    if (makerSlot()) return makerSlot()();
    const std::string folder = platform::Settings::shared().string("SCAN_PICTURES_FOLDER", "");
    return std::make_shared<PictureCaptureDevice>(folder.empty() ? platform::Paths::resourceDirectory() / "scan-samples"
                                                                 : std::filesystem::path(folder));
}

PictureCaptureDevice::PictureCaptureDevice(std::filesystem::path folder) : folder_(std::move(folder)) {}

std::vector<std::filesystem::path> PictureCaptureDevice::pictures() const {
    return platform::PictureFolderList::picturesIn(folder_);
}

bool PictureCaptureDevice::deliverPicture(const std::filesystem::path& picture) {
    std::ifstream in(picture, std::ios::binary);
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
    auto bitmap = platform::ImageCodec::decode(bytes);
    // False if the file does not decode or no handler is set.
    return bitmap && deliverFrame(greyFrameOf(*bitmap));
}

bool PictureCaptureDevice::deliverFrame(const GreyFrame& frame) {
    if (!handler_) return false;
    // The copy keeps the handler alive while it runs, even if it calls stop, which clears
    // handler_.
    auto handler = handler_;
    handler(frame);
    return true;
}

bool PictureCaptureDevice::start(FrameHandler handler) {
    // A refused start leaves any earlier handler in place.
    if (!authorized_) return false;
    handler_ = std::move(handler);
    return true;
}

void PictureCaptureDevice::stop() { handler_ = nullptr; }

bool PictureCaptureDevice::setZoom(double factor) {
    if (!lockable_) return false;
    zoom_ = factor;
    return true;
}

}  // namespace devices

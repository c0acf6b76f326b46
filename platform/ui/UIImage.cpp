/*
 * Finds, reads and describes pictures while putting off the decoding of their pixels. A bundle
 * lookup builds candidate file names and passes the bytes it reads to imageWithData, which records
 * the pixel size, scale and EXIF orientation. bitmap() decodes those bytes when pixels are first
 * needed and keeps the result; images made from pixels skip that step. A failed lookup leaves its
 * name in a per-thread slot, which takeMissingName empties, so that the view handed the null
 * result can pick it up.
 */
#include "platform/ui/UIImage.h"

#include "platform/foundation/Paths.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <utility>

namespace platform {

namespace {

std::optional<std::vector<std::uint8_t>> readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The orientation of the EXIF tag in a JPEG's APP1 segment; up when there is none.
UIImageOrientation jpegOrientation(const std::vector<std::uint8_t>& bytes) {
    if (bytes.size() < 4 || bytes[0] != 0xFF || bytes[1] != 0xD8) return UIImageOrientation::Up;
    std::size_t at = 2;
    while (at + 4 <= bytes.size() && bytes[at] == 0xFF) {
        const std::uint8_t marker = bytes[at + 1];
        // The length is big-endian and counts its own two bytes but not the marker: 00 10 means
        // 16, so 14 bytes of content, and the next marker is 18 bytes after this one.
        const std::size_t length = (std::size_t{bytes[at + 2]} << 8) | bytes[at + 3];
        if (marker == 0xDA || length < 2 || at + 2 + length > bytes.size()) break;  // the picture data starts
        const std::uint8_t* segment = bytes.data() + at + 4;
        const std::size_t size = length - 2;
        // Six bytes of "Exif" header and the eight-byte TIFF header make 14, so the reads of the
        // byte order and directory offset below stay inside the segment.
        if (marker == 0xE1 && size >= 14 && std::equal(segment, segment + 6, "Exif\0\0")) {
            const std::uint8_t* tiff = segment + 6;
            const std::size_t tiffSize = size - 6;
            const bool little = tiff[0] == 'I' && tiff[1] == 'I';
            if (!little && !(tiff[0] == 'M' && tiff[1] == 'M')) return UIImageOrientation::Up;
            // Joins count bytes in the file's own byte order: 12 01 in an "II" file and 01 12 in
            // an "MM" file both give 0x0112. It checks no bounds, so callers must do that first.
            auto read = [&](std::size_t offset, int count) {
                std::uint32_t value = 0;
                for (int i = 0; i < count; ++i) {
                    const std::uint32_t byte = tiff[offset + static_cast<std::size_t>(little ? count - 1 - i : i)];
                    value = (value << 8) | byte;
                }
                return value;
            };
            const std::size_t directory = read(4, 4);
            if (directory + 2 > tiffSize) return UIImageOrientation::Up;
            const std::size_t entries = read(directory, 2);
            // An entry takes 12 bytes after the two-byte count. The whole entry must fit, which
            // also covers the value read at its offset 8, even if the count claims more entries
            // than there are.
            for (std::size_t i = 0; i < entries && directory + 2 + (i + 1) * 12 <= tiffSize; ++i) {
                const std::size_t entry = directory + 2 + i * 12;
                if (read(entry, 2) != 0x0112) continue;
                static constexpr UIImageOrientation kByTag[] = {UIImageOrientation::Up,
                                                                UIImageOrientation::UpMirrored,
                                                                UIImageOrientation::Down,
                                                                UIImageOrientation::DownMirrored,
                                                                UIImageOrientation::LeftMirrored,
                                                                UIImageOrientation::Right,
                                                                UIImageOrientation::RightMirrored,
                                                                UIImageOrientation::Left};
                // A two-byte value sits at the start of the four-byte value field in either byte
                // order, so two bytes are read here, not four. Tag 6 picks index 5, Right.
                const std::uint32_t tag = read(entry + 8, 2);
                return tag >= 1 && tag <= 8 ? kByTag[tag - 1] : UIImageOrientation::Up;
            }
            return UIImageOrientation::Up;
        }
        at += 2 + length;
    }
    return UIImageOrientation::Up;
}

bool isSideways(UIImageOrientation orientation) {
    return orientation == UIImageOrientation::Left || orientation == UIImageOrientation::Right ||
           orientation == UIImageOrientation::LeftMirrored || orientation == UIImageOrientation::RightMirrored;
}

thread_local std::string lastMissingName;

}  // namespace

std::string UIImage::takeMissingName() { return std::exchange(lastMissingName, std::string()); }

std::shared_ptr<UIImage> UIImage::imageNamed(const std::string& name) {
    lastMissingName.clear();
    // These names are refused before a path is built. The slot has just been cleared, so they are
    // not reported as missing either.
    if (name.empty() || name.find('/') != std::string::npos || name.find("..") != std::string::npos) return nullptr;
    auto folder = Paths::resourceDirectory() / "images";
    // A name without its extension is looked for as a PNG, its @2x PNG and a
    // JPEG; one with its extension ("arrow_down.png") as that file or its
    // @2x form, as on the phone; one that names its @2x file
    // ("buddy_header_arrow_down@2x.png") as that file alone.
    std::string base = name;
    std::vector<std::pair<std::string, double>> candidates{{".png", 1}, {"@2x.png", 2}, {".jpg", 1}};
    // Must be tested before ".png", which such a name also ends with; otherwise the file would be
    // loaded at scale 1 and shown at twice its size.
    if (name.ends_with("@2x.png")) {
        candidates = {{"", 2}};
    } else if (name.ends_with(".png") || name.ends_with(".jpg")) {
        const std::string extension = name.substr(name.size() - 4);
        base = name.substr(0, name.size() - 4);
        candidates = {{extension, 1}, {"@2x" + extension, 2}};
    }
    for (auto& [suffix, scale] : candidates) {
        if (auto bytes = readFile(folder / (base + suffix))) {
            // A file that exists but holds no usable picture does not end the search; the next
            // candidate is tried.
            if (auto image = imageWithData(std::move(*bytes), scale)) {
                image->name_ = name;
                return image;
            }
        }
    }
    lastMissingName = name;
    return nullptr;
}

std::shared_ptr<UIImage> UIImage::imageWithData(std::vector<std::uint8_t> bytes, double scale) {
    // Only the dimensions are needed here, and they are taken before the bytes are moved away. An
    // oversized picture is turned down before bitmap() could decode it.
    auto size = ImageCodec::pixelSize(bytes);
    if (!size || !ImageCodec::isWithinLimit(size->width, size->height)) return nullptr;
    auto image = std::make_shared<UIImage>();
    image->bytes_ = std::move(bytes);
    image->pixelWidth_ = size->width;
    image->pixelHeight_ = size->height;
    image->scale_ = scale > 0 ? scale : 1;
    image->orientation_ = jpegOrientation(image->bytes_);
    return image;
}

std::shared_ptr<UIImage> UIImage::imageWithBitmap(Bitmap bitmap, double scale, UIImageOrientation orientation) {
    auto image = std::make_shared<UIImage>();
    image->pixelWidth_ = bitmap.width;
    image->pixelHeight_ = bitmap.height;
    image->scale_ = scale > 0 ? scale : 1;
    image->orientation_ = orientation;
    image->bitmap_ = std::move(bitmap);
    // Without this, bitmap() would try to decode the empty bytes_ and overwrite the pixels just
    // stored.
    image->decoded_ = true;
    return image;
}

std::shared_ptr<UIImage> UIImage::imageWithColor(const UIColor& color, CGSize size) {
    Bitmap bitmap;
    // Rounds to whole pixels but keeps at least one each way, so a zero or negative size still
    // gives a 1 by 1 picture.
    bitmap.width = std::max(1, static_cast<int>(std::lround(size.width)));
    bitmap.height = std::max(1, static_cast<int>(std::lround(size.height)));
    // Out-of-range components are clamped before scaling: 0.5 becomes 128, and 1.2 becomes 255.
    auto byte = [](double v) { return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255)); };
    const std::uint8_t pixel[4] = {byte(color.red()), byte(color.green()), byte(color.blue()), byte(color.alpha())};
    for (int i = 0; i < bitmap.width * bitmap.height; ++i) bitmap.rgba.insert(bitmap.rgba.end(), pixel, pixel + 4);
    return imageWithBitmap(std::move(bitmap));
}

CGSize UIImage::size() const {
    const CGSize stored{pixelWidth_ / scale_, pixelHeight_ / scale_};
    // A file of 200 by 100 pixels at scale 2 is 100 by 50 points as stored, and 50 by 100 when its
    // orientation is Right.
    return isSideways(orientation_) ? CGSize{stored.height, stored.width} : stored;
}

const std::optional<Bitmap>& UIImage::bitmap() const {
    if (!decoded_) {
        // Set before decoding, so a failure is remembered too and later calls return the empty
        // result without trying again.
        decoded_ = true;
        bitmap_ = ImageCodec::decode(bytes_);
    }
    return bitmap_;
}

std::shared_ptr<UIImage> UIImage::grayImage() const {
    auto& source = bitmap();
    if (!source) return nullptr;
    Bitmap grey = *source;
    for (std::size_t i = 0; i + 3 < grey.rgba.size(); i += 4) {
        // Pure red (255, 0, 0) gives 76.245, so 76 in all three channels; the fourth byte, alpha,
        // is left alone.
        auto luma = static_cast<std::uint8_t>(
            std::lround(0.299 * grey.rgba[i] + 0.587 * grey.rgba[i + 1] + 0.114 * grey.rgba[i + 2]));
        grey.rgba[i] = grey.rgba[i + 1] = grey.rgba[i + 2] = luma;
    }
    // The pixels were not turned, so the copy needs the same orientation and scale to show at the
    // same size and the same way up.
    auto image = imageWithBitmap(std::move(grey), scale_, orientation_);
    image->name_ = name_;
    return image;
}

std::vector<std::uint8_t> UIImageJPEGRepresentation(const UIImage& image, double quality) {
    auto& bitmap = image.bitmap();
    return bitmap ? ImageCodec::encodeJpeg(*bitmap, quality) : std::vector<std::uint8_t>{};
}

}  // namespace platform

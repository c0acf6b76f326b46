#include "platform/ui/UIImage.h"

#include "platform/foundation/Paths.h"

#include <cmath>
#include <fstream>
#include <iterator>

namespace platform {

namespace {

std::optional<std::vector<std::uint8_t>> readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

std::shared_ptr<UIImage> UIImage::imageNamed(const std::string& name) {
    if (name.empty() || name.find('/') != std::string::npos || name.find("..") != std::string::npos) return nullptr;
    auto folder = Paths::resourceDirectory() / "images";
    const std::pair<const char*, double> candidates[] = {{".png", 1}, {"@2x.png", 2}, {".jpg", 1}};
    for (auto& [suffix, scale] : candidates) {
        if (auto bytes = readFile(folder / (name + suffix))) {
            if (auto image = imageWithData(std::move(*bytes), scale)) {
                image->name_ = name;
                return image;
            }
        }
    }
    return nullptr;
}

std::shared_ptr<UIImage> UIImage::imageWithData(std::vector<std::uint8_t> bytes, double scale) {
    auto size = ImageCodec::pixelSize(bytes);
    if (!size || !ImageCodec::isWithinLimit(size->width, size->height)) return nullptr;
    auto image = std::make_shared<UIImage>();
    image->bytes_ = std::move(bytes);
    image->pixelWidth_ = size->width;
    image->pixelHeight_ = size->height;
    image->scale_ = scale > 0 ? scale : 1;
    return image;
}

std::shared_ptr<UIImage> UIImage::imageWithBitmap(Bitmap bitmap, double scale) {
    auto image = std::make_shared<UIImage>();
    image->pixelWidth_ = bitmap.width;
    image->pixelHeight_ = bitmap.height;
    image->scale_ = scale > 0 ? scale : 1;
    image->bitmap_ = std::move(bitmap);
    image->decoded_ = true;
    return image;
}

std::shared_ptr<UIImage> UIImage::imageWithColor(const UIColor& color, CGSize size) {
    Bitmap bitmap;
    bitmap.width = std::max(1, static_cast<int>(std::lround(size.width)));
    bitmap.height = std::max(1, static_cast<int>(std::lround(size.height)));
    auto byte = [](double v) { return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255)); };
    const std::uint8_t pixel[4] = {byte(color.red()), byte(color.green()), byte(color.blue()), byte(color.alpha())};
    for (int i = 0; i < bitmap.width * bitmap.height; ++i) bitmap.rgba.insert(bitmap.rgba.end(), pixel, pixel + 4);
    return imageWithBitmap(std::move(bitmap));
}

CGSize UIImage::size() const { return {pixelWidth_ / scale_, pixelHeight_ / scale_}; }

const std::optional<Bitmap>& UIImage::bitmap() const {
    if (!decoded_) {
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
        auto luma = static_cast<std::uint8_t>(
            std::lround(0.299 * grey.rgba[i] + 0.587 * grey.rgba[i + 1] + 0.114 * grey.rgba[i + 2]));
        grey.rgba[i] = grey.rgba[i + 1] = grey.rgba[i + 2] = luma;
    }
    auto image = imageWithBitmap(std::move(grey), scale_);
    image->name_ = name_;
    return image;
}

std::vector<std::uint8_t> UIImageJPEGRepresentation(const UIImage& image, double quality) {
    auto& bitmap = image.bitmap();
    return bitmap ? ImageCodec::encodeJpeg(*bitmap, quality) : std::vector<std::uint8_t>{};
}

}  // namespace platform

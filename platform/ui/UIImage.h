#pragma once
// An image: from the bundle by name, from file bytes, or made of one colour.
// Its size is in points (pixels divided by the scale of an @2x file).

#include "platform/ui/Geometry.h"
#include "platform/ui/ImageCodec.h"
#include "platform/ui/UIColor.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// How the stored pixels are turned to show the picture upright (a camera's
// JPEG says so in its EXIF orientation tag).
enum class UIImageOrientation { Up, Down, Left, Right, UpMirrored, DownMirrored, LeftMirrored, RightMirrored };

class UIImage {
public:
    // Looks in the bundle's images folder for <name>.png, <name>@2x.png and
    // <name>.jpg, in that order; empty when none is there or readable.
    static std::shared_ptr<UIImage> imageNamed(const std::string& name);
    // The name of the last bundle picture asked for on this thread and not
    // found, and no more: views take it when they are handed no picture, so
    // that the screen can show what is missing where the picture would be.
    // Any later lookup, found or not, replaces it.
    static std::string takeMissingName();
    // PNG or JPEG bytes; empty when they are neither, or when the picture
    // they declare is past ImageCodec's limit. A JPEG's orientation comes
    // from its EXIF tag (up when it has none).
    static std::shared_ptr<UIImage> imageWithData(std::vector<std::uint8_t> bytes, double scale = 1);
    static std::shared_ptr<UIImage> imageWithColor(const UIColor& color, CGSize size = {1, 1});
    static std::shared_ptr<UIImage> imageWithBitmap(Bitmap bitmap, double scale = 1,
                                                    UIImageOrientation orientation = UIImageOrientation::Up);

    // As shown: the pixel size turned by the orientation, in points.
    CGSize size() const;
    UIImageOrientation imageOrientation() const { return orientation_; }
    double scale() const { return scale_; }
    // The bundle name, or empty for images made otherwise.
    const std::string& name() const { return name_; }
    // The stored pixels, not turned by the orientation. Decoded on first use;
    // empty when the bytes could not be read.
    const std::optional<Bitmap>& bitmap() const;
    // A copy in shades of grey (luma of each pixel, alpha kept).
    std::shared_ptr<UIImage> grayImage() const;

private:
    std::string name_;
    std::vector<std::uint8_t> bytes_;
    int pixelWidth_ = 0;
    int pixelHeight_ = 0;
    double scale_ = 1;
    UIImageOrientation orientation_ = UIImageOrientation::Up;
    mutable std::optional<Bitmap> bitmap_;
    mutable bool decoded_ = false;
};

// The JPEG bytes of the image at a quality from 0 to 1; empty when it has no pixels.
std::vector<std::uint8_t> UIImageJPEGRepresentation(const UIImage& image, double quality);

}  // namespace platform

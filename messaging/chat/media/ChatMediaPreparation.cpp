/*
 * Turns chosen pictures into files in the caches directory, ready to be sent. A still picture is
 * turned upright, scaled to a fixed height, encoded as JPEG and written; a GIF is copied byte for
 * byte, which keeps its animation. Both take a time-based name that is free at that moment and
 * write through the same helper. Failure comes back as an empty optional, so a returned path
 * stands for a file that was written.
 */
#include "messaging/chat/media/ChatMediaPreparation.h"

#include "messaging/CommonTools.h"
#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NSDateFormatter.h"
#include "platform/foundation/Paths.h"

#include <system_error>

using namespace platform;

namespace chatmedia {

namespace {

// Pictures are sent 960 points high, as JPEG of this quality.
constexpr double kPictureHeight = 960;
constexpr double kPictureQuality = 0.5;
// Media files hold the user's own pictures and clips.
constexpr mode_t kMediaFileMode = 0600;

// Where the upright picture's pixel (x, y) is in the stored pixels of a
// picture stored w x h and shown in the orientation.
struct Source {
    int x;
    int y;
};
// For the four sideways cases x runs over the stored height and y over the stored width. Example:
// stored 4 x 3 and shown Right, the upright picture is 3 x 4; its pixel (0, 0) comes from (0, 2)
// and its pixel (2, 0) from (0, 0).
Source storedPixel(UIImageOrientation orientation, int x, int y, int w, int h) {
    switch (orientation) {
    case UIImageOrientation::Up: return {x, y};
    case UIImageOrientation::UpMirrored: return {w - 1 - x, y};
    case UIImageOrientation::Down: return {w - 1 - x, h - 1 - y};
    case UIImageOrientation::DownMirrored: return {x, h - 1 - y};
    case UIImageOrientation::Left: return {w - 1 - y, x};
    case UIImageOrientation::LeftMirrored: return {y, x};
    case UIImageOrientation::Right: return {y, h - 1 - x};
    case UIImageOrientation::RightMirrored: return {w - 1 - y, h - 1 - x};
    }
    return {x, y};
}

bool writeMediaFile(const std::filesystem::path& path, const std::string& bytes) {
    if (writeFileAtomically(path, bytes, kMediaFileMode)) return true;
    Log::error("media: cannot write " + path.string());
    return false;
}

}  // namespace

// Creates no file, so a name is taken only once something is written there; write the file before
// asking for the next name.
std::filesystem::path newCachesFile(const std::string& extension) {
    const auto directory = Paths::cachesDirectory();
    const NSDateFormatter format("yyyyMMddHHmmssSSS");
    // A video's thumbnail takes the video's name with ".jpg", so a name is
    // free only when no media file of any kind has it.
    auto isFree = [&](const std::string& stem) {
        // With an error code, exists does not throw; a failed check returns false and counts as
        // free.
        std::error_code error;
        for (const char* kind : {".jpg", ".gif", ".mp4"})
            if (std::filesystem::exists(directory / (stem + kind), error)) return false;
        return true;
    };
    NSDate time = NSDate::date();
    std::string stem = format.stringFromDate(time);
    // Steps by one millisecond, the last digit of the name: a stem ending in 123 that is taken
    // leads to 124.
    while (!isFree(stem)) {
        time = time.dateByAddingTimeInterval(0.001);
        stem = format.stringFromDate(time);
    }
    return directory / (stem + "." + extension);
}

std::shared_ptr<UIImage> fixOrientation(const std::shared_ptr<UIImage>& picture) {
    // Null and already upright pictures come back as the same pointer, without a copy.
    if (!picture || picture->imageOrientation() == UIImageOrientation::Up) return picture;
    const auto& stored = picture->bitmap();
    if (!stored) return nullptr;
    const bool sideways = picture->imageOrientation() == UIImageOrientation::Left ||
                          picture->imageOrientation() == UIImageOrientation::Right ||
                          picture->imageOrientation() == UIImageOrientation::LeftMirrored ||
                          picture->imageOrientation() == UIImageOrientation::RightMirrored;
    Bitmap upright;
    // A quarter turn swaps the sides; the pixel count stays the same, so the buffer below keeps
    // the stored size.
    upright.width = sideways ? stored->height : stored->width;
    upright.height = sideways ? stored->width : stored->height;
    upright.rgba.resize(stored->rgba.size());
    for (int y = 0; y < upright.height; ++y) {
        for (int x = 0; x < upright.width; ++x) {
            const Source from = storedPixel(picture->imageOrientation(), x, y, stored->width, stored->height);
            // Four bytes per pixel, row by row: (3, 2) in a picture 100 wide starts at (2 * 100 +
            // 3) * 4 = 812. The cast comes before the multiplication so that it is done in size_t,
            // not int.
            const auto source = (static_cast<std::size_t>(from.y) * stored->width + from.x) * 4;
            const auto target = (static_cast<std::size_t>(y) * upright.width + x) * 4;
            std::copy_n(stored->rgba.begin() + static_cast<std::ptrdiff_t>(source), 4,
                        upright.rgba.begin() + static_cast<std::ptrdiff_t>(target));
        }
    }
    return UIImage::imageWithBitmap(std::move(upright), picture->scale());
}

std::optional<std::filesystem::path> saveToDocument(const std::shared_ptr<UIImage>& picture) {
    // Done first so that the height used for scaling is the height as seen. The height test below
    // also guards the division.
    const auto upright = fixOrientation(picture);
    if (!upright || !upright->bitmap() || upright->size().height <= 0) return std::nullopt;
    const CGSize size = upright->size();
    // Keeps the proportions at a height of 960: 3000 x 4000 asks for 720 x 960, and a lower
    // picture of 400 x 480 asks for 800 x 960.
    const auto scaled =
        CommonTools::compressImage(*upright, CGSize{kPictureHeight / size.height * size.width, kPictureHeight});
    if (!scaled) return std::nullopt;
    const auto jpeg = UIImageJPEGRepresentation(*scaled, kPictureQuality);
    if (jpeg.empty()) return std::nullopt;
    // The name is chosen after encoding has succeeded, just before the write, which keeps the time
    // between the free-name check and the file short.
    const auto path = newCachesFile("jpg");
    if (!writeMediaFile(path, std::string(jpeg.begin(), jpeg.end()))) return std::nullopt;
    return path;
}

std::optional<std::filesystem::path> saveGifToDocument(const std::filesystem::path& assetPath) {
    const auto bytes = readWholeFile(assetPath);
    if (!bytes) {
        Log::error("media: cannot read the picture " + assetPath.string());
        return std::nullopt;
    }
    const auto path = newCachesFile("gif");
    // The bytes are not encoded again: a JPEG holds a single still picture.
    if (!writeMediaFile(path, *bytes)) return std::nullopt;
    return path;
}

}  // namespace chatmedia

#pragma once
// The Cairo surfaces of the pictures on screen, made from each picture's
// pixels once and kept while the picture lives, so that a screen painted
// again does not convert its pictures again. The surfaces are bounded: past
// kBudget bytes, those of the pictures drawn longest ago go (a picture drawn
// again is converted again); what the last paint drew always stays.

#include <cairo.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>

namespace platform {
class UIImage;
}

namespace platform::render {

class ImageSurfaces {
public:
    static constexpr std::size_t kBudget = 8 << 20;

    ImageSurfaces() = default;
    ImageSurfaces(const ImageSurfaces&) = delete;
    ImageSurfaces& operator=(const ImageSurfaces&) = delete;
    ~ImageSurfaces();

    // The picture's stored pixels as a surface (not turned by its
    // orientation); null when it has no pixels.
    cairo_surface_t* surfaceFor(const std::shared_ptr<UIImage>& image);
    // After a paint: lets go of the surfaces of pictures that are gone, and
    // past the budget of those the paint did not draw, the oldest first.
    void dropUnused();
    std::size_t size() const { return entries_.size(); }
    std::size_t bytes() const { return bytes_; }

private:
    struct Entry {
        std::weak_ptr<UIImage> image;
        cairo_surface_t* surface = nullptr;
        std::size_t bytes = 0;
        std::uint64_t drawnInPaint = 0;
    };
    void drop(std::unordered_map<const UIImage*, Entry>::iterator entry);

    std::unordered_map<const UIImage*, Entry> entries_;
    std::size_t bytes_ = 0;
    std::uint64_t paint_ = 0;
};

}  // namespace platform::render

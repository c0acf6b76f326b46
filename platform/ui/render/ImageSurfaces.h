#pragma once
// The Cairo surfaces of the pictures on screen, made from each picture's
// pixels once and kept while the picture lives, so that a screen painted
// again does not convert its pictures again.

#include <cairo.h>

#include <memory>
#include <unordered_map>

namespace platform {
class UIImage;
}

namespace platform::render {

class ImageSurfaces {
public:
    ImageSurfaces() = default;
    ImageSurfaces(const ImageSurfaces&) = delete;
    ImageSurfaces& operator=(const ImageSurfaces&) = delete;
    ~ImageSurfaces();

    // The picture's stored pixels as a surface (not turned by its
    // orientation); null when it has no pixels.
    cairo_surface_t* surfaceFor(const std::shared_ptr<UIImage>& image);
    // Lets go of the surfaces of pictures that are gone.
    void dropUnused();
    std::size_t size() const { return entries_.size(); }

private:
    struct Entry {
        std::weak_ptr<UIImage> image;
        cairo_surface_t* surface = nullptr;
    };
    std::unordered_map<const UIImage*, Entry> entries_;
};

}  // namespace platform::render

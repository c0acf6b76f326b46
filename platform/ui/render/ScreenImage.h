#pragma once
// A window's screen as pixels: the phone's points times a scale (2 by
// default). update() paints only when what the window shows changed since
// the last paint (the digest of the painting differs) or something on it
// moves with time; a screen left alone costs one walk over its views.

#include "platform/ui/ImageCodec.h"
#include "platform/ui/render/ImageSurfaces.h"
#include "platform/ui/UIWindow.h"

#include <cairo.h>

#include <cstdint>
#include <filesystem>
#include <string>

namespace platform::render {

class ScreenImage {
public:
    explicit ScreenImage(double scale = 2);
    ~ScreenImage();
    ScreenImage(const ScreenImage&) = delete;
    ScreenImage& operator=(const ScreenImage&) = delete;

    double scale() const { return scale_; }
    // Paints the window when what it shows changed; whether it painted.
    bool update(UIWindow& window);
    // Paints the window now.
    void paint(UIWindow& window);
    // Something on the last painted screen moves with time.
    bool isAnimating() const { return animating_; }

    int pixelWidth() const;
    int pixelHeight() const;
    // The pixels (Cairo's premultiplied ARGB words), null before the first paint.
    cairo_surface_t* surface() const { return surface_; }
    // Straight RGBA, rows top down.
    Bitmap bitmap() const;
    // Throws std::runtime_error with the reason when the file cannot be written.
    void writePng(const std::filesystem::path& path) const;

    // The window's screen in a PNG file, at the scale.
    static void snapshot(UIWindow& window, const std::filesystem::path& path, double scale);

private:
    std::uint64_t digestOf(UIWindow& window);

    double scale_;
    cairo_surface_t* surface_ = nullptr;
    ImageSurfaces pictures_;
    std::uint64_t digest_ = 0;
    bool animating_ = false;
};

}  // namespace platform::render

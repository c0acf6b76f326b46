/*
 * Turns a window into pixels in a Cairo surface that is reused while its pixel size stays the
 * same. update() first runs the painters on a DigestCanvas and calls paint() only when the digest
 * or size differs, or when no surface exists yet. paint() runs the same painters on a CairoCanvas,
 * with pictures_ carrying converted pictures from one paint to the next. bitmap() and writePng()
 * read whatever was painted last.
 */
#include "platform/ui/render/ScreenImage.h"

#include "platform/foundation/MainLoop.h"
#include "platform/ui/render/CairoCanvas.h"
#include "platform/ui/render/DigestCanvas.h"
#include "platform/ui/render/ScreenPainter.h"

#include <cmath>
#include <stdexcept>

// For the leak checker of sanitized builds: the font library keeps its font
// lists, and the display libraries their connections' state, for the life
// of the process.
extern "C" const char* __lsan_default_suppressions() {
    // The leak checker finds this function by its name, hence the C linkage; a leak whose stack
    // passes through one of these libraries is not reported.
    return "leak:libfontconfig.so\nleak:libSDL2\nleak:libX11.so\nleak:libdbus-1.so\n";
}

namespace platform::render {

// A scale of zero or below falls back to 2.
ScreenImage::ScreenImage(double scale) : scale_(scale > 0 ? scale : 2) {}

ScreenImage::~ScreenImage() {
    if (surface_) cairo_surface_destroy(surface_);
}

int ScreenImage::pixelWidth() const { return surface_ ? cairo_image_surface_get_width(surface_) : 0; }
int ScreenImage::pixelHeight() const { return surface_ ? cairo_image_surface_get_height(surface_) : 0; }

std::uint64_t ScreenImage::digestOf(UIWindow& window) {
    DigestCanvas digest;
    PaintContext context{digest, MainLoop::shared().now()};
    ScreenPainter::paint(window, context);
    // Set on this walk as well, so isAnimating() is current even when update() paints nothing.
    animating_ = context.animating;
    return digest.digest();
}

bool ScreenImage::update(UIWindow& window) {
    window.layoutIfNeeded();
    const std::uint64_t digest = digestOf(window);
    const int width = static_cast<int>(std::lround(window.bounds().width() * scale_));
    const int height = static_cast<int>(std::lround(window.bounds().height() * scale_));
    if (surface_ && digest == digest_ && width == pixelWidth() && height == pixelHeight()) return false;
    paint(window);
    digest_ = digest;
    return true;
}

void ScreenImage::paint(UIWindow& window) {
    window.layoutIfNeeded();
    // At least one pixel each way, so an empty window still gets a surface that can be drawn on.
    const int width = std::max(1, static_cast<int>(std::lround(window.bounds().width() * scale_)));
    const int height = std::max(1, static_cast<int>(std::lround(window.bounds().height() * scale_)));
    if (!surface_ || width != pixelWidth() || height != pixelHeight()) {
        if (surface_) cairo_surface_destroy(surface_);
        surface_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    }
    cairo_t* cr = cairo_create(surface_);
    // Painters work in points: at scale 2 a 375-point width fills 750 pixels. A reused surface is
    // not cleared here, because ScreenPainter::paint() starts by filling the window's bounds with
    // opaque black.
    cairo_scale(cr, scale_, scale_);
    {
        // The inner scope ends the canvas before the Cairo context it draws with is destroyed.
        CairoCanvas canvas(cr, pictures_);
        PaintContext context{canvas, MainLoop::shared().now()};
        ScreenPainter::paint(window, context);
        animating_ = context.animating;
    }
    cairo_destroy(cr);
    cairo_surface_flush(surface_);
    // Must follow the painting, whose stamps tell which surfaces have to stay.
    pictures_.dropUnused();
}

Bitmap ScreenImage::bitmap() const {
    Bitmap bitmap;
    if (!surface_) return bitmap;
    bitmap.width = pixelWidth();
    bitmap.height = pixelHeight();
    bitmap.rgba.resize(static_cast<std::size_t>(bitmap.width) * static_cast<std::size_t>(bitmap.height) * 4);
    const unsigned char* data = cairo_image_surface_get_data(surface_);
    const int stride = cairo_image_surface_get_stride(surface_);
    std::uint8_t* out = bitmap.rgba.data();
    for (int y = 0; y < bitmap.height; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
        for (int x = 0; x < bitmap.width; ++x, out += 4) {
            const std::uint32_t pixel = row[x];
            const std::uint32_t a = pixel >> 24;
            // Undoes the premultiplication, with a / 2 for rounding: 51 at alpha 128 gives 13069 /
            // 128 = 102. Alpha 0 holds no colour to recover and would divide by zero.
            auto straight = [a](std::uint32_t c) { return a == 0 ? 0 : static_cast<std::uint8_t>((c * 255 + a / 2) / a); };
            out[0] = straight((pixel >> 16) & 0xff);
            out[1] = straight((pixel >> 8) & 0xff);
            out[2] = straight(pixel & 0xff);
            out[3] = static_cast<std::uint8_t>(a);
        }
    }
    return bitmap;
}

void ScreenImage::writePng(const std::filesystem::path& path) const {
    if (!surface_) throw std::runtime_error("nothing painted yet");
    const cairo_status_t status = cairo_surface_write_to_png(surface_, path.c_str());
    if (status != CAIRO_STATUS_SUCCESS) {
        throw std::runtime_error("cannot write " + path.string() + ": " + cairo_status_to_string(status));
    }
}

void ScreenImage::snapshot(UIWindow& window, const std::filesystem::path& path, double scale) {
    ScreenImage image(scale);
    image.paint(window);
    image.writePng(path);
}

}  // namespace platform::render

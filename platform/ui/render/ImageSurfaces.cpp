/*
 * Keeps converted pictures in a map keyed by the picture's address, with a weak pointer in the
 * entry to tell whether the address still belongs to the same picture. surfaceFor() converts on a
 * miss and stamps the entry with the current paint number. dropUnused() belongs after the
 * painting: it evicts by those stamps and then moves the number on. bytes_ must stay the sum of
 * the entries' sizes, so removal goes through drop().
 */
#include "platform/ui/render/ImageSurfaces.h"

#include "platform/ui/UIImage.h"


namespace platform::render {

namespace {

// Straight RGBA bytes to Cairo's premultiplied native-endian ARGB words.
cairo_surface_t* surfaceOf(const Bitmap& bitmap) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, bitmap.width, bitmap.height);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return nullptr;
    }
    cairo_surface_flush(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const std::uint8_t* source = bitmap.rgba.data();
    for (int y = 0; y < bitmap.height; ++y) {
        // Rows are found by Cairo's stride, while the source bytes are read as packed rows.
        auto* row = reinterpret_cast<std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
        for (int x = 0; x < bitmap.width; ++x, source += 4) {
            const std::uint32_t a = source[3];
            auto premultiply = [a](std::uint32_t c) { return (c * a + 127) / 255; };
            // Adding 127 rounds to the nearest: 101 at alpha 128 gives 13055 / 255 = 51, where
            // plain division would give 50.
            row[x] = (a << 24) | (premultiply(source[0]) << 16) | (premultiply(source[1]) << 8) | premultiply(source[2]);
        }
    }
    cairo_surface_mark_dirty(surface);
    return surface;
}

}  // namespace

ImageSurfaces::~ImageSurfaces() {
    for (auto& [key, entry] : entries_) cairo_surface_destroy(entry.surface);
}

void ImageSurfaces::drop(std::unordered_map<const UIImage*, Entry>::iterator entry) {
    cairo_surface_destroy(entry->second.surface);
    bytes_ -= entry->second.bytes;
    entries_.erase(entry);
}

cairo_surface_t* ImageSurfaces::surfaceFor(const std::shared_ptr<UIImage>& image) {
    auto found = entries_.find(image.get());
    if (found != entries_.end()) {
        if (found->second.image.lock() == image) {
            found->second.drawnInPaint = paint_;
            return found->second.surface;
        }
        // Another picture now lives at the address of one that is gone.
        drop(found);
    }
    const auto& bitmap = image->bitmap();
    if (!bitmap || bitmap->width <= 0 || bitmap->height <= 0) return nullptr;
    // The map owns this surface; the caller only borrows it and must not destroy it.
    cairo_surface_t* surface = surfaceOf(*bitmap);
    if (!surface) return nullptr;
    const auto bytes = static_cast<std::size_t>(cairo_image_surface_get_stride(surface)) *
                       static_cast<std::size_t>(cairo_image_surface_get_height(surface));
    entries_[image.get()] = Entry{image, surface, bytes, paint_};
    bytes_ += bytes;
    return surface;
}

void ImageSurfaces::dropUnused() {
    for (auto it = entries_.begin(); it != entries_.end();) {
        // Taken first, since drop() erases the entry and invalidates its iterator.
        auto next = std::next(it);
        if (it->second.image.expired()) drop(it);
        it = next;
    }
    while (bytes_ > kBudget) {
        auto oldest = entries_.end();
        for (auto it = entries_.begin(); it != entries_.end(); ++it) {
            if (it->second.drawnInPaint != paint_ &&
                (oldest == entries_.end() || it->second.drawnInPaint < oldest->second.drawnInPaint))
                oldest = it;
        }
        // Everything left was drawn in this paint, so the total may stay above the budget.
        if (oldest == entries_.end()) break;
        drop(oldest);
    }
    ++paint_;
}

}  // namespace platform::render

/*
 * Crops the wanted part out of a grey frame and lets zbar decode it. The zbar functions are
 * reached through a table of pointers that zbarLibrary() fills once per process; the constructor
 * takes the scanner from it, and read() and the destructor use it again. A null scanner_ marks a
 * reader without zbar, and both check it before they touch the table. Each read() builds and
 * destroys its own image, so only the scanner with its enabled symbologies lasts between calls.
 */
#include "app/devices/CodeReader.h"

#include "platform/foundation/LoadedLibrary.h"

#include <zbar.h>

#include <algorithm>
#include <cmath>

namespace devices {

using namespace zbar;

namespace {

// zbar and the libraries it depends on (video, X11, D-Bus) are loaded when
// the first reader is made, not when the application starts.
struct Zbar {
    decltype(&zbar_image_scanner_create) image_scanner_create;
    decltype(&zbar_image_scanner_destroy) image_scanner_destroy;
    decltype(&zbar_image_scanner_set_config) image_scanner_set_config;
    decltype(&zbar_image_create) image_create;
    decltype(&zbar_image_destroy) image_destroy;
    decltype(&zbar_image_set_format) image_set_format;
    decltype(&zbar_image_set_size) image_set_size;
    decltype(&zbar_image_set_data) image_set_data;
    decltype(&zbar_image_first_symbol) image_first_symbol;
    decltype(&zbar_scan_image) scan_image;
    decltype(&zbar_symbol_get_data) symbol_get_data;
    decltype(&zbar_symbol_get_data_length) symbol_get_data_length;
};

// Nothing when zbar cannot be loaded (the error is in the log).
const Zbar* zbarLibrary() {
    // The initialiser runs on the first call only and its result is kept, so a failed load is not
    // tried again by later readers. The library object is static too, because the pointers stay
    // usable only while the library is loaded.
    static const Zbar* const loaded = []() -> const Zbar* {
        static const platform::LoadedLibrary library("libzbar.so.0");
        static Zbar zbar;
        const bool complete = library.lookUp("zbar_image_scanner_create", zbar.image_scanner_create) &&
                              library.lookUp("zbar_image_scanner_destroy", zbar.image_scanner_destroy) &&
                              library.lookUp("zbar_image_scanner_set_config", zbar.image_scanner_set_config) &&
                              library.lookUp("zbar_image_create", zbar.image_create) &&
                              library.lookUp("zbar_image_destroy", zbar.image_destroy) &&
                              library.lookUp("zbar_image_set_format", zbar.image_set_format) &&
                              library.lookUp("zbar_image_set_size", zbar.image_set_size) &&
                              library.lookUp("zbar_image_set_data", zbar.image_set_data) &&
                              library.lookUp("zbar_image_first_symbol", zbar.image_first_symbol) &&
                              library.lookUp("zbar_scan_image", zbar.scan_image) &&
                              library.lookUp("zbar_symbol_get_data", zbar.symbol_get_data) &&
                              library.lookUp("zbar_symbol_get_data_length", zbar.symbol_get_data_length);
        return complete ? &zbar : nullptr;
    }();
    return loaded;
}

}  // namespace

CodeReader::CodeReader() : scanner_(nullptr) {
    const Zbar* zbar = zbarLibrary();
    if (!zbar) return;
    scanner_ = zbar->image_scanner_create();
    // ZBAR_NONE addresses all symbologies: everything is switched off first, then the wanted ones
    // on. The reverse order would leave none enabled.
    zbar->image_scanner_set_config(scanner_, ZBAR_NONE, ZBAR_CFG_ENABLE, 0);
    for (zbar_symbol_type_t symbology : {ZBAR_QRCODE, ZBAR_EAN13, ZBAR_EAN8, ZBAR_CODE128, ZBAR_CODE39, ZBAR_CODE93})
        zbar->image_scanner_set_config(scanner_, symbology, ZBAR_CFG_ENABLE, 1);
}

CodeReader::~CodeReader() {
    if (scanner_) zbarLibrary()->image_scanner_destroy(scanner_);
}

std::optional<std::string> CodeReader::read(const GreyFrame& frame, FrameRegion region) {
    if (!scanner_) return std::nullopt;
    // The size check keeps the row copies below inside pixels; a frame with spare bytes at the end
    // is accepted.
    if (frame.width <= 0 || frame.height <= 0 ||
        frame.pixels.size() < static_cast<std::size_t>(frame.width) * static_cast<std::size_t>(frame.height))
        return std::nullopt;
    auto clampTo = [](double value, int limit) {
        return std::clamp(static_cast<int>(std::lround(value * limit)), 0, limit);
    };
    // Both edges are clamped rather than the width, so a region reaching past the frame is cut at
    // its border: with a frame 640 wide, x 0.8 and width 0.5 give left 512, right 640 and width
    // 128.
    const int left = clampTo(region.x, frame.width);
    const int top = clampTo(region.y, frame.height);
    const int right = clampTo(region.x + region.width, frame.width);
    const int bottom = clampTo(region.y + region.height, frame.height);
    const int width = right - left;
    const int height = bottom - top;
    if (width <= 0 || height <= 0) return std::nullopt;

    std::vector<std::uint8_t> cropped(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    for (int row = 0; row < height; ++row)
        std::copy_n(&frame.pixels[static_cast<std::size_t>(top + row) * frame.width + left], width,
                    &cropped[static_cast<std::size_t>(row) * width]);

    const Zbar* zbar = zbarLibrary();
    zbar_image_t* image = zbar->image_create();
    zbar->image_set_format(image, zbar_fourcc('Y', '8', '0', '0'));
    zbar->image_set_size(image, static_cast<unsigned>(width), static_cast<unsigned>(height));
    // The null handler leaves the pixels owned by cropped, which must outlive the image; it does,
    // as the image is destroyed before this function returns.
    zbar->image_set_data(image, cropped.data(), cropped.size(), nullptr);
    std::optional<std::string> text;
    if (zbar->scan_image(scanner_, image) > 0) {
        if (const zbar_symbol_t* symbol = zbar->image_first_symbol(image)) {
            const unsigned length = zbar->symbol_get_data_length(symbol);
            // The explicit length keeps data with zero bytes whole, and the copy is made before
            // the image goes away.
            if (length > 0) text = std::string(zbar->symbol_get_data(symbol), length);
        }
    }
    zbar->image_destroy(image);
    return text;
}

}  // namespace devices

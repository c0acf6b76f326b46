#include "app/devices/CodeReader.h"

#include <zbar.h>

#include <algorithm>
#include <cmath>

namespace devices {

using namespace zbar;

CodeReader::CodeReader() : scanner_(zbar_image_scanner_create()) {
    zbar_image_scanner_set_config(scanner_, ZBAR_NONE, ZBAR_CFG_ENABLE, 0);
    for (zbar_symbol_type_t symbology : {ZBAR_QRCODE, ZBAR_EAN13, ZBAR_EAN8, ZBAR_CODE128, ZBAR_CODE39, ZBAR_CODE93})
        zbar_image_scanner_set_config(scanner_, symbology, ZBAR_CFG_ENABLE, 1);
}

CodeReader::~CodeReader() { zbar_image_scanner_destroy(scanner_); }

std::optional<std::string> CodeReader::read(const GreyFrame& frame, FrameRegion region) {
    if (frame.width <= 0 || frame.height <= 0 ||
        frame.pixels.size() < static_cast<std::size_t>(frame.width) * static_cast<std::size_t>(frame.height))
        return std::nullopt;
    auto clampTo = [](double value, int limit) {
        return std::clamp(static_cast<int>(std::lround(value * limit)), 0, limit);
    };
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

    zbar_image_t* image = zbar_image_create();
    zbar_image_set_format(image, zbar_fourcc('Y', '8', '0', '0'));
    zbar_image_set_size(image, static_cast<unsigned>(width), static_cast<unsigned>(height));
    zbar_image_set_data(image, cropped.data(), cropped.size(), nullptr);
    std::optional<std::string> text;
    if (zbar_scan_image(scanner_, image) > 0) {
        for (const zbar_symbol_t* symbol = zbar_image_first_symbol(image); symbol && !text;
             symbol = zbar_symbol_next(symbol)) {
            const unsigned length = zbar_symbol_get_data_length(symbol);
            if (length > 0) text = std::string(zbar_symbol_get_data(symbol), length);
        }
    }
    zbar_image_destroy(image);
    return text;
}

}  // namespace devices

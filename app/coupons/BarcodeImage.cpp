/*
 * Turns a text into a bar code picture in three steps: the text is reduced to one byte per
 * character, zint renders those bytes into its own RGB bitmap, and that bitmap is resampled into
 * an RGBA bitmap of the requested size. The zint symbol owns the source pixels, so it has to
 * outlive the copy loop. An empty text, a size without area or a zint error gives a null image.
 */
#include "app/coupons/BarcodeImage.h"

#include "platform/foundation/Log.h"
#include "platform/ui/ImageCodec.h"

#include <zint.h>

#include <cmath>

namespace coupons {

namespace {

// Pixels per point of the image made: enough for a reader to tell the bars apart.
constexpr double kPixelsPerPoint = 4;

// Lets the unique_ptr free the symbol, and the bitmap inside it, on every return path.
struct SymbolDeleter {
    void operator()(zint_symbol* symbol) const { ZBarcode_Delete(symbol); }
};

// The length of a valid UTF-8 sequence at the text's position and its code
// point, or 0 when the bytes there are not one.
std::size_t decodeOne(std::string_view text, std::size_t at, char32_t& codePoint) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    std::size_t length = 0;
    if (lead < 0x80) {
        codePoint = lead;
        return 1;
    }
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        codePoint = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        codePoint = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        codePoint = lead & 0x07;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the text is refused here, before the loop could read past
    // the view.
    if (at + length > text.size()) return 0;
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80) return 0;
        // Each continuation byte adds six bits: 0xC3 0xA9 starts as 3 and becomes 3 * 64 + 0x29 =
        // 0xE9.
        codePoint = (codePoint << 6) | (byte(at + i) & 0x3F);
    }
    return length;
}

}  // namespace

std::string latin1Bytes(std::string_view utf8) {
    std::string bytes;
    for (std::size_t at = 0; at < utf8.size();) {
        char32_t codePoint = 0;
        const std::size_t length = decodeOne(utf8, at, codePoint);
        if (length == 0) {
            bytes.push_back('?');
            // Moves on by one byte only, so a broken lead byte does not swallow a valid character
            // after it.
            ++at;
            continue;
        }
        bytes.push_back(codePoint <= 0xFF ? static_cast<char>(codePoint) : '?');
        at += length;
    }
    return bytes;
}

std::shared_ptr<platform::UIImage> code128Image(const std::string& text, platform::CGSize size) {
    const std::string bytes = latin1Bytes(text);
    if (bytes.empty() || size.width <= 0 || size.height <= 0) return nullptr;
    std::unique_ptr<zint_symbol, SymbolDeleter> symbol(ZBarcode_Create());
    if (!symbol) return nullptr;
    symbol->symbology = BARCODE_CODE128;
    // Makes zint take the bytes as they are; they are Latin-1 by now and no longer UTF-8.
    symbol->input_mode = DATA_MODE;
    symbol->show_hrt = 0;
    symbol->whitespace_width = 7;
    const int result = ZBarcode_Encode_and_Buffer(symbol.get(), reinterpret_cast<const unsigned char*>(bytes.data()),
                                                  static_cast<int>(bytes.size()), 0);
    // Codes below ZINT_ERROR are warnings that still come with a picture, so they are accepted.
    if (result >= ZINT_ERROR || !symbol->bitmap || symbol->bitmap_width <= 0 || symbol->bitmap_height <= 0) {
        platform::Log::error("coupons: no bar code for the coupon number: " + std::string(symbol->errtxt));
        return nullptr;
    }
    platform::Bitmap bitmap;
    bitmap.width = static_cast<int>(std::lround(size.width * kPixelsPerPoint));
    bitmap.height = static_cast<int>(std::lround(size.height * kPixelsPerPoint));
    bitmap.rgba.resize(static_cast<std::size_t>(bitmap.width) * bitmap.height * 4);
    const int sourceWidth = symbol->bitmap_width;
    const int sourceHeight = symbol->bitmap_height;
    for (int y = 0; y < bitmap.height; ++y) {
        // Picks the nearest source row at or above the exact position: with 100 source rows and
        // 240 target rows, row 239 reads 239 * 100 / 240 = 99, the last one. The product is 64
        // bits wide so that it cannot overflow an int.
        const int sourceY = static_cast<int>(static_cast<long long>(y) * sourceHeight / bitmap.height);
        for (int x = 0; x < bitmap.width; ++x) {
            const int sourceX = static_cast<int>(static_cast<long long>(x) * sourceWidth / bitmap.width);
            const unsigned char* from =
                symbol->bitmap + (static_cast<std::size_t>(sourceY) * sourceWidth + sourceX) * 3;
            std::uint8_t* to = &bitmap.rgba[(static_cast<std::size_t>(y) * bitmap.width + x) * 4];
            to[0] = from[0];
            to[1] = from[1];
            to[2] = from[2];
            to[3] = 255;
        }
    }
    return platform::UIImage::imageWithBitmap(std::move(bitmap), kPixelsPerPoint);
}

}  // namespace coupons

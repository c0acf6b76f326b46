/*
 * Converts expression indexes to Unicode emoji, makes plain and resized images, and locates links
 * in text by byte offset. The functions do not call one another and keep no state of their own;
 * the expression table is constant.
 */
#include "messaging/CommonTools.h"

#include "messaging/EmojiConvertor.h"
#include "platform/ui/NSDataDetector.h"
#include "platform/ui/TextMeasure.h"

#include <algorithm>
#include <array>

namespace {

// The Softbank code of each expression, in keyboard order.
constexpr std::array<char16_t, CommonTools::kExpressionCount> kExpressions = {
    0xE415, 0xE056, 0xE057, 0xE414, 0xE405, 0xE106, 0xE418, 0xE417, 0xE40D, 0xE40A, 0xE404, 0xE105, 0xE409, 0xE40E,
    0xE402, 0xE108, 0xE403, 0xE058, 0xE407, 0xE401, 0xE40F, 0xE40B, 0xE406, 0xE413, 0xE411, 0xE412, 0xE410, 0xE107,
    0xE059, 0xE416, 0xE408, 0xE40C, 0xE11A, 0xE10C, 0xE022, 0xE023, 0xE329, 0xE32E, 0xE335, 0xE337, 0xE336, 0xE13C,
    0xE331, 0xE03E, 0xE11D, 0xE05A, 0xE00E, 0xE421, 0xE420, 0xE00D, 0xE056, 0xE011, 0xE22E, 0xE22F, 0xE231, 0xE230,
    0xE00F, 0xE14C, 0xE111, 0xE425, 0xE001, 0xE002, 0xE005, 0xE004, 0xE04E, 0xE11C, 0xE003, 0xE04A, 0xE04B, 0xE049,
    0xE048, 0xE04C, 0xE13D, 0xE43E, 0xE04F, 0xE052, 0xE053, 0xE524, 0xE52C, 0xE52A, 0xE531, 0xE050, 0xE527, 0xE051,
    0xE10B, 0xE52B, 0xE52F, 0xE109, 0xE528, 0xE01A, 0xE52D, 0xE521, 0xE52E, 0xE055, 0xE525, 0xE10A, 0xE522, 0xE054,
    0xE520, 0xE032, 0xE303, 0xE307, 0xE308, 0xE437, 0xE445, 0xE11B, 0xE448, 0xE033, 0xE112, 0xE325, 0xE312, 0xE310,
    0xE126, 0xE008, 0xE03D, 0xE00C, 0xE12A, 0xE009, 0xE145, 0xE144, 0xE03F, 0xE116, 0xE10F, 0xE101, 0xE13F, 0xE12F,
    0xE311, 0xE113, 0xE30F, 0xE42B, 0xE42A, 0xE018, 0xE016, 0xE015, 0xE131, 0xE12B, 0xE03C, 0xE041, 0xE322, 0xE10E,
    0xE43C, 0xE323, 0xE31C, 0xE034, 0xE035, 0xE045, 0xE047, 0xE30C, 0xE044, 0xE120, 0xE33B, 0xE33F, 0xE344, 0xE340,
    0xE147, 0xE33A, 0xE34B, 0xE345, 0xE01D, 0xE10D, 0xE136, 0xE435, 0xE252, 0xE132, 0xE138, 0xE139, 0xE332, 0xE333,
    0xE24E, 0xE24F, 0xE537,
};

}  // namespace

std::string CommonTools::getExpressionStrById(int index) {
    // Any index outside the table gives empty text, so the cast and the array access below stay in
    // range.
    if (index < 0 || index >= kExpressionCount) return "";
    const char16_t code = kExpressions[static_cast<std::size_t>(index)];
    // Each code is a single UTF-16 unit, hence the range of one from 0. Index 0 holds 0xE415,
    // which becomes the three UTF-8 bytes EE 90 95 that are then handed to the convertor.
    const std::string softbank = platform::TextMeasure::utf8({code}, 0, 1);
    return EmojiConvertor::sharedInstance().convertEmojiSoftbankToUnicode(std::string_view(softbank));
}

std::shared_ptr<platform::UIImage> CommonTools::createImageWithColor(const platform::UIColor& color) {
    return platform::UIImage::imageWithColor(color);
}

// Fits the whole picture into the given size, keeping its proportions, and centres it; a smaller
// picture is enlarged. The result always has the requested size in whole pixels, and null is
// returned when the source has no pixels or a side of the target is below 1.
std::shared_ptr<platform::UIImage> CommonTools::compressImage(const platform::UIImage& image, platform::CGSize size) {
    const auto& source = image.bitmap();
    const int width = static_cast<int>(size.width), height = static_cast<int>(size.height);
    if (!source || source->width <= 0 || source->height <= 0 || width <= 0 || height <= 0) return nullptr;
    // The smaller ratio makes both sides fit. A 200 by 100 picture in a 100 by 100 target has
    // ratios 0.5 and 1.0, so it is drawn 100 by 50 with left 0 and top 25.
    const double scale =
        std::min(static_cast<double>(width) / source->width, static_cast<double>(height) / source->height);
    const int drawnWidth = std::max(1, static_cast<int>(source->width * scale + 0.5));
    // A very flat picture keeps at least one row: 1000 by 1 at scale 0.1 would otherwise round to
    // height 0.
    const int drawnHeight = std::max(1, static_cast<int>(source->height * scale + 0.5));
    const int left = (width - drawnWidth) / 2, top = (height - drawnHeight) / 2;
    // The zero fill leaves the margins around the picture transparent.
    platform::Bitmap out{width, height, std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height * 4, 0)};
    for (int y = 0; y < drawnHeight; ++y) {
        // Takes the nearest source row without blending; min keeps the index inside the source
        // however the division rounds.
        const int sourceY = std::min(source->height - 1, static_cast<int>(y / scale));
        for (int x = 0; x < drawnWidth; ++x) {
            const int sourceX = std::min(source->width - 1, static_cast<int>(x / scale));
            // The cast comes first so that the products are computed in size_t and not in int.
            // Each pixel takes four bytes.
            const auto from = (static_cast<std::size_t>(sourceY) * source->width + sourceX) * 4;
            const auto to = (static_cast<std::size_t>(top + y) * width + left + x) * 4;
            std::copy_n(source->rgba.begin() + static_cast<std::ptrdiff_t>(from), 4,
                        out.rgba.begin() + static_cast<std::ptrdiff_t>(to));
        }
    }
    return platform::UIImage::imageWithBitmap(std::move(out));
}

std::vector<CommonTools::Link> CommonTools::linksInText(std::string_view text) {
    std::vector<Link> links;
    std::size_t from = 0;
    for (auto& match : platform::NSDataDetector().matchesInString(text)) {
        // The detector counts characters; the link starts at the byte where
        // its text stands after that many characters.
        std::size_t at = text.find(match.URL, from);
        // The same text may occur earlier without being this match, so occurrences are tried until
        // the character count before one agrees. In "é " followed by a link, the link is at
        // character 2 but at byte 3.
        while (platform::TextMeasure::characterCount(text.substr(0, at)) != match.range.location)
            at = text.find(match.URL, at + 1);
        // Braced initialisers are evaluated from left to right, so the size is read before the
        // text is moved away.
        links.push_back({at, match.URL.size(), std::move(match.URL)});
        // Uses the stored length because match.URL has been moved from. Searching on from the end
        // of this link keeps a repeated address from being found at its earlier place.
        from = at + links.back().length;
    }
    return links;
}

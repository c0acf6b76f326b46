/*
 * Measures a character by laying it out alone in Pango and taking the logical width, which is then
 * kept in widths_ for the measurer's life. Painting and measuring share the context setup and font
 * descriptions of PangoFonts, which keeps their widths in step.
 */
#include "platform/ui/render/PangoTextMeasurer.h"

#include "platform/ui/TextMeasure.h"
#include "platform/ui/render/PangoFonts.h"

#include <cmath>

namespace platform::render {

PangoTextMeasurer::PangoTextMeasurer() : pango_(createContext()) {}

PangoTextMeasurer::~PangoTextMeasurer() { g_object_unref(pango_); }

double PangoTextMeasurer::characterWidth(char32_t c, const UIFont& font) {
    // Sizes in 64ths of a point: a picture font's glyphs (the emoji) do not
    // scale exactly with the size, so each size is measured.
    const auto size = static_cast<std::uint64_t>(std::lround(font.pointSize() * 64));
    // Size sits above bit 33, weight in bit 32 and the character below: 17 points bold gives 1088
    // << 33, plus 1 << 32, plus the code point.
    const std::uint64_t key = (size << 33) | (static_cast<std::uint64_t>(font.isBold()) << 32) | c;
    auto found = widths_.find(key);
    if (found == widths_.end()) {
        const std::string text = TextMeasure::utf8({c}, 0, 1);
        PangoLayout* layout = pango_layout_new(pango_);
        PangoFontDescription* description = fontDescriptionOf(font.pointSize(), font.isBold());
        pango_layout_set_font_description(layout, description);
        pango_font_description_free(description);
        pango_layout_set_text(layout, text.data(), static_cast<int>(text.size()));
        PangoRectangle logical;
        pango_layout_get_extents(layout, nullptr, &logical);
        g_object_unref(layout);
        // Pango counts in units of 1/PANGO_SCALE, so the division brings the width back to points.
        found = widths_.emplace(key, static_cast<double>(logical.width) / PANGO_SCALE).first;
    }
    return found->second;
}

void PangoTextMeasurer::install() { TextMeasurer::install(std::make_shared<PangoTextMeasurer>()); }

}  // namespace platform::render

#include "platform/ui/render/PangoTextMeasurer.h"

#include "platform/ui/TextMeasure.h"
#include "platform/ui/render/PangoFonts.h"

namespace platform::render {

namespace {

constexpr double kMeasuredSize = 100;

}  // namespace

PangoTextMeasurer::PangoTextMeasurer()
    : pango_(createContext()), regular_(fontDescriptionOf(kMeasuredSize, false)),
      bold_(fontDescriptionOf(kMeasuredSize, true)) {}

PangoTextMeasurer::~PangoTextMeasurer() {
    pango_font_description_free(bold_);
    pango_font_description_free(regular_);
    g_object_unref(pango_);
}

double PangoTextMeasurer::characterWidth(char32_t c, const UIFont& font) {
    const std::uint64_t key = (static_cast<std::uint64_t>(font.isBold()) << 32) | c;
    auto found = widths_.find(key);
    if (found == widths_.end()) {
        const std::string text = TextMeasure::utf8({c}, 0, 1);
        PangoLayout* layout = pango_layout_new(pango_);
        pango_layout_set_font_description(layout, font.isBold() ? bold_ : regular_);
        pango_layout_set_text(layout, text.data(), static_cast<int>(text.size()));
        PangoRectangle logical;
        pango_layout_get_extents(layout, nullptr, &logical);
        g_object_unref(layout);
        found = widths_.emplace(key, logical.width / (kMeasuredSize * PANGO_SCALE)).first;
    }
    return found->second * font.pointSize();
}

void PangoTextMeasurer::install() { TextMeasurer::install(std::make_shared<PangoTextMeasurer>()); }

}  // namespace platform::render

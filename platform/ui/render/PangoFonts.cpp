#include "platform/ui/render/PangoFonts.h"

#include <fontconfig/fontconfig.h>
#include <pango/pangofc-fontmap.h>

#include <filesystem>

namespace platform::render {

namespace {

// Where Debian's fonts-noto-cjk and fonts-noto-color-emoji put them.
constexpr const char* kFontFiles[] = {
    "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc",
    "/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf",
};

// The machine's own rules that the two fonts need: a bold text takes the
// regular face emboldened, and the emoji font's pictures (of one size) are
// scaled to the text's.
constexpr const char* kRules = R"(<fontconfig>
  <include>/usr/share/fontconfig/conf.avail/10-scale-bitmap-fonts.conf</include>
  <include>/usr/share/fontconfig/conf.avail/90-synthetic.conf</include>
</fontconfig>)";

// A configuration of the renderer's fonts alone; null when a font or a rule
// is missing (the machine's own configuration then serves).
FcConfig* fontsConfiguration() {
    FcConfig* config = FcConfigCreate();
    bool complete = FcConfigParseAndLoadFromMemory(config, reinterpret_cast<const FcChar8*>(kRules), FcTrue);
    for (const char* file : kFontFiles) {
        complete = complete && std::filesystem::exists(file) &&
                   FcConfigAppFontAddFile(config, reinterpret_cast<const FcChar8*>(file));
    }
    if (complete) return config;
    FcConfigDestroy(config);
    return nullptr;
}

PangoFontMap* sharedFontMap() {
    static PangoFontMap* map = [] {
        PangoFontMap* fonts = pango_cairo_font_map_new_for_font_type(CAIRO_FONT_TYPE_FT);
        if (FcConfig* config = fontsConfiguration()) {
            pango_fc_font_map_set_config(PANGO_FC_FONT_MAP(fonts), config);
            FcConfigDestroy(config);
        }
        return fonts;
    }();
    return map;
}

}  // namespace

PangoFontDescription* fontDescriptionOf(double size, bool bold) {
    PangoFontDescription* font = pango_font_description_new();
    pango_font_description_set_family_static(font, kFontFamily);
    pango_font_description_set_weight(font, bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    pango_font_description_set_absolute_size(font, size * PANGO_SCALE);
    return font;
}

PangoContext* createContext() {
    PangoContext* context = pango_font_map_create_context(sharedFontMap());
    // Points are the user units: a 17-point font is 17 units high whatever the scale.
    pango_cairo_context_set_resolution(context, 72);
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_SLIGHT);
    pango_cairo_context_set_font_options(context, options);
    cairo_font_options_destroy(options);
    return context;
}

}  // namespace platform::render

#pragma once
// The renderer's fonts, in one place for painting and measuring: the CJK font
// the platform ships with ("Noto Sans CJK SC", which has Latin letters too),
// the colour emoji font for what it lacks, at 72 units a point, metrics
// unhinted so that widths scale with the size. One font map serves every
// canvas and the measurer; its fontconfig knows only those two fonts (bold is
// the regular face emboldened), so the process neither scans nor maps the
// machine's other fonts. Main thread.

#include <pango/pangocairo.h>

namespace platform::render {

inline constexpr const char* kFontFamily = "Noto Sans CJK SC";

// A new description of the font at the size in points (free it with pango_font_description_free).
PangoFontDescription* fontDescriptionOf(double size, bool bold);
// A new context on the shared font map, set up for painting and measuring
// (g_object_unref it); pango_cairo_update_context() ties it to a Cairo context.
PangoContext* createContext();

}  // namespace platform::render

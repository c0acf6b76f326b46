/*
 * Draws shapes, pictures and text on a Cairo context, with Pango laying out the text. Shapes build
 * a path, set the colour and then fill or stroke, which uses the path up, so an early return has
 * to come before the path is begun. Text goes through layoutOf both for measuring and for drawing,
 * while drawText places each line itself instead of taking Pango's line spacing. Clips and
 * transforms last until the caller's restore.
 */
#include "platform/ui/render/CairoCanvas.h"

#include "platform/ui/UIImage.h"
#include "platform/ui/render/PangoFonts.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace platform::render {

namespace {

// Scales 0 to 1 up to Pango's 16 bits with rounding: 0.5 becomes 32768. The clamp keeps values
// outside that range from wrapping round in the cast.
guint16 channel(double value) { return static_cast<guint16>(std::clamp(value, 0.0, 1.0) * 65535 + 0.5); }

// Works on its own copy, so the caller's runs keep their breaks. Characters are replaced one for
// one: "\r\n" becomes two blanks and the text keeps its length in bytes.
std::vector<TextRun> withBreaksAsSpaces(std::vector<TextRun> runs) {
    const auto isBreak = [](char c) { return c == '\r' || c == '\n'; };
    for (auto& run : runs) std::replace_if(run.text.begin(), run.text.end(), isBreak, ' ');
    return runs;
}

// The matrix from the stored pixels to the upright picture, in pixels.
cairo_matrix_t uprightMatrix(UIImageOrientation orientation, double w, double h) {
    // Cairo takes the numbers as xx, yx, xy, yy, x0, y0, so Right means x' = h - y and y' = x. For
    // stored pixels 40 by 30, the corner (0,0) goes to (30,0) and (40,30) goes to (0,40): upright,
    // the picture is 30 by 40.
    cairo_matrix_t m;
    switch (orientation) {
    case UIImageOrientation::Up: cairo_matrix_init(&m, 1, 0, 0, 1, 0, 0); break;
    case UIImageOrientation::UpMirrored: cairo_matrix_init(&m, -1, 0, 0, 1, w, 0); break;
    case UIImageOrientation::Down: cairo_matrix_init(&m, -1, 0, 0, -1, w, h); break;
    case UIImageOrientation::DownMirrored: cairo_matrix_init(&m, 1, 0, 0, -1, 0, h); break;
    case UIImageOrientation::Right: cairo_matrix_init(&m, 0, 1, -1, 0, h, 0); break;
    case UIImageOrientation::Left: cairo_matrix_init(&m, 0, -1, 1, 0, 0, w); break;
    case UIImageOrientation::LeftMirrored: cairo_matrix_init(&m, 0, 1, 1, 0, 0, 0); break;
    case UIImageOrientation::RightMirrored: cairo_matrix_init(&m, 0, -1, -1, 0, h, w); break;
    }
    return m;
}

// The four quarter turns, for which the upright picture swaps its width and height.
bool isSideways(UIImageOrientation orientation) {
    return orientation == UIImageOrientation::Left || orientation == UIImageOrientation::Right ||
           orientation == UIImageOrientation::LeftMirrored || orientation == UIImageOrientation::RightMirrored;
}

// Where a line of the width starts in a box of the width given.
double alignedLeft(NSTextAlignment alignment, double boxWidth, double lineWidth) {
    switch (alignment) {
    // Goes negative for a line wider than the box: a line of 140 in a box of 100 starts at -20 and
    // loses 20 at each side.
    case NSTextAlignment::Center: return (boxWidth - lineWidth) / 2;
    case NSTextAlignment::Right: return boxWidth - lineWidth;
    default: return 0;
    }
}

PangoEllipsizeMode ellipsisOf(NSLineBreakMode mode) {
    switch (mode) {
    case NSLineBreakMode::ByTruncatingHead: return PANGO_ELLIPSIZE_START;
    case NSLineBreakMode::ByTruncatingMiddle: return PANGO_ELLIPSIZE_MIDDLE;
    case NSLineBreakMode::ByClipping: return PANGO_ELLIPSIZE_NONE;
    // The wrapping modes come here too, so text that runs past its last allowed line ends in an
    // ellipsis.
    default: return PANGO_ELLIPSIZE_END;
    }
}

}  // namespace

// The Cairo context is used without taking a reference and must outlive the canvas. The Pango
// context belongs to the canvas, which releases it in the destructor.
CairoCanvas::CairoCanvas(cairo_t* context, ImageSurfaces& surfaces)
    : cr_(context), surfaces_(surfaces), pango_(createContext()) {
    pango_cairo_update_context(cr_, pango_);
}

CairoCanvas::~CairoCanvas() { g_object_unref(pango_); }

void CairoCanvas::save() { cairo_save(cr_); }
void CairoCanvas::restore() { cairo_restore(cr_); }
void CairoCanvas::translate(double dx, double dy) { cairo_translate(cr_, dx, dy); }

void CairoCanvas::transformAbout(const CGAffineTransform& t, CGPoint center) {
    // Cairo applies the last step to a point first: centre to the origin, then the transform, then
    // back. Halving about (50,50) takes (100,50) to (50,0), (25,0) and finally (75,50).
    cairo_translate(cr_, center.x, center.y);
    cairo_matrix_t m;
    cairo_matrix_init(&m, t.a, t.b, t.c, t.d, t.tx, t.ty);
    cairo_transform(cr_, &m);
    cairo_translate(cr_, -center.x, -center.y);
}

void CairoCanvas::roundedRectPath(const CGRect& r, double radius) {
    // Limits the radius to half the shorter side, so the corners cannot overlap: a 40 by 20
    // rectangle asked for 30 gets 10 and becomes a pill.
    radius = std::min({radius, r.width() / 2, r.height() / 2});
    if (radius <= 0) {
        cairo_rectangle(cr_, r.minX(), r.minY(), r.width(), r.height());
        return;
    }
    constexpr double quarter = std::numbers::pi / 2;
    // Starts afresh, so that no line is drawn from an earlier point to the first corner.
    cairo_new_sub_path(cr_);
    // The corners run clockwise from the top right, as y grows downwards. Each arc joins the one
    // before with a straight line, which makes the sides.
    cairo_arc(cr_, r.maxX() - radius, r.minY() + radius, radius, -quarter, 0);
    cairo_arc(cr_, r.maxX() - radius, r.maxY() - radius, radius, 0, quarter);
    cairo_arc(cr_, r.minX() + radius, r.maxY() - radius, radius, quarter, 2 * quarter);
    cairo_arc(cr_, r.minX() + radius, r.minY() + radius, radius, 2 * quarter, 3 * quarter);
    cairo_close_path(cr_);
}

// The new clip is cut down by the one already in force and cannot be widened again except by
// restore, so callers put it between save and restore.
void CairoCanvas::clip(const CGRect& rect, double radius) {
    roundedRectPath(rect, radius);
    cairo_clip(cr_);
}

// Drawing goes to a layer of its own until the matching endGroup, which paints it back as one
// picture. Shapes that overlap within the group therefore do not show through each other when it
// fades.
void CairoCanvas::beginGroup() { cairo_push_group(cr_); }

void CairoCanvas::endGroup(double alpha) {
    cairo_pop_group_to_source(cr_);
    cairo_paint_with_alpha(cr_, alpha);
}

void CairoCanvas::setColor(const Color& c) { cairo_set_source_rgba(cr_, c.red, c.green, c.blue, c.alpha); }

void CairoCanvas::fillRect(const CGRect& rect, double radius, const Color& color) {
    // Returns before the path is built; an unused path would stay in the context and be added to
    // the next shape.
    if (color.alpha <= 0) return;
    roundedRectPath(rect, radius);
    setColor(color);
    cairo_fill(cr_);
}

void CairoCanvas::strokeRect(const CGRect& rect, double radius, double width, const Color& color) {
    if (color.alpha <= 0 || width <= 0) return;
    roundedRectPath(rect, radius);
    setColor(color);
    cairo_set_line_width(cr_, width);
    cairo_stroke(cr_);
}

// The ellipse's path; false for an empty rectangle, which has none.
bool CairoCanvas::ellipsePath(const CGRect& rect) {
    if (rect.width() <= 0 || rect.height() <= 0) return false;
    // The unit circle is stretched only while the path is made. Restoring drops the scale but
    // keeps the path, so a later stroke is equally thick all round.
    cairo_save(cr_);
    cairo_translate(cr_, rect.midX(), rect.midY());
    cairo_scale(cr_, rect.width() / 2, rect.height() / 2);
    cairo_arc(cr_, 0, 0, 1, 0, 2 * std::numbers::pi);
    cairo_restore(cr_);
    return true;
}

void CairoCanvas::fillEllipse(const CGRect& rect, const Color& color) {
    if (!ellipsePath(rect)) return;
    setColor(color);
    cairo_fill(cr_);
}

void CairoCanvas::strokeEllipse(const CGRect& rect, double width, const Color& color) {
    if (!ellipsePath(rect)) return;
    setColor(color);
    cairo_set_line_width(cr_, width);
    cairo_stroke(cr_);
}

void CairoCanvas::strokeLines(const std::vector<CGPoint>& points, double width, const Color& color) {
    // A single point makes no line.
    if (points.size() < 2) return;
    cairo_move_to(cr_, points[0].x, points[0].y);
    for (std::size_t i = 1; i < points.size(); ++i) cairo_line_to(cr_, points[i].x, points[i].y);
    setColor(color);
    cairo_set_line_width(cr_, width);
    cairo_set_line_cap(cr_, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr_, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(cr_);
}

void CairoCanvas::fillPolygon(const std::vector<CGPoint>& points, const Color& color) {
    if (points.size() < 3) return;
    cairo_move_to(cr_, points[0].x, points[0].y);
    for (std::size_t i = 1; i < points.size(); ++i) cairo_line_to(cr_, points[i].x, points[i].y);
    cairo_close_path(cr_);
    setColor(color);
    cairo_fill(cr_);
}

void CairoCanvas::drawImage(const std::shared_ptr<UIImage>& image, const CGRect& rect) {
    if (!image || rect.width() <= 0 || rect.height() <= 0) return;
    cairo_surface_t* surface = surfaces_.surfaceFor(image);
    if (!surface) return;
    const double w = cairo_image_surface_get_width(surface);
    const double h = cairo_image_surface_get_height(surface);
    const bool sideways = isSideways(image->imageOrientation());
    // The size as seen after turning; the scale below has to use it, or a sideways picture would
    // be distorted.
    const double shownW = sideways ? h : w, shownH = sideways ? w : h;
    cairo_save(cr_);
    // Painting covers everything inside the clip, and the padding set below has no end, so the
    // clip is what confines the picture to its rectangle.
    cairo_rectangle(cr_, rect.minX(), rect.minY(), rect.width(), rect.height());
    cairo_clip(cr_);
    cairo_translate(cr_, rect.minX(), rect.minY());
    // Scales from upright pixels to the rectangle, with the turn applied to the pixels before it.
    // A sideways 40 by 30 picture in a rectangle of 60 by 80 counts as 30 by 40 and is scaled by 2
    // both ways.
    cairo_scale(cr_, rect.width() / shownW, rect.height() / shownH);
    cairo_matrix_t upright = uprightMatrix(image->imageOrientation(), w, h);
    cairo_transform(cr_, &upright);
    cairo_set_source_surface(cr_, surface, 0, 0);
    // Strong reductions average the pixels; the rest are interpolated.
    double deviceW = rect.width(), deviceH = rect.height();
    cairo_user_to_device_distance(cr_, &deviceW, &deviceH);
    const bool shrinks = std::abs(deviceW) < w / 2 || std::abs(deviceH) < h / 2;
    cairo_pattern_set_filter(cairo_get_source(cr_), shrinks ? CAIRO_FILTER_GOOD : CAIRO_FILTER_BILINEAR);
    // Repeats the border pixels outwards, so that interpolation at the edges does not mix in
    // transparency.
    cairo_pattern_set_extend(cairo_get_source(cr_), CAIRO_EXTEND_PAD);
    cairo_paint(cr_);
    cairo_restore(cr_);
}

// Joins the runs into one text and gives each its font, colour and underline over its own stretch.
// The caller owns the layout returned and must unref it.
PangoLayout* CairoCanvas::layoutOf(const std::vector<TextRun>& runs) {
    PangoLayout* layout = pango_layout_new(pango_);
    std::string text;
    PangoAttrList* attributes = pango_attr_list_new();
    for (const auto& run : runs) {
        // Pango counts attribute ranges in bytes, as the string's size does: "ab" followed by a
        // two-byte letter gives 0 to 2 and 2 to 4.
        const auto start = static_cast<guint>(text.size());
        text += run.text;
        const auto end = static_cast<guint>(text.size());
        PangoFontDescription* font = fontDescriptionOf(run.fontSize, run.bold);
        std::vector<PangoAttribute*> added{
            pango_attr_font_desc_new(font),
            pango_attr_foreground_new(channel(run.color.red), channel(run.color.green), channel(run.color.blue)),
            pango_attr_foreground_alpha_new(channel(run.color.alpha))};
        if (run.underline) added.push_back(pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
        // The font attribute holds a copy of the description, so this one can go.
        pango_font_description_free(font);
        for (PangoAttribute* attribute : added) {
            attribute->start_index = start;
            attribute->end_index = end;
            // The list takes over the attribute, which must not be freed here.
            pango_attr_list_insert(attributes, attribute);
        }
    }
    pango_layout_set_text(layout, text.c_str(), static_cast<int>(text.size()));
    pango_layout_set_attributes(layout, attributes);
    // The layout holds its own reference to the list.
    pango_attr_list_unref(attributes);
    return layout;
}

// Measures ascent and descent once, at size 100, and keeps them as fractions of the font size for
// use at any size. The regular font's values serve bold text too.
std::pair<double, double> CairoCanvas::metricsPerPoint() {
    if (!metrics_) {
        PangoFontDescription* font = fontDescriptionOf(100, false);
        PangoFontMetrics* metrics = pango_context_get_metrics(pango_, font, nullptr);
        metrics_ = std::pair{pango_font_metrics_get_ascent(metrics) / (100.0 * PANGO_SCALE),
                             pango_font_metrics_get_descent(metrics) / (100.0 * PANGO_SCALE)};
        pango_font_metrics_unref(metrics);
        pango_font_description_free(font);
    }
    return *metrics_;
}

void CairoCanvas::drawText(const std::vector<TextRun>& runs, const CGRect& box, const TextLayout& style) {
    double size = 0;
    // The largest run sets the line height for all lines, so mixed sizes share even spacing.
    for (const auto& run : runs) size = std::max(size, run.fontSize);
    if (size <= 0 || box.width() <= 0) return;
    const double lineHeight = size * 6 / 5;
    // The half point forgives rounding in the box: at size 15 a line is 18 high, and a box of 35.6
    // still holds two. Even a box lower than a line gets one.
    int fit = std::max(1, static_cast<int>(std::floor((box.height() + 0.5) / lineHeight)));
    // A maxLines of 0 sets no limit of its own; the height of the box alone decides.
    const int allowed = style.maxLines > 0 ? std::min(style.maxLines, fit) : fit;

    const bool oneLine = style.maxLines == 1;
    // One line: line breaks in the text show as spaces would (a paragraph
    // of its own would draw them as a glyph).
    PangoLayout* layout = layoutOf(oneLine ? withBreaksAsSpaces(runs) : runs);
    // A line that clips is not wrapped: it is placed by its alignment and
    // cut at the box's sides.
    const bool clipped = oneLine && style.lineBreak == NSLineBreakMode::ByClipping;
    if (!clipped) pango_layout_set_width(layout, static_cast<int>(box.width() * PANGO_SCALE));
    if (oneLine) pango_layout_set_single_paragraph_mode(layout, TRUE);
    pango_layout_set_wrap(layout, style.lineBreak == NSLineBreakMode::ByCharWrapping ? PANGO_WRAP_CHAR
                                                                                      : PANGO_WRAP_WORD_CHAR);
    pango_layout_set_ellipsize(layout, ellipsisOf(style.lineBreak));
    // A negative height is a number of lines for each paragraph, not a length. Text with several
    // paragraphs can still have more lines, which is why the count is limited again below.
    pango_layout_set_height(layout, -allowed);
    switch (style.alignment) {
    case NSTextAlignment::Center: pango_layout_set_alignment(layout, PANGO_ALIGN_CENTER); break;
    case NSTextAlignment::Right: pango_layout_set_alignment(layout, PANGO_ALIGN_RIGHT); break;
    case NSTextAlignment::Justified: pango_layout_set_justify(layout, TRUE); break;
    default: pango_layout_set_alignment(layout, PANGO_ALIGN_LEFT); break;
    }

    const int lines = std::min(pango_layout_get_line_count(layout), allowed);
    // Centres the whole block unless it is top aligned: two lines of 18 in a box of 60 start 12
    // down.
    const double top = style.topAligned ? box.minY() : box.minY() + (box.height() - lines * lineHeight) / 2;
    auto [ascent, descent] = metricsPerPoint();
    // Centres the font's ascent and descent in the line. With size 15, a line of 18, ascent 0.9
    // and descent 0.3, the baseline is 9 + 4.5 = 13.5 down.
    const double baselineInLine = lineHeight / 2 + size * (ascent - descent) / 2;
    if (clipped) {
        cairo_save(cr_);
        // Cuts exactly at the sides but leaves a font size of room above and below, so tall
        // letters and descenders stay whole.
        cairo_rectangle(cr_, box.minX(), box.minY() - size, box.width(), box.height() + 2 * size);
        cairo_clip(cr_);
    }
    PangoLayoutIter* iter = pango_layout_get_iter(layout);
    int index = 0;
    do {
        if (index >= lines) break;
        PangoRectangle logical;
        pango_layout_iter_get_line_extents(iter, nullptr, &logical);
        const double width = static_cast<double>(logical.width) / PANGO_SCALE;
        // A clipped layout was given no width, so Pango's x knows nothing of the box and the
        // alignment is worked out here.
        const double x = clipped ? alignedLeft(style.alignment, box.width(), width)
                                 : static_cast<double>(logical.x) / PANGO_SCALE;
        cairo_move_to(cr_, box.minX() + x, top + index * lineHeight + baselineInLine);
        pango_cairo_show_layout_line(cr_, pango_layout_iter_get_line_readonly(iter));
        ++index;
    } while (pango_layout_iter_next_line(iter));
    pango_layout_iter_free(iter);
    if (clipped) cairo_restore(cr_);
    g_object_unref(layout);
}

void CairoCanvas::eraseText(const std::vector<TextRun>& runs, const CGRect& box, const TextLayout& layout) {
    cairo_save(cr_);
    // With this operator the glyphs take away what is already drawn under them on the current
    // surface or group. The text's opacity decides how much goes; its colour has no effect.
    cairo_set_operator(cr_, CAIRO_OPERATOR_DEST_OUT);
    drawText(runs, box, layout);
    cairo_restore(cr_);
}

// Measures the text as one unwrapped line, with breaks as blanks, just as drawText shows a single
// line, so the two agree on the width.
double CairoCanvas::textWidth(const std::vector<TextRun>& runs) {
    PangoLayout* layout = layoutOf(withBreaksAsSpaces(runs));
    PangoRectangle logical;
    pango_layout_get_extents(layout, nullptr, &logical);
    g_object_unref(layout);
    return static_cast<double>(logical.width) / PANGO_SCALE;
}

}  // namespace platform::render

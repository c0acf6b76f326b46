#pragma once
// The canvas that draws with Cairo, and text with Pango in the renderer's
// fonts (PangoFonts.h).

#include "platform/ui/render/Canvas.h"
#include "platform/ui/render/ImageSurfaces.h"

#include <cairo.h>
#include <pango/pangocairo.h>

#include <optional>
#include <utility>

namespace platform::render {

class CairoCanvas : public Canvas {
public:
    // Draws through the context (not owned); pictures come from the surfaces.
    CairoCanvas(cairo_t* context, ImageSurfaces& surfaces);
    ~CairoCanvas() override;
    CairoCanvas(const CairoCanvas&) = delete;
    CairoCanvas& operator=(const CairoCanvas&) = delete;

    void save() override;
    void restore() override;
    void translate(double dx, double dy) override;
    void transformAbout(const CGAffineTransform& transform, CGPoint center) override;
    void clip(const CGRect& rect, double radius) override;
    void beginGroup() override;
    void endGroup(double alpha) override;

    void fillRect(const CGRect& rect, double radius, const Color& color) override;
    void strokeRect(const CGRect& rect, double radius, double width, const Color& color) override;
    void fillEllipse(const CGRect& rect, const Color& color) override;
    void strokeEllipse(const CGRect& rect, double width, const Color& color) override;
    void strokeLines(const std::vector<CGPoint>& points, double width, const Color& color) override;
    void fillPolygon(const std::vector<CGPoint>& points, const Color& color) override;
    void drawImage(const std::shared_ptr<UIImage>& image, const CGRect& rect) override;
    void drawText(const std::vector<TextRun>& runs, const CGRect& box, const TextLayout& layout) override;
    void eraseText(const std::vector<TextRun>& runs, const CGRect& box, const TextLayout& layout) override;
    double textWidth(const std::vector<TextRun>& runs) override;

private:
    void setColor(const Color& color);
    void roundedRectPath(const CGRect& rect, double radius);
    bool ellipsePath(const CGRect& rect);
    // A layout of the runs without width or line limits.
    PangoLayout* layoutOf(const std::vector<TextRun>& runs);
    // Ascent and descent of the font, per point of size.
    std::pair<double, double> metricsPerPoint();

    cairo_t* cr_;
    ImageSurfaces& surfaces_;
    PangoContext* pango_;
    std::optional<std::pair<double, double>> metrics_;
};

}  // namespace platform::render

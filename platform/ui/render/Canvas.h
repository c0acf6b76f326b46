#pragma once
// What the view painters draw on, in points. Two kinds: the Cairo canvas
// that makes pixels, and the digest canvas that only sums up what would be
// drawn, so that a screen is painted again only when that sum changed.

#include "platform/ui/Geometry.h"
#include "platform/ui/TextMeasure.h"
#include "platform/ui/UIColor.h"

#include <memory>
#include <string>
#include <vector>

namespace platform {
class UIImage;
}

namespace platform::render {

struct Color {
    double red = 0, green = 0, blue = 0, alpha = 1;
    static Color of(const UIColor& color) { return {color.red(), color.green(), color.blue(), color.alpha()}; }
    static Color grey(double white, double alpha = 1) { return {white, white, white, alpha}; }
    static Color rgb(int hex) {
        return {((hex >> 16) & 0xff) / 255.0, ((hex >> 8) & 0xff) / 255.0, (hex & 0xff) / 255.0, 1};
    }
    Color withAlpha(double newAlpha) const { return {red, green, blue, newAlpha}; }
};

// A stretch of text in one font and colour.
struct TextRun {
    std::string text;
    double fontSize = 17;
    bool bold = false;
    Color color;
    bool underline = false;
};

// How a text box places its text: lines at most (0: as many as fit),
// horizontal alignment, where a line breaks and how a cut text ends. The
// lines are centred vertically in the box, each 1.2 times the largest font
// size high, as the layout measures them.
struct TextLayout {
    NSTextAlignment alignment = NSTextAlignment::Left;
    int maxLines = 1;
    NSLineBreakMode lineBreak = NSLineBreakMode::ByTruncatingTail;
    bool topAligned = false;
};

class Canvas {
public:
    virtual ~Canvas() = default;

    virtual void save() = 0;
    virtual void restore() = 0;
    virtual void translate(double dx, double dy) = 0;
    // Applies a view's transform about the point.
    virtual void transformAbout(const CGAffineTransform& transform, CGPoint center) = 0;
    // Narrows drawing to the rectangle with rounded corners.
    virtual void clip(const CGRect& rect, double radius) = 0;
    // Everything drawn between the two is composed at the alpha.
    virtual void beginGroup() = 0;
    virtual void endGroup(double alpha) = 0;

    virtual void fillRect(const CGRect& rect, double radius, const Color& color) = 0;
    virtual void strokeRect(const CGRect& rect, double radius, double width, const Color& color) = 0;
    virtual void fillEllipse(const CGRect& rect, const Color& color) = 0;
    virtual void strokeEllipse(const CGRect& rect, double width, const Color& color) = 0;
    virtual void strokeLines(const std::vector<CGPoint>& points, double width, const Color& color) = 0;
    virtual void fillPolygon(const std::vector<CGPoint>& points, const Color& color) = 0;
    // The whole picture, turned upright by its orientation, scaled into the rectangle.
    virtual void drawImage(const std::shared_ptr<UIImage>& image, const CGRect& rect) = 0;
    virtual void drawText(const std::vector<TextRun>& runs, const CGRect& box, const TextLayout& layout) = 0;
    // Cuts the text's shape out of what the group being drawn holds (see
    // beginGroup), so that what lies under the group shows through it.
    virtual void eraseText(const std::vector<TextRun>& runs, const CGRect& box, const TextLayout& layout) = 0;
    // The width of the text on one line.
    virtual double textWidth(const std::vector<TextRun>& runs) = 0;
};

}  // namespace platform::render

#pragma once
// A canvas that draws nothing: it folds every call and its arguments into
// one number. Two paintings of a screen with the same number look the same,
// so the window paints only when the number changes. Text is measured by
// the layout's own model.

#include "platform/ui/render/Canvas.h"

#include <cstdint>

namespace platform::render {

class DigestCanvas : public Canvas {
public:
    std::uint64_t digest() const { return hash_; }

    void save() override { tag(1); }
    void restore() override { tag(2); }
    void translate(double dx, double dy) override;
    void transformAbout(const CGAffineTransform& transform, CGPoint center) override;
    void clip(const CGRect& rect, double radius) override;
    void beginGroup() override { tag(3); }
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
    void tag(std::uint64_t kind) { mix(kind); }
    void mix(std::uint64_t value);
    void mix(double value);
    void mix(const CGRect& rect);
    void mix(const Color& color);
    void mix(const std::string& text);

    std::uint64_t hash_ = 0xcbf29ce484222325ULL;
};

}  // namespace platform::render

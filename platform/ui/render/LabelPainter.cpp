#include "platform/ui/render/Painters.h"
#include "platform/ui/TextMeasure.h"
#include "platform/ui/UILabel.h"

#include <algorithm>

namespace platform::render {

std::vector<TextRun> runsOf(const std::string& text, const std::optional<NSAttributedString>& attributed,
                            const UIFont& font, const Color& color) {
    if (!attributed || attributed->string() != text) return {TextRun{text, font.pointSize(), font.isBold(), color}};
    std::vector<TextRun> runs;
    const auto points = TextMeasure::codePoints(text);
    for (const auto& run : attributed->runs()) {
        const std::size_t from = std::min(run.range.location, points.size());
        const std::size_t to = std::min(from + run.range.length, points.size());
        const auto& attributes = run.attributes;
        const UIFont& runFont = attributes.font ? *attributes.font : font;
        runs.push_back(TextRun{TextMeasure::utf8(points, from, to), runFont.pointSize(), runFont.isBold(),
                               attributes.foregroundColor ? Color::of(*attributes.foregroundColor) : color,
                               attributes.underline.value_or(false)});
    }
    return runs;
}

bool paintLabel(UIView& view, PaintContext& context) {
    auto* label = dynamic_cast<UILabel*>(&view);
    if (!label) return false;
    if (label->text().empty()) return true;
    const CGRect area = label->textDrawingRect();
    const Color color = label->textColor() ? Color::of(*label->textColor()) : Color{};
    auto runs = runsOf(label->text(), label->attributedText(), *label->font(), color);
    TextLayout layout;
    layout.alignment = label->textAlignment();
    layout.maxLines = label->numberOfLines();
    layout.lineBreak = label->lineBreakMode();
    if (layout.maxLines == 1) {
        // Where the layout measured texts by the estimate (no measurer of
        // the renderer's font installed: the terminal's snaps), a line it
        // gave room for is narrowed to the width, not cut; a label that
        // adjusts its font size shrinks to the width, down to half its size.
        const double width = context.canvas.textWidth(runs);
        const bool roomGiven = TextMeasure::sizeWithAttributes(label->text(), *label->font()).width <= area.width() + 0.5;
        if (width > area.width() && width > 0 && (roomGiven || label->adjustsFontSizeToFitWidth())) {
            const double factor = roomGiven ? area.width() / width : std::max(0.5, area.width() / width);
            for (auto& run : runs) run.fontSize *= factor;
            if (roomGiven) layout.lineBreak = NSLineBreakMode::ByClipping;
        }
    }
    context.canvas.drawText(runs, area, layout);
    return true;
}

}  // namespace platform::render

/*
 * Paints single-line fields and scrolling text views, with their placeholder when they are empty
 * and a caret when they have the focus. A field goes from its border to the rectangle left for
 * text, then the text and the caret, both placed from the same measured width. A text view is
 * painted in content coordinates, so paintTextInput shifts the canvas by the scroll offset first
 * and restores it afterwards. There the caret is found by wrapping the text the same way as the
 * layout that draws it.
 */
#include "platform/ui/render/Painters.h"
#include "platform/ui/UISearchBar.h"
#include "platform/ui/UITextField.h"
#include "platform/ui/UITextView.h"

#include <algorithm>

namespace platform::render {

namespace {

constexpr double kCaretWidth = 2;
// A search bar's placeholder, darker than a field's so that it reads on the
// bar's field.
const Color kSearchPlaceholderText = Color::rgb(0x8e8e93);

// The parent view alone decides: a field directly inside a search bar is its search field.
bool isSearchField(const UITextField& field) { return dynamic_cast<UISearchBar*>(field.superview().get()) != nullptr; }

void paintFieldBorder(Canvas& canvas, const UITextField& field, const CGRect& bounds) {
    // A search bar's field is a white rounded box on the bar.
    if (isSearchField(field) && !field.backgroundColor()) {
        canvas.fillRect(bounds, 5, Color::grey(1));
        return;
    }
    switch (field.borderStyle()) {
    case UITextBorderStyle::None: break;
    // The inset is half the line's width, so a stroke centred on the rectangle's edge stays within
    // the bounds.
    case UITextBorderStyle::Line: canvas.strokeRect(CGRectMake(0.5, 0.5, bounds.width() - 1, bounds.height() - 1), 0, 1, Color{}); break;
    case UITextBorderStyle::Bezel:
        canvas.strokeRect(CGRectMake(0.5, 0.5, bounds.width() - 1, bounds.height() - 1), 0, 1, Color::grey(0.5));
        break;
    case UITextBorderStyle::RoundedRect:
        // A field with a colour of its own keeps it; a white fill here would hide it.
        if (!field.backgroundColor()) canvas.fillRect(bounds, 5, Color::grey(1));
        canvas.strokeRect(CGRectMake(0.25, 0.25, bounds.width() - 0.5, bounds.height() - 0.5), 5, 0.5,
                          Color::grey(0.75));
        break;
    }
}

// Between the side views that show, and inside the border's padding.
CGRect textRect(const UITextField& field, const CGRect& bounds) {
    const double padding = field.borderStyle() == UITextBorderStyle::None && !isSearchField(field) ? 0 : 7;
    double left = padding, right = bounds.width() - padding;
    // A side view only narrows the text: in a bordered field 200 wide, a left view ending at 30
    // leaves 30 to 193. Hidden side views take no room.
    if (auto side = field.leftView(); side && side->isShownOnScreen()) left = std::max(left, side->frame().maxX());
    if (auto side = field.rightView(); side && side->isShownOnScreen()) right = std::min(right, side->frame().minX());
    return CGRectMake(left, 0, std::max(0.0, right - left), bounds.height());
}

// The count is of characters, not bytes, so a secure text shows one dot for a letter of several
// bytes.
std::string dots(std::size_t count) {
    std::string text;
    for (std::size_t i = 0; i < count; ++i) text += "\u2022";
    return text;
}

void paintField(UITextField& field, PaintContext& context) {
    Canvas& canvas = context.canvas;
    const CGRect bounds{{0, 0}, field.bounds().size};
    // The border comes first because it may fill the whole field.
    paintFieldBorder(canvas, field, bounds);
    const CGRect box = textRect(field, bounds);
    const UIFont& font = *field.font();
    const bool empty = field.text().empty();
    std::vector<TextRun> runs;
    if (empty) {
        runs = runsOf(field.placeholder(), field.attributedPlaceholder(), font,
                      isSearchField(field) ? kSearchPlaceholderText : colors::kPlaceholderText);
    } else {
        const std::string shown =
            field.isSecureTextEntry() ? dots(TextMeasure::characterCount(field.text())) : field.text();
        runs = {TextRun{shown, font.pointSize(), font.isBold(),
                        field.textColor() ? Color::of(*field.textColor()) : Color{}}};
    }
    TextLayout layout;
    layout.alignment = field.textAlignment();
    // A long text being typed shows its end, as the phone scrolls it.
    const double width = empty ? 0 : canvas.textWidth(runs);
    // The caret needs room as well: in a box 100 wide a focused text of 99 overflows, since 99 + 2
    // is more than 100. Without the focus the layout's default line break stays.
    const bool overflows = field.isFirstResponder() && width + kCaretWidth > box.width();
    if (overflows) layout.lineBreak = NSLineBreakMode::ByTruncatingHead;
    if (!runs.front().text.empty()) canvas.drawText(runs, box, layout);
    if (!field.isFirstResponder()) return;
    // Text cut at its head fills the box, so the caret stops at its end: 98 in a box 100 wide. An
    // empty field has width 0, which puts the caret where typing starts.
    const double shownWidth = std::min(width, box.width() - kCaretWidth);
    double x = box.minX() + shownWidth;
    // Centred text ends half its width past the middle: 40 wide in a box of 100 puts the caret at
    // 70.
    if (layout.alignment == NSTextAlignment::Center) x = box.midX() + shownWidth / 2;
    if (layout.alignment == NSTextAlignment::Right) x = box.maxX() - kCaretWidth;
    const double height = font.lineHeight();
    canvas.fillRect(CGRectMake(x, bounds.midY() - height / 2, kCaretWidth, height), 1, colors::kTint);
}

void paintTextView(UITextView& textView, PaintContext& context) {
    Canvas& canvas = context.canvas;
    const CGRect bounds = textView.bounds();
    const UIFont& font = *textView.font();
    const bool empty = textView.text().empty();
    const Color color = textView.textColor() ? Color::of(*textView.textColor()) : Color{};
    const std::string& text = empty ? textView.placeholder() : textView.text();
    constexpr double inset = 8, side = 5;
    const double width = std::max(0.0, bounds.width() - 2 * side);
    const auto lines = TextMeasure::wrapLines(text, width, font, NSLineBreakMode::ByWordWrapping);
    const double lineHeight = font.lineHeight();
    TextLayout layout;
    layout.maxLines = 0;
    layout.lineBreak = NSLineBreakMode::ByWordWrapping;
    layout.topAligned = true;
    // Room for every line the layout counts, and for what shows below them.
    const double height = std::max(static_cast<double>(lines.size() + 1) * lineHeight,
                                   bounds.maxY() - inset);
    // In content coordinates: the text scrolls with the offset.
    const CGRect box = CGRectMake(side, inset, width, height);
    if (!text.empty()) {
        canvas.drawText({TextRun{text, font.pointSize(), font.isBold(), empty ? colors::kPlaceholderText : color}},
                        box, layout);
    }
    if (!textView.isFirstResponder()) return;
    double x = side, y = inset;
    // The caret follows the last wrapped line: with three lines of height 20, y is 8 + 2 * 20 =
    // 48. An empty view keeps it at the start, whatever the placeholder's length.
    if (!empty && !lines.empty()) {
        x += canvas.textWidth({TextRun{lines.back(), font.pointSize(), font.isBold(), Color{}}});
        y += static_cast<double>(lines.size() - 1) * lineHeight;
        // After a closing newline the caret goes to the start of the next line, 68 in that
        // example.
        if (text.back() == '\n') {
            x = side;
            y += lineHeight;
        }
    }
    // A full last line would push the caret out of the text's width, so x is capped: at 313 in a
    // view 320 wide.
    canvas.fillRect(CGRectMake(std::min(x, side + width - kCaretWidth), y, kCaretWidth, lineHeight), 1,
                    colors::kTint);
}

}  // namespace

bool paintTextInput(UIView& view, PaintContext& context) {
    if (auto* field = dynamic_cast<UITextField*>(&view)) {
        paintField(*field, context);
        return true;
    }
    if (auto* textView = dynamic_cast<UITextView*>(&view)) {
        const CGPoint offset = textView->bounds().origin;
        context.canvas.save();
        context.canvas.translate(-offset.x, -offset.y);
        paintTextView(*textView, context);
        context.canvas.restore();
        return true;
    }
    return false;
}

}  // namespace platform::render

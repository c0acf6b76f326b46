/*
 * Paints tables and their rows in two passes around the subviews. The pass below lays down row
 * backgrounds, the selection and the header bands, which the subviews then cover; the pass above
 * adds accessory marks and separators, which must stay on top. Each pass returns true for a cell
 * or a table, even when it had nothing to draw, and false for other views, so that the caller can
 * go on to the next painter.
 */
#include "platform/ui/render/Painters.h"
#include "platform/ui/UITableView.h"

namespace platform::render {

namespace {

void paintChevron(Canvas& canvas, const CGRect& bounds) {
    // The mark's 8 points end 15 short of the right edge: in a row 320 wide x is 297 and the tip
    // is at 303.5.
    const double x = bounds.width() - 15 - 8, y = bounds.midY();
    canvas.strokeLines({{x, y - 6.5}, {x + 6.5, y}, {x, y + 6.5}}, 2, Color::rgb(0xc7c7cc));
}

void paintCheckmark(Canvas& canvas, const CGRect& bounds) {
    // In a row 320 wide the stroke runs from 291 to 305, the same right margin as the other marks.
    const double x = bounds.width() - 15 - 14, y = bounds.midY();
    canvas.strokeLines({{x, y}, {x + 4.5, y + 5}, {x + 14, y - 6}}, 2, colors::kTint);
}

void paintDetailButton(Canvas& canvas, const CGRect& bounds) {
    const CGRect circle = CGRectMake(bounds.width() - 15 - 22, bounds.midY() - 11, 22, 22);
    canvas.strokeEllipse(circle, 1, colors::kTint);
    TextLayout layout;
    layout.alignment = NSTextAlignment::Center;
    canvas.drawText({TextRun{"i", 15, true, colors::kTint}}, circle, layout);
}

bool paintCell(UITableViewCell& cell, PaintContext& context) {
    const CGRect bounds{{0, 0}, cell.bounds().size};
    // Rows are white unless they have a colour of their own.
    if (!cell.backgroundColor()) context.canvas.fillRect(bounds, 0, Color::grey(1));
    // Filled after the background, so the selection covers it, and before the subviews, so the
    // row's content stays readable.
    if (cell.isSelected() && cell.selectionStyle() != UITableViewCellSelectionStyle::None) {
        context.canvas.fillRect(bounds, 0, colors::kSelectedRow);
    }
    return true;
}

void paintAccessory(UITableViewCell& cell, Canvas& canvas) {
    // A view of the cell's own takes the place of the drawn mark.
    if (cell.accessoryView()) return;
    const CGRect bounds{{0, 0}, cell.bounds().size};
    switch (cell.accessoryType()) {
    case UITableViewCellAccessoryType::None: break;
    case UITableViewCellAccessoryType::DisclosureIndicator: paintChevron(canvas, bounds); break;
    case UITableViewCellAccessoryType::Checkmark: paintCheckmark(canvas, bounds); break;
    case UITableViewCellAccessoryType::DetailDisclosureButton: paintDetailButton(canvas, bounds); break;
    }
}

}  // namespace

bool paintTableBelow(UIView& view, PaintContext& context) {
    if (auto* cell = dynamic_cast<UITableViewCell*>(&view)) return paintCell(*cell, context);
    auto* table = dynamic_cast<UITableView*>(&view);
    if (!table) return false;
    const CGRect bounds = table->bounds();
    if (!table->backgroundColor() && table->style() == UITableViewStyle::Grouped) {
        context.canvas.fillRect(CGRect{{0, 0}, bounds.size}, 0, colors::kGroupedBackground);
    }
    if (table->style() == UITableViewStyle::Plain) {
        // Titled section headers sit on a grey band (in content coordinates).
        context.canvas.save();
        // With the table scrolled by 100, a header at 120 in the content lands at 20 on the
        // canvas.
        context.canvas.translate(-bounds.minX(), -bounds.minY());
        for (int section = 0; section < table->numberOfSections(); ++section) {
            const CGRect header = table->rectForHeaderInSection(section);
            if (header.height() > 0 && header.intersects(bounds) && !table->headerTitleForSection(section).empty()) {
                context.canvas.fillRect(header, 0, colors::kBar);
            }
        }
        context.canvas.restore();
    }
    return true;
}

bool paintTableAbove(UIView& view, PaintContext& context) {
    if (auto* cell = dynamic_cast<UITableViewCell*>(&view)) {
        paintAccessory(*cell, context.canvas);
        return true;
    }
    auto* table = dynamic_cast<UITableView*>(&view);
    if (!table) return false;
    // The view is still a table, so the answer is true though no lines are drawn.
    if (table->separatorStyle() != UITableViewCellSeparatorStyle::SingleLine) return true;
    // Hairlines under the rows, from the text's edge (in content coordinates).
    for (const auto& cell : table->visibleCells()) {
        if (!cell->isShownOnScreen()) continue;
        const CGRect frame = cell->frame();
        // No shift is made here, so the canvas must already follow the scrolling. A row 320 wide
        // from 0 to 44 gets its line from x 15 to 320, at 43.5 to 44.
        context.canvas.fillRect(CGRectMake(frame.minX() + 15, frame.maxY() - 0.5, frame.width() - 15, 0.5), 0,
                                colors::kSeparator);
    }
    return true;
}

}  // namespace platform::render

/*
 * Draws the wheels of pickers and date pickers, both through PickerWheels, so one routine lays out
 * rows around the middle for either.
 */
#include "platform/ui/render/Painters.h"
#include "platform/ui/PickerWheels.h"

#include <cmath>
#include <cstdlib>

namespace platform::render {

namespace {

// Rows around the selected one in the middle, fading away from it, between
// two hairlines that mark the selection.
void paintWheels(const PickerWheels& wheels, const CGSize& size, Canvas& canvas) {
    canvas.save();
    // The outermost rows can reach past the view's edges and are cut off here.
    canvas.clip(CGRect{{0, 0}, size}, 0);
    const double middle = size.height / 2;
    TextLayout layout;
    layout.alignment = NSTextAlignment::Center;
    for (int wheel = 0; wheel < wheels.count(); ++wheel) {
        const CGRect frame = wheels.wheelFrame(wheel);
        const double row = wheels.rowHeight(wheel);
        // Rounded up so that partly visible rows are drawn: height 216 and rows of 44 give 108 /
        // 44, so 3 rows each way.
        const int reach = static_cast<int>(std::ceil(middle / row));
        for (int steps = -reach; steps <= reach; ++steps) {
            const std::string title = wheels.title(wheel, steps);
            // A step without a title leaves its place blank.
            if (title.empty()) continue;
            // With those sizes one step away gives about 0.67, and three steps reach the floor of
            // 0.2.
            const double fade = 1 - std::min(0.8, std::abs(steps) * row / middle * 0.8);
            const Color ink = steps == 0 ? Color{} : Color::grey(0.45, fade);
            canvas.drawText({TextRun{title, steps == 0 ? 21.0 : 19.0, false, ink}},
                            CGRectMake(frame.minX() + 4, middle + steps * row - row / 2, frame.width() - 8, row),
                            layout);
        }
    }
    // The first wheel's row height places the lines across all wheels; with no wheels, 44 keeps
    // them apart.
    const double row = wheels.count() > 0 ? wheels.rowHeight(0) : 44;
    canvas.fillRect(CGRectMake(0, middle - row / 2 - 0.5, size.width, 0.5), 0, colors::kSeparator);
    canvas.fillRect(CGRectMake(0, middle + row / 2, size.width, 0.5), 0, colors::kSeparator);
    canvas.restore();
}

}  // namespace

bool paintWheel(UIView& view, PaintContext& context) {
    if (auto* picker = dynamic_cast<UIPickerView*>(&view)) {
        paintWheels(PickerWheels(*picker), picker->bounds().size, context.canvas);
        return true;
    }
    if (auto* picker = dynamic_cast<UIDatePicker*>(&view)) {
        paintWheels(PickerWheels(*picker), picker->bounds().size, context.canvas);
        return true;
    }
    return false;
}

}  // namespace platform::render

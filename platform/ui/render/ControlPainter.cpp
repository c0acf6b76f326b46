/*
 * Draws four stock controls, the switch, the segmented control, the page dots and the spinner,
 * through the canvas of the paint context. paintControl finds the view's type and hands it to the
 * matching painter. The painters place everything from the size of the bounds with the origin at
 * the top left, so the canvas must already be moved to the view. What they draw follows from the
 * control's state; only the spinner also depends on the context's clock, and it alone reports back
 * that it is animating.
 */
#include "platform/ui/render/Painters.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UIPageControl.h"
#include "platform/ui/UISegmentedControl.h"
#include "platform/ui/UISwitch.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace platform::render {

namespace {

// The track is a fixed 51 by 31 centred in the bounds, so another view size moves the switch but
// does not scale it.
void paintSwitch(const UISwitch& control, Canvas& canvas) {
    const CGSize size = control.bounds().size;
    const CGRect track = CGRectMake(size.width / 2 - 25.5, size.height / 2 - 15.5, 51, 31);
    const bool on = control.isOn();
    if (on) {
        canvas.fillRect(track, 15.5, control.onTintColor ? Color::of(*control.onTintColor) : Color::rgb(0x4cd964));
    } else {
        canvas.fillRect(track, 15.5, Color::grey(1));
        // Inset by half the 1.5 line, so that a stroke centred on its path stays within the track;
        // the radius shrinks by the same 0.75.
        canvas.strokeRect(CGRectMake(track.minX() + 0.75, track.minY() + 0.75, 49.5, 29.5), 14.75, 1.5,
                          Color::rgb(0xe5e5ea));
    }
    // The 28 point knob keeps a margin of 1.5 to the track. In a view 51 wide it starts at 21.5
    // when on and at 1.5 when off.
    const CGRect knob = CGRectMake(on ? track.maxX() - 29.5 : track.minX() + 1.5, track.minY() + 1.5, 28, 28);
    // The shadow is the knob's circle one point lower, and goes down first so that the knob leaves
    // only its lower rim showing.
    canvas.fillEllipse(CGRectMake(knob.minX(), knob.minY() + 1, knob.width(), knob.height()), Color{0, 0, 0, 0.12});
    canvas.fillEllipse(knob, Color::grey(1));
    canvas.strokeEllipse(knob, 0.5, Color{0, 0, 0, 0.1});
    // Half-transparent white over the finished switch makes it look faded, so this has to come
    // last.
    if (!control.isEnabled()) canvas.fillRect(track, 15.5, Color::grey(1, 0.5));
}

// Outlined in the tint; the selected segment is filled with it and its
// title is cut out of the fill, so that it shows in whatever lies under the
// control (a white control on a coloured bar reads in the bar's colour).
void paintSegments(const UISegmentedControl& control, Canvas& canvas) {
    const CGSize size = control.bounds().size;
    const int count = control.numberOfSegments();
    // Also keeps the division by count below from meeting a zero.
    if (count <= 0) return;
    const Color tint = control.tintColor ? Color::of(*control.tintColor) : colors::kTint;
    const CGRect outline = CGRectMake(0.5, 0.5, size.width - 1, size.height - 1);
    const double width = size.width / count;
    const int selected = control.selectedSegmentIndex();
    // eraseText cuts only into the group being drawn, so the fill and the titles have to share
    // this one.
    canvas.beginGroup();
    // An index out of range selects nothing: no segment is filled, and every title is drawn in the
    // tint.
    if (selected >= 0 && selected < count) {
        canvas.save();
        // Rounds the outer corners of a first or last segment's fill. The save and restore around
        // it keep the clip off the outline, dividers and titles.
        canvas.clip(outline, 4);
        canvas.fillRect(CGRectMake(width * selected, 0, width, size.height), 0, tint);
        canvas.restore();
    }
    canvas.strokeRect(outline, 4, 1, tint);
    TextLayout layout;
    layout.alignment = NSTextAlignment::Center;
    for (int i = 0; i < count; ++i) {
        // Dividers straddle the inner boundaries: with segments 100 wide the first covers 99.5 to
        // 100.5.
        if (i > 0) canvas.fillRect(CGRectMake(width * i - 0.5, 0, 1, size.height), 0, tint);
        const CGRect box = CGRectMake(width * i + 2, 0, width - 4, size.height);
        if (i == selected) {
            // The fill is already in the group by now, which the cut depends on.
            canvas.eraseText({TextRun{control.titleForSegmentAtIndex(i), 13, false, Color{}}}, box, layout);
        } else {
            canvas.drawText({TextRun{control.titleForSegmentAtIndex(i), 13, false, tint}}, box, layout);
        }
    }
    canvas.endGroup(1);
}

void paintPageDots(const UIPageControl& control, Canvas& canvas) {
    const int pages = control.numberOfPages;
    // Past this check pages is at least 1, so the slot division below is sound.
    if (pages <= 0 || (control.hidesForSinglePage && pages == 1)) return;
    const CGSize size = control.bounds().size;
    const CGSize row = control.sizeForNumberOfPages(pages);
    // Takes the margins out of the row to get one dot's width: a row of 75 with 5 pages and a
    // margin of 10 gives (75 - 40) / 5 = 7.
    const double slot = (row.width - (pages - 1) * control.dotMargin) / pages;
    const Color current =
        control.currentPageIndicatorTintColor ? Color::of(*control.currentPageIndicatorTintColor) : Color::grey(1);
    const Color other =
        control.pageIndicatorTintColor ? Color::of(*control.pageIndicatorTintColor) : Color::grey(1, 0.3);
    // A row wider than the view starts at a negative x and runs over both sides equally.
    double x = size.width / 2 - row.width / 2;
    for (int i = 0; i < pages; ++i, x += slot + control.dotMargin) {
        const bool isCurrent = i == control.currentPage;
        // With dot pictures a page shows its own (either standing in for a
        // missing other), centred in its slot; else a tinted circle.
        const auto& picture = isCurrent && control.currentDotImage ? control.currentDotImage
                              : control.dotImage                   ? control.dotImage
                                                                   : control.currentDotImage;
        // Pictures keep their own size and are not fitted to the slot, so a large one reaches into
        // its neighbours.
        if (picture) {
            const CGSize own = picture->size();
            canvas.drawImage(picture, CGRectMake(x + (slot - own.width) / 2, size.height / 2 - own.height / 2,
                                                 own.width, own.height));
        } else {
            canvas.fillEllipse(CGRectMake(x, size.height / 2 - slot / 2, slot, slot), isCurrent ? current : other);
        }
    }
}

// Twelve spokes, the brightest going round once a second.
void paintSpinner(const UIActivityIndicatorView& spinner, PaintContext& context) {
    // A stopped spinner that does not hide is still drawn, at rest with its top spoke brightest.
    if (!spinner.isAnimating() && spinner.hidesWhenStopped) return;
    const CGSize size = spinner.bounds().size;
    const bool large = spinner.style() == UIActivityIndicatorViewStyle::WhiteLarge;
    const Color ink = spinner.color ? Color::of(*spinner.color)
                      : spinner.style() == UIActivityIndicatorViewStyle::Gray ? Color::grey(0.5)
                                                                               : Color::grey(1);
    const double outer = large ? 18 : 10, inner = outer * 0.5, width = large ? 3.5 : 2;
    // Twelve steps to a second of context.now: at 2.3 the floor of 27.6 is 27, and 27 % 12 makes
    // spoke 3 the brightest.
    const int lead = spinner.isAnimating() ? static_cast<int>(std::floor(context.now * 12)) % 12 : 0;
    for (int i = 0; i < 12; ++i) {
        // The quarter turn taken off puts spoke 0 at the top; with y growing downwards, higher
        // spokes follow clockwise.
        const double angle = i * std::numbers::pi / 6 - std::numbers::pi / 2;
        // Steps since the bright spoke stood here; adding 12 keeps the remainder from going
        // negative. With lead 3, spoke 3 has age 0, spoke 2 age 1 and spoke 4 age 11.
        const int age = (lead - i + 12) % 12;
        const CGPoint from{size.width / 2 + std::cos(angle) * inner, size.height / 2 + std::sin(angle) * inner};
        const CGPoint to{size.width / 2 + std::cos(angle) * outer, size.height / 2 + std::sin(angle) * outer};
        // Dividing by 14 and not 12 keeps the oldest spoke visible: age 11 leaves about 0.21 of
        // the ink's alpha.
        context.canvas.strokeLines({from, to}, width, ink.withAlpha(ink.alpha * (1 - age / 14.0)));
    }
    // The flag is only ever set here, not cleared, so a stopped spinner cannot undo what a running
    // view has reported.
    if (spinner.isAnimating()) context.animating = true;
}

}  // namespace

// The casts match subclasses too. True means the view was one of these controls, even if its
// painter drew nothing, as with a hidden spinner or a page control without pages.
bool paintControl(UIView& view, PaintContext& context) {
    if (auto* control = dynamic_cast<UISwitch*>(&view)) {
        paintSwitch(*control, context.canvas);
        return true;
    }
    if (auto* control = dynamic_cast<UISegmentedControl*>(&view)) {
        paintSegments(*control, context.canvas);
        return true;
    }
    if (auto* control = dynamic_cast<UIPageControl*>(&view)) {
        paintPageDots(*control, context.canvas);
        return true;
    }
    if (auto* spinner = dynamic_cast<UIActivityIndicatorView*>(&view)) {
        paintSpinner(*spinner, context);
        return true;
    }
    return false;
}

}  // namespace platform::render

/*
 * Paints the backgrounds and hairlines of the navigation, tab, tool and search bars, and a status
 * bar with clock, signal, carrier and battery. paintBar and paintBarAbove find the kind of bar by
 * cast and return whether they handled the view. The line under a navigation bar is drawn with its
 * background, while the line over a bottom bar belongs to paintBarAbove.
 */
#include "platform/ui/render/Painters.h"
#include "platform/ui/UINavigationBar.h"
#include "platform/ui/UISearchBar.h"
#include "platform/ui/UITabBar.h"
#include "platform/ui/UIToolbar.h"

#include <ctime>

namespace platform::render {

namespace {

Color barColor(const std::shared_ptr<UIColor>& tint) { return tint ? Color::of(*tint) : colors::kBar; }

void paintNavigationBar(UINavigationBar& bar, PaintContext& context) {
    Canvas& canvas = context.canvas;
    // The bar's look reaches up under the status bar, as on the phone.
    const CGSize size = bar.bounds().size;
    // The canvas has the bar's own origin, so the strip above it has negative y: with a status bar
    // of 20 and a bar of 44, the area runs from -20 to 44 and is 64 high.
    const CGRect area = CGRectMake(0, -UINavigationBar::statusBarHeight, size.width,
                                   size.height + UINavigationBar::statusBarHeight);
    // The picture wins over any colour. The tint, or the default bar colour, is filled in only
    // when the bar has no background colour of its own.
    if (auto image = bar.backgroundImageForBarMetrics(UIBarMetrics::Default)) {
        paintPicture(context, image, area, UIViewContentMode::ScaleToFill);
    } else if (!bar.backgroundColor()) {
        canvas.fillRect(area, 0, barColor(bar.barTintColor));
    }
    if (bar.shadowImage) {
        // An empty image (no size) is no line at all.
        const CGSize shadow = bar.shadowImage->size();
        if (shadow.width > 0 && shadow.height > 0)
            paintPicture(context, bar.shadowImage, CGRectMake(0, size.height, size.width, 0.5),
                         UIViewContentMode::ScaleToFill);
    } else {
        // The default line takes the last half point inside the bar, whereas a shadow picture
        // starts at the lower edge and hangs below it.
        canvas.fillRect(CGRectMake(0, size.height - 0.5, size.width, 0.5), 0, Color{0, 0, 0, 0.3});
    }
}

// Shared by tab bars and toolbars, with the same order of choice as the navigation bar: picture,
// then the view's own background colour, then tint.
void paintBottomBar(const CGSize& size, const std::shared_ptr<UIImage>& background, const std::shared_ptr<UIColor>& tint,
                    const UIView& bar, PaintContext& context) {
    if (background) {
        paintPicture(context, background, CGRect{{0, 0}, size}, UIViewContentMode::ScaleToFill);
    } else if (!bar.backgroundColor()) {
        context.canvas.fillRect(CGRect{{0, 0}, size}, 0, barColor(tint));
    }
}

}  // namespace

bool paintBar(UIView& view, PaintContext& context) {
    Canvas& canvas = context.canvas;
    if (auto* bar = dynamic_cast<UINavigationBar*>(&view)) {
        paintNavigationBar(*bar, context);
        return true;
    }
    if (auto* bar = dynamic_cast<UITabBar*>(&view)) {
        paintBottomBar(bar->bounds().size, bar->backgroundImage, bar->barTintColor, *bar, context);
        return true;
    }
    if (auto* bar = dynamic_cast<UIToolbar*>(&view)) {
        // A toolbar passes no picture, so only its colours count.
        paintBottomBar(bar->bounds().size, nullptr, bar->barTintColor, *bar, context);
        return true;
    }
    if (auto* bar = dynamic_cast<UISearchBar*>(&view)) {
        if (bar->backgroundImage) {
            paintPicture(context, bar->backgroundImage, CGRect{{0, 0}, bar->bounds().size},
                         UIViewContentMode::ScaleToFill);
        } else if (!bar->backgroundColor()) {
            // Without a tint the search bar falls back to a grey of its own, not to the colour
            // barColor gives the other bars.
            canvas.fillRect(CGRect{{0, 0}, bar->bounds().size}, 0,
                            bar->barTintColor ? Color::of(*bar->barTintColor) : Color::rgb(0xc9c9ce));
        }
        return true;
    }
    return false;
}

bool paintBarAbove(UIView& view, PaintContext& context) {
    // The hairline over the bottom bars.
    const CGSize size = view.bounds().size;
    if (auto* bar = dynamic_cast<UITabBar*>(&view)) {
        if (bar->shadowImage) {
            // The picture lies just outside the bar, from -0.5 to 0; the default line takes the
            // first half point inside it.
            paintPicture(context, bar->shadowImage, CGRectMake(0, -0.5, size.width, 0.5),
                         UIViewContentMode::ScaleToFill);
        } else {
            context.canvas.fillRect(CGRectMake(0, 0, size.width, 0.5), 0, Color{0, 0, 0, 0.3});
        }
        return true;
    }
    if (dynamic_cast<UIToolbar*>(&view)) {
        context.canvas.fillRect(CGRectMake(0, 0, size.width, 0.5), 0, Color{0, 0, 0, 0.3});
        return true;
    }
    return false;
}

void paintStatusBar(PaintContext& context, double width, bool light) {
    Canvas& canvas = context.canvas;
    const Color ink = light ? Color::grey(1) : Color{};
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // "%H:%M" needs five characters and the closing zero, so eight are enough.
    char clock[8];
    std::strftime(clock, sizeof clock, "%H:%M", &local);
    TextLayout layout;
    layout.alignment = NSTextAlignment::Center;
    // The clock is centred over the full width, so the items at the sides do not shift it.
    canvas.drawText({TextRun{clock, 12, true, ink}}, CGRectMake(0, 0, width, 20), layout);
    layout.alignment = NSTextAlignment::Left;
    // Signal dots and the carrier on the left, the battery on the right.
    for (int i = 0; i < 5; ++i) canvas.fillEllipse(CGRectMake(6 + i * 6.5, 7, 5.5, 5.5), ink);
    canvas.drawText({TextRun{"Veltrona", 12, false, ink}}, CGRectMake(41, 0, 80, 20), layout);
    // Everything in the battery is measured from the right edge: at a width of 375 the case spans
    // 343 to 367 and its knob 368 to 369.5.
    const CGRect battery = CGRectMake(width - 32, 5.5, 24, 10.5);
    canvas.strokeRect(battery, 2.5, 1, ink.withAlpha(0.5));
    canvas.fillRect(CGRectMake(battery.maxX() + 1, 8.5, 1.5, 4.5), 1, ink.withAlpha(0.5));
    // The filling is inset by 2 on each side and drawn full; no charge level is read.
    canvas.fillRect(CGRectMake(battery.minX() + 2, battery.minY() + 2, battery.width() - 4, battery.height() - 4), 1,
                    ink);
}

}  // namespace platform::render

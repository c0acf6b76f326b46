#pragma once
// The painters of the view kinds, one file each kind. The walk over the
// tree (ScreenPainter) paints a view's background, then what its kind draws
// below its subviews, the subviews, what its kind draws above them, and its
// border. Everything is in the view's own coordinates.

#include "platform/ui/render/PaintContext.h"
#include "platform/ui/NSAttributedString.h"
#include "platform/ui/UIFont.h"
#include "platform/ui/UIView.h"

#include <optional>
#include <string>
#include <vector>

namespace platform {
class UIImage;
}

namespace platform::render {

// The kind's drawing below and above the subviews.
void paintBelowSubviews(UIView& view, PaintContext& context);
void paintAboveSubviews(UIView& view, PaintContext& context);

// Text: the runs of a plain or attributed text.
std::vector<TextRun> runsOf(const std::string& text, const std::optional<NSAttributedString>& attributed,
                            const UIFont& font, const Color& color);

// Pictures: placed in the rectangle by the content mode; a picture the
// bundle lacks shows as an outline with its name.
void paintPicture(PaintContext& context, const std::shared_ptr<UIImage>& image, const CGRect& rect,
                  UIViewContentMode mode);
void paintMissingPicture(PaintContext& context, const CGRect& rect, const std::string& name);

// The status bar over everything: carrier, time and battery, black or white.
void paintStatusBar(PaintContext& context, double width, bool light);

// The kinds (each in its own file).
bool paintLabel(UIView& view, PaintContext& context);
bool paintButton(UIView& view, PaintContext& context);
bool paintTextInput(UIView& view, PaintContext& context);
bool paintImageView(UIView& view, PaintContext& context);
bool paintTableBelow(UIView& view, PaintContext& context);
bool paintTableAbove(UIView& view, PaintContext& context);
bool paintBar(UIView& view, PaintContext& context);
bool paintBarAbove(UIView& view, PaintContext& context);
bool paintControl(UIView& view, PaintContext& context);
bool paintWheel(UIView& view, PaintContext& context);
bool paintWebPage(UIView& view, PaintContext& context);
bool paintDrawnPicture(UIView& view, PaintContext& context);

}  // namespace platform::render

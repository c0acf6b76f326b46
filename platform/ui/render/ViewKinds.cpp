/*
 * Tries the painters in order until one returns true, so a view is drawn as one kind in each pass,
 * and an earlier painter wins over a later one.
 */
#include "platform/ui/render/Painters.h"

namespace platform::render {

void paintBelowSubviews(UIView& view, PaintContext& context) {
    paintDrawnPicture(view, context) || paintLabel(view, context) || paintButton(view, context) ||
        paintTextInput(view, context) || paintImageView(view, context) || paintTableBelow(view, context) ||
        paintBar(view, context) || paintControl(view, context) || paintWheel(view, context) ||
        paintWebPage(view, context);
}

void paintAboveSubviews(UIView& view, PaintContext& context) {
    paintTableAbove(view, context) || paintBarAbove(view, context);
}

}  // namespace platform::render

/*
 * Keeps measuring and drawing of a padded label in agreement: both shrink the given rectangle by
 * the same padding. The size queries run through textRectForBounds, which measures the text in the
 * reduced space and adds the padding back. Changing the padding therefore affects the drawn text
 * and the reported size together.
 */
#include "app/ui/controls/HMLabel.h"

#include "app/ui/ColorConstants.h"
#include "app/ui/FontConstants.h"

#include <limits>

using namespace platform;

HMLabel::HMLabel(std::shared_ptr<UIFont> font, std::shared_ptr<UIColor> color) {
    setTextColor(std::move(color));
    setFont(std::move(font));
}

HMLabel::HMLabel(HMLabelStyle style, std::string text) {
    setStyle(style);
    setText(std::move(text));
    setTextAlignment(NSTextAlignment::Center);
    setBackgroundColor(UIColor::clearColor());
}

// Touches font and text colour only. The switch has no default, so a new enumerator leaves both
// unchanged until it gets a case.
void HMLabel::setStyle(HMLabelStyle style) {
    switch (style) {
    case HMLabelStyle::Style_44:
        setFont(uifont::font4());
        setTextColor(uicolor::color4());
        break;
    case HMLabelStyle::Style_43:
        setFont(uifont::font4());
        setTextColor(uicolor::color3());
        break;
    case HMLabelStyle::Style_33:
        setFont(uifont::font3());
        setTextColor(uicolor::color3());
        break;
    case HMLabelStyle::Style_32:
        setFont(uifont::font3());
        setTextColor(uicolor::color2());
        break;
    case HMLabelStyle::Style_23:
        setFont(uifont::font2());
        setTextColor(uicolor::color3());
        break;
    case HMLabelStyle::Style_34:
        setFont(uifont::font3());
        setTextColor(uicolor::color4());
        break;
    }
}

CGRect HMLabel::textDrawingRect() const { return UIEdgeInsetsInsetRect(bounds(), padding); }

CGRect HMLabel::textRectForBounds(CGRect rect, int numberOfLines) const {
    const CGRect inner = UIEdgeInsetsInsetRect(rect, padding);
    // Calls the base version by name, since the override would come back here and recurse without
    // end. With 10 of padding left and right and 5 above and below, a width of 100 measures text
    // in 80; text of 60 by 20 then gives 80 by 30.
    CGSize text = UILabel::sizeThatFits(inner.size);
    // The base measurement already respects the label's own line limit, so the cap is needed only
    // for a different one; 0 means no limit.
    if (numberOfLines > 0 && numberOfLines != this->numberOfLines()) {
        text.height = std::min(text.height, font()->lineHeight() * numberOfLines);
    }
    return CGRectMake(inner.origin.x - padding.left, inner.origin.y - padding.top,
                      text.width + padding.left + padding.right, text.height + padding.top + padding.bottom);
}

CGSize HMLabel::sizeThatFits(CGSize size) const {
    return textRectForBounds(CGRectMake(0, 0, size.width, size.height), numberOfLines()).size;
}

CGSize HMLabel::intrinsicContentSize() const {
    const double unlimited = std::numeric_limits<double>::max();
    const double width =
        (numberOfLines() != 1 && preferredMaxLayoutWidth() > 0) ? preferredMaxLayoutWidth() : unlimited;
    return sizeThatFits({width, unlimited});
}

/*
 * Stores a label's text and works out the size it needs. The setters here that affect measuring
 * mark the intrinsic size stale, and the size queries end in sizeThatFits after choosing the width
 * to wrap at.
 */
#include "platform/ui/UILabel.h"

#include <limits>

namespace platform {

void UILabel::setText(std::string text) {
    text_ = std::move(text);
    attributedText_.reset();
    invalidateIntrinsicContentSize();
}

void UILabel::setAttributedText(NSAttributedString text) {
    // Taken before the move below empties the argument; screenText and multi-line measuring read
    // this plain copy.
    text_ = text.string();
    attributedText_ = std::move(text);
    invalidateIntrinsicContentSize();
}

void UILabel::setFont(std::shared_ptr<UIFont> font) {
    // A null font falls back to the default, as sizeThatFits dereferences font_.
    font_ = font ? std::move(font) : UIFont::defaultFont();
    invalidateIntrinsicContentSize();
}

void UILabel::setNumberOfLines(int lines) {
    numberOfLines_ = lines;
    invalidateIntrinsicContentSize();
}

void UILabel::setPreferredMaxLayoutWidth(double width) {
    preferredMaxLayoutWidth_ = width;
    invalidateIntrinsicContentSize();
}

CGSize UILabel::intrinsicContentSize() const {
    // With a preferred width of 200, a label of 0 or 3 lines wraps at 200, while a one-line label
    // ignores it and is measured unbounded.
    double width = (numberOfLines_ != 1 && preferredMaxLayoutWidth_ > 0) ? preferredMaxLayoutWidth_
                                                                         : std::numeric_limits<double>::max();
    return sizeThatFits({width, std::numeric_limits<double>::max()});
}

CGFloat UILabel::intrinsicHeightForWidth(CGFloat width) const {
    if (numberOfLines_ == 1 || preferredMaxLayoutWidth_ > 0) return intrinsicContentSize().height;
    return sizeThatFits({width, std::numeric_limits<double>::max()}).height;
}

CGSize UILabel::sizeThatFits(CGSize size) const {
    // One-line results ignore the offered size, so they may be wider than it.
    if (numberOfLines_ == 1 && attributedText_) return attributedText_->size(*font_);
    if (numberOfLines_ == 1) {
        CGSize single = TextMeasure::sizeWithAttributes(text_, *font_);
        // One line: the text's own width, its first line's height.
        return {single.width, text_.empty() ? 0 : font_->lineHeight()};
    }
    return TextMeasure::boundingRect(text_, size, *font_, numberOfLines_, lineBreakMode_);
}

}  // namespace platform

#pragma once

#include "platform/ui/NSAttributedString.h"
#include "platform/ui/TextMeasure.h"
#include "platform/ui/UIFont.h"
#include "platform/ui/UIView.h"

namespace platform {

class UILabel : public UIView {
public:
    UILabel() { setUserInteractionEnabled(false); }
    explicit UILabel(CGRect frame) : UIView(frame) { setUserInteractionEnabled(false); }

    const std::string& text() const { return text_; }
    // Plain text; drops any attributed text.
    void setText(std::string text);
    const std::optional<NSAttributedString>& attributedText() const { return attributedText_; }
    // The label's text becomes the attributed text's string.
    void setAttributedText(NSAttributedString text);
    std::shared_ptr<UIFont> font() const { return font_; }
    void setFont(std::shared_ptr<UIFont> font);
    std::shared_ptr<UIColor> textColor() const { return textColor_; }
    void setTextColor(std::shared_ptr<UIColor> color) { textColor_ = std::move(color); }
    NSTextAlignment textAlignment() const { return alignment_; }
    void setTextAlignment(NSTextAlignment alignment) { alignment_ = alignment; }
    // 0 means as many lines as the text needs.
    int numberOfLines() const { return numberOfLines_; }
    void setNumberOfLines(int lines);
    NSLineBreakMode lineBreakMode() const { return lineBreakMode_; }
    void setLineBreakMode(NSLineBreakMode mode) { lineBreakMode_ = mode; }
    bool adjustsFontSizeToFitWidth() const { return adjustsFontSizeToFitWidth_; }
    void setAdjustsFontSizeToFitWidth(bool adjusts) { adjustsFontSizeToFitWidth_ = adjusts; }
    // The width at which a multi-line label wraps for its content size.
    double preferredMaxLayoutWidth() const { return preferredMaxLayoutWidth_; }
    void setPreferredMaxLayoutWidth(double width);

    CGSize intrinsicContentSize() const override;
    // A multi-line label without a preferred width wraps at the width it is
    // laid out at.
    CGFloat intrinsicHeightForWidth(CGFloat width) const override;
    CGSize sizeThatFits(CGSize size) const override;
    // Where the text is drawn: the bounds, which a label keeping a margin
    // around its text narrows (the phone's drawTextInRect: override).
    virtual CGRect textDrawingRect() const { return {{0, 0}, bounds().size}; }

    std::string screenKind() const override { return "label"; }
    std::string screenText() const override { return text_; }
    std::string typeName() const override { return "UILabel"; }

private:
    std::string text_;
    std::optional<NSAttributedString> attributedText_;
    std::shared_ptr<UIFont> font_ = UIFont::defaultFont();
    std::shared_ptr<UIColor> textColor_ = UIColor::blackColor();
    NSTextAlignment alignment_ = NSTextAlignment::Natural;
    int numberOfLines_ = 1;
    NSLineBreakMode lineBreakMode_ = NSLineBreakMode::ByTruncatingTail;
    bool adjustsFontSizeToFitWidth_ = false;
    double preferredMaxLayoutWidth_ = 0;
};

}  // namespace platform

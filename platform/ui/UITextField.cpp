/*
 * Edits a line of text and keeps its focus state, delegate and side views in step. Typing and
 * deleting both end in replaceCharacters, which fits the range to the text, asks the delegate,
 * then changes the text and sends the event; setText and clear change the text without it. Gaining
 * or losing focus runs in a fixed order: ask the delegate, move the focus, refresh the side views,
 * then tell the delegate and send the event.
 */
#include "platform/ui/UITextField.h"

namespace platform {

namespace {
// Maps a mode and the editing state to visibility; a mode value outside the enumerators counts as
// hidden.
bool showsSideView(UITextFieldViewMode mode, bool editing) {
    switch (mode) {
    case UITextFieldViewMode::Never: return false;
    case UITextFieldViewMode::WhileEditing: return editing;
    case UITextFieldViewMode::UnlessEditing: return !editing;
    case UITextFieldViewMode::Always: return true;
    }
    return false;
}
}  // namespace

void UITextField::setText(std::string text) {
    text_ = std::move(text);
    // The intrinsic width is measured from the text, so a layout that relies on it has to be told.
    invalidateIntrinsicContentSize();
}

void UITextField::setLeftView(std::shared_ptr<UIView> view) {
    if (leftView_) leftView_->removeFromSuperview();
    leftView_ = std::move(view);
    if (leftView_) addSubview(leftView_);
    setNeedsLayout();
    // The new view takes its visibility from the mode at once, overwriting its own hidden flag.
    // With the default mode Never it stays hidden until the mode is changed.
    updateSideViews();
}

void UITextField::setLeftViewMode(UITextFieldViewMode mode) {
    leftViewMode_ = mode;
    updateSideViews();
}

void UITextField::setRightView(std::shared_ptr<UIView> view) {
    if (rightView_) rightView_->removeFromSuperview();
    rightView_ = std::move(view);
    if (rightView_) addSubview(rightView_);
    setNeedsLayout();
    updateSideViews();
}

void UITextField::setRightViewMode(UITextFieldViewMode mode) {
    rightViewMode_ = mode;
    updateSideViews();
}

// The side views as on the phone: the left one at the left edge, the right
// one at the right edge, each centred on the field's height.
void UITextField::layoutSubviews() {
    UIControl::layoutSubviews();
    const CGSize size = bounds().size;
    if (leftView_) {
        const CGSize side = leftView_->frame().size;
        // The view keeps its size and only its origin is set: a 16-point-high icon in a
        // 30-point-high field gets y = 7.
        leftView_->setFrame(CGRectMake(0, (size.height - side.height) / 2, side.width, side.height));
    }
    if (rightView_) {
        const CGSize side = rightView_->frame().size;
        rightView_->setFrame(
            CGRectMake(size.width - side.width, (size.height - side.height) / 2, side.width, side.height));
    }
}

void UITextField::updateSideViews() {
    if (leftView_) leftView_->setHidden(!showsSideView(leftViewMode_, isEditing()));
    if (rightView_) rightView_->setHidden(!showsSideView(rightViewMode_, isEditing()));
}

// Positions count code points, not bytes, so a multi-byte character is never cut in half.
bool UITextField::replaceCharacters(NSRange range, const std::string& string) {
    auto points = TextMeasure::codePoints(text_);
    // Out-of-range input is trimmed, not refused: on "abc" the range {2, 5} becomes {2, 1}, and
    // {9, 1} becomes {3, 0}, an append.
    if (range.location > points.size()) range.location = points.size();
    // Location must be clamped first, or this subtraction could wrap below zero.
    if (range.length > points.size() - range.location) range.length = points.size() - range.location;
    // The delegate sees the trimmed range while text_ still holds the old text. If it calls
    // setText and then answers true, the line below overwrites that, because points was taken
    // before the call; if it answers false, its text stays.
    if (auto d = delegate(); d && !d->textFieldShouldChangeCharacters(*this, range, string)) return false;
    text_ = TextMeasure::utf8(points, 0, range.location) + string +
            TextMeasure::utf8(points, range.location + range.length, points.size());
    sendActionsForControlEvents(UIControlEvents::EditingChanged);
    return true;
}

void UITextField::insertText(const std::string& string) {
    auto points = TextMeasure::codePoints(string);
    for (std::size_t i = 0; i < points.size(); ++i) {
        // The end is measured anew for each key, since the delegate may refuse one or change the
        // text. A refusal skips only that character: "a1b" with digits refused types "ab".
        replaceCharacters({TextMeasure::characterCount(text_), 0}, TextMeasure::utf8(points, i, i + 1));
    }
}

void UITextField::deleteBackward() {
    auto count = TextMeasure::characterCount(text_);
    // The check for zero keeps count - 1 from wrapping on an empty field.
    if (count > 0) replaceCharacters({count - 1, 1}, "");
}

void UITextField::clear() {
    // An already empty field still asks the delegate and still sends the event.
    if (auto d = delegate(); d && !d->textFieldShouldClear(*this)) return;
    text_.clear();
    sendActionsForControlEvents(UIControlEvents::EditingChanged);
}

bool UITextField::pressReturn() {
    auto d = delegate();
    return d ? d->textFieldShouldReturn(*this) : true;
}

bool UITextField::becomeFirstResponder() {
    // A field that already has the focus reports success without notifying the delegate a second
    // time.
    if (isFirstResponder()) return true;
    if (!canBecomeFirstResponder()) return false;
    if (auto d = delegate(); d && !d->textFieldShouldBeginEditing(*this)) return false;
    if (!UIControl::becomeFirstResponder()) return false;
    // Must follow the base call: isEditing() reads the first-responder state, so an earlier
    // refresh would use the old one.
    updateSideViews();
    if (auto d = delegate()) d->textFieldDidBeginEditing(*this);
    sendActionsForControlEvents(UIControlEvents::EditingDidBegin);
    return true;
}

bool UITextField::resignFirstResponder() {
    if (!isFirstResponder()) return true;
    // A refusal leaves the focus, the side views and the text as they are, and no end event is
    // sent.
    if (auto d = delegate(); d && !d->textFieldShouldEndEditing(*this)) return false;
    UIControl::resignFirstResponder();
    updateSideViews();
    if (auto d = delegate()) d->textFieldDidEndEditing(*this);
    sendActionsForControlEvents(UIControlEvents::EditingDidEnd);
    return true;
}

CGSize UITextField::intrinsicContentSize() const {
    const std::string& shown = text_.empty() ? placeholder_ : text_;
    // The placeholder gives the width while there is no text. The height comes from the font
    // alone, so an empty field keeps its line height.
    return {TextMeasure::sizeWithAttributes(shown, *font_).width, font_->lineHeight()};
}

std::string UITextField::screenText() const {
    if (text_.empty()) return placeholder_.empty() ? "" : "<" + placeholder_ + ">";
    if (!secure_) return text_;
    std::string dots;
    // Adds one dot per character as TextMeasure counts them, not per byte of the string.
    for (std::size_t i = 0; i < TextMeasure::characterCount(text_); ++i) dots += "•";
    return dots;
}

}  // namespace platform

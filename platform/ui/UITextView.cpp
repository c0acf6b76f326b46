/*
 * Turns simulated key presses and focus changes into edits of a text area, with the delegate
 * consulted around them. Each edit asks first, then changes the text, then reports the change; a
 * refused edit reports nothing.
 */
#include "platform/ui/UITextView.h"

#include "platform/ui/TextMeasure.h"

namespace platform {

void UITextView::setTextViewDelegate(const std::shared_ptr<UITextViewDelegate>& delegate) {
    textDelegate_ = delegate;
    // The same object becomes the scroll view's delegate, replacing one set there before.
    setDelegate(delegate);
}

void UITextView::insertText(const std::string& string) {
    auto points = TextMeasure::codePoints(string);
    for (std::size_t i = 0; i < points.size(); ++i) {
        // Splitting by code point keeps a multi-byte character in one key press.
        std::string key = TextMeasure::utf8(points, i, i + 1);
        auto d = textViewDelegate();
        // Length 0 marks an insertion at the end. A refusal drops this key only, and the loop goes
        // on with the next.
        if (d && !d->textViewShouldChangeText(*this, TextMeasure::characterCount(text_), 0, key)) continue;
        text_ += key;
        if (d) d->textViewDidChange(*this);
    }
}

void UITextView::deleteBackward() {
    auto points = TextMeasure::codePoints(text_);
    if (points.empty()) return;
    if (auto d = textViewDelegate(); d && !d->textViewShouldChangeText(*this, points.size() - 1, 1, "")) return;
    // Rebuilt from the code points read before the delegate was asked.
    text_ = TextMeasure::utf8(points, 0, points.size() - 1);
    if (auto d = textViewDelegate()) d->textViewDidChange(*this);
}

bool UITextView::becomeFirstResponder() {
    if (isFirstResponder()) return true;
    if (!canBecomeFirstResponder()) return false;
    if (auto d = textViewDelegate(); d && !d->textViewShouldBeginEditing(*this)) return false;
    if (!UIScrollView::becomeFirstResponder()) return false;
    if (auto d = textViewDelegate()) d->textViewDidBeginEditing(*this);
    return true;
}

bool UITextView::resignFirstResponder() {
    if (!isFirstResponder()) return true;
    // Ending an edit asks no permission; the delegate only hears of it, once the focus has been
    // given up.
    UIScrollView::resignFirstResponder();
    if (auto d = textViewDelegate()) d->textViewDidEndEditing(*this);
    return true;
}

}  // namespace platform

/*
 * Declares a scrolling text area whose editable flag decides whether it can take the focus, shows
 * the keyboard and is reported as a field or a label. User input goes through insertText and
 * deleteBackward, which consult the delegate, whereas setText stores the text silently. The
 * delegate type extends the scroll view's, so one object receives both kinds of call.
 */
#pragma once
// A multi-line editable (or read-only) text area.

#include "platform/ui/UIFont.h"
#include "platform/ui/UIScrollView.h"

namespace platform {

class UITextView;

class UITextViewDelegate : public UIScrollViewDelegate {
public:
    // Answering false stops the focus change before it starts, so textViewDidBeginEditing is not
    // called.
    virtual bool textViewShouldBeginEditing(UITextView&) { return true; }
    virtual void textViewDidBeginEditing(UITextView&) {}
    virtual void textViewDidEndEditing(UITextView&) {}
    // Asked before the text changes. Typing passes the end position with length 0 and the new
    // character; deleting from "abc" passes location 2, length 1 and an empty string.
    virtual bool textViewShouldChangeText(UITextView&, std::size_t /*location*/, std::size_t /*length*/,
                                          const std::string&) {
        return true;
    }
    virtual void textViewDidChange(UITextView&) {}
};

class UITextView : public UIScrollView {
public:
    using UIScrollView::UIScrollView;

    const std::string& text() const { return text_; }
    void setText(std::string text) { text_ = std::move(text); }
    std::shared_ptr<UIFont> font() const { return font_; }
    // Null selects the default font instead of clearing the font.
    void setFont(std::shared_ptr<UIFont> font) { font_ = font ? std::move(font) : UIFont::defaultFont(); }
    std::shared_ptr<UIColor> textColor() const { return textColor_; }
    void setTextColor(std::shared_ptr<UIColor> color) { textColor_ = std::move(color); }
    bool isEditable() const { return editable_; }
    void setEditable(bool editable) { editable_ = editable; }
    std::shared_ptr<UITextViewDelegate> textViewDelegate() const { return textDelegate_.lock(); }
    void setTextViewDelegate(const std::shared_ptr<UITextViewDelegate>& delegate);

    // Types at the end, one key press per character, asking the delegate.
    void insertText(const std::string& string);
    // The delete key: takes the last character, asking the delegate.
    void deleteBackward();

    // becomeFirstResponder checks this before asking the delegate, so a read-only view refuses the
    // focus without a delegate call.
    bool canBecomeFirstResponder() const override { return editable_; }
    bool showsKeyboard() const override { return editable_; }
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;

    std::string screenKind() const override { return editable_ ? "field" : "label"; }
    // Shown while the text is empty (a growing text input's hint).
    const std::string& placeholder() const { return placeholder_; }
    void setPlaceholder(std::string placeholder) { placeholder_ = std::move(placeholder); }

    // The placeholder is returned bare, so the result alone does not tell a hint from typed text.
    std::string screenText() const override { return text_.empty() ? placeholder_ : text_; }
    std::string typeName() const override { return "UITextView"; }

private:
    std::string text_;
    std::string placeholder_;
    std::shared_ptr<UIFont> font_ = UIFont::defaultFont();
    std::shared_ptr<UIColor> textColor_ = UIColor::blackColor();
    bool editable_ = true;
    // Held weakly: the owner must keep the delegate alive. Once it is gone, textViewDelegate()
    // returns null and edits go ahead unasked.
    std::weak_ptr<UITextViewDelegate> textDelegate_;
};

}  // namespace platform

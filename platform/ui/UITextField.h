#pragma once
// A one-line text field. Typing goes through replaceCharacters, which asks
// the delegate first, exactly as each key press on the phone does.

#include "platform/ui/NSAttributedString.h"
#include "platform/ui/TextMeasure.h"
#include "platform/ui/UIControl.h"
#include "platform/ui/UIFont.h"

namespace platform {

class UITextField;

enum class UIKeyboardType {
    Default,
    ASCIICapable,
    NumbersAndPunctuation,
    URL,
    NumberPad,
    PhonePad,
    EmailAddress,
    DecimalPad
};
enum class UIReturnKeyType { Default, Go, Next, Search, Send, Done };
enum class UITextFieldViewMode { Never, WhileEditing, UnlessEditing, Always };
enum class UITextBorderStyle { None, Line, Bezel, RoundedRect };

class UITextFieldDelegate {
public:
    virtual ~UITextFieldDelegate() = default;
    virtual bool textFieldShouldBeginEditing(UITextField&) { return true; }
    virtual void textFieldDidBeginEditing(UITextField&) {}
    virtual bool textFieldShouldEndEditing(UITextField&) { return true; }
    virtual void textFieldDidEndEditing(UITextField&) {}
    virtual bool textFieldShouldChangeCharacters(UITextField&, NSRange, const std::string&) { return true; }
    virtual bool textFieldShouldClear(UITextField&) { return true; }
    virtual bool textFieldShouldReturn(UITextField&) { return true; }
};

class UITextField : public UIControl {
public:
    using UIControl::UIControl;

    const std::string& text() const { return text_; }
    // Sets the text as code does: no delegate call, no change event.
    void setText(std::string text);
    const std::string& placeholder() const { return placeholder_; }
    void setPlaceholder(std::string placeholder) {
        placeholder_ = std::move(placeholder);
        attributedPlaceholder_.reset();
    }
    const std::optional<NSAttributedString>& attributedPlaceholder() const { return attributedPlaceholder_; }
    // The placeholder becomes the attributed text's string.
    void setAttributedPlaceholder(NSAttributedString placeholder) {
        placeholder_ = placeholder.string();
        attributedPlaceholder_ = std::move(placeholder);
    }
    std::shared_ptr<UIFont> font() const { return font_; }
    void setFont(std::shared_ptr<UIFont> font) { font_ = font ? std::move(font) : UIFont::defaultFont(); }
    std::shared_ptr<UIColor> textColor() const { return textColor_; }
    void setTextColor(std::shared_ptr<UIColor> color) { textColor_ = std::move(color); }
    NSTextAlignment textAlignment() const { return alignment_; }
    void setTextAlignment(NSTextAlignment alignment) { alignment_ = alignment; }
    UIKeyboardType keyboardType() const { return keyboardType_; }
    void setKeyboardType(UIKeyboardType type) { keyboardType_ = type; }
    UIReturnKeyType returnKeyType() const { return returnKeyType_; }
    void setReturnKeyType(UIReturnKeyType type) { returnKeyType_ = type; }
    bool isSecureTextEntry() const { return secure_; }
    void setSecureTextEntry(bool secure) { secure_ = secure; }
    UITextBorderStyle borderStyle() const { return borderStyle_; }
    void setBorderStyle(UITextBorderStyle style) { borderStyle_ = style; }
    UITextFieldViewMode clearButtonMode() const { return clearButtonMode_; }
    void setClearButtonMode(UITextFieldViewMode mode) { clearButtonMode_ = mode; }
    // The side views show as their modes say (never, by default).
    std::shared_ptr<UIView> leftView() const { return leftView_; }
    void setLeftView(std::shared_ptr<UIView> view);
    UITextFieldViewMode leftViewMode() const { return leftViewMode_; }
    void setLeftViewMode(UITextFieldViewMode mode);
    std::shared_ptr<UIView> rightView() const { return rightView_; }
    void setRightView(std::shared_ptr<UIView> view);
    UITextFieldViewMode rightViewMode() const { return rightViewMode_; }
    void setRightViewMode(UITextFieldViewMode mode);
    // A view shown instead of the keyboard (a picker, say).
    std::shared_ptr<UIView> inputView() const { return inputView_; }
    void setInputView(std::shared_ptr<UIView> view) { inputView_ = std::move(view); }
    std::shared_ptr<UIView> inputAccessoryView() const { return inputAccessoryView_; }
    void setInputAccessoryView(std::shared_ptr<UIView> view) { inputAccessoryView_ = std::move(view); }
    std::shared_ptr<UITextFieldDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<UITextFieldDelegate>& delegate) { delegate_ = delegate; }
    bool isEditing() const { return isFirstResponder(); }

    // What a user does.
    // Replaces the range with the string when the delegate agrees; sends
    // editing-changed. Returns whether the text changed.
    bool replaceCharacters(NSRange range, const std::string& string);
    // Types at the end of the text, one key press per character.
    void insertText(const std::string& string);
    void deleteBackward();
    // The clear button; asks the delegate.
    void clear();
    // The return key; returns what the delegate answered.
    bool pressReturn();

    bool canBecomeFirstResponder() const override { return isEnabled() && !isHidden(); }
    bool showsKeyboard() const override { return true; }
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;

    CGSize intrinsicContentSize() const override;
    void layoutSubviews() override;
    std::string screenKind() const override { return "field"; }
    // The text (dots when secure), or the placeholder in angle brackets.
    std::string screenText() const override;
    std::string typeName() const override { return "UITextField"; }

protected:
    // A tap puts the focus in the field.
    void tapped(CGPoint) override { becomeFirstResponder(); }

private:
    // Shows or hides the side views by their modes and the editing state.
    void updateSideViews();

    std::string text_;
    std::string placeholder_;
    std::optional<NSAttributedString> attributedPlaceholder_;
    std::shared_ptr<UIFont> font_ = UIFont::defaultFont();
    std::shared_ptr<UIColor> textColor_ = UIColor::blackColor();
    NSTextAlignment alignment_ = NSTextAlignment::Natural;
    UIKeyboardType keyboardType_ = UIKeyboardType::Default;
    UIReturnKeyType returnKeyType_ = UIReturnKeyType::Default;
    bool secure_ = false;
    UITextBorderStyle borderStyle_ = UITextBorderStyle::None;
    UITextFieldViewMode clearButtonMode_ = UITextFieldViewMode::Never;
    std::shared_ptr<UIView> leftView_;
    UITextFieldViewMode leftViewMode_ = UITextFieldViewMode::Never;
    std::shared_ptr<UIView> rightView_;
    UITextFieldViewMode rightViewMode_ = UITextFieldViewMode::Never;
    std::shared_ptr<UIView> inputView_;
    std::shared_ptr<UIView> inputAccessoryView_;
    std::weak_ptr<UITextFieldDelegate> delegate_;
};

}  // namespace platform

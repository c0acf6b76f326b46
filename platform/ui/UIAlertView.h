#pragma once
// The classic alert box: a title, a message and buttons in order (the cancel
// button first). show() puts it over everything in the key window; a tap on a
// button tells the delegate the index, closes the box, then tells the
// delegate it was dismissed.

#include "platform/ui/UIButton.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UITextField.h"

#include <vector>

namespace platform {

class UIAlertView;

class UIAlertViewDelegate {
public:
    virtual ~UIAlertViewDelegate() = default;
    virtual void alertViewClickedButtonAtIndex(UIAlertView&, int) {}
    virtual void alertViewWillDismissWithButtonIndex(UIAlertView&, int) {}
    virtual void alertViewDidDismissWithButtonIndex(UIAlertView&, int) {}
};

enum class UIAlertViewStyle { Default, SecureTextInput, PlainTextInput };

class UIAlertView : public UIView {
public:
    UIAlertView(std::string title, std::string message, const std::shared_ptr<UIAlertViewDelegate>& delegate,
                std::string cancelButtonTitle, std::vector<std::string> otherButtonTitles = {});

    const std::string& title() const { return title_; }
    const std::string& message() const { return message_; }
    std::shared_ptr<UIAlertViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<UIAlertViewDelegate>& delegate) { delegate_ = delegate; }
    int cancelButtonIndex() const { return cancelButtonIndex_; }
    int numberOfButtons() const { return static_cast<int>(buttonTitles_.size()); }
    std::string buttonTitleAtIndex(int index) const;
    int addButtonWithTitle(std::string title);
    UIAlertViewStyle alertViewStyle() const { return style_; }
    void setAlertViewStyle(UIAlertViewStyle style) { style_ = style; }
    // The input field of the text-input styles (index 0).
    std::shared_ptr<UITextField> textFieldAtIndex(int index);

    void show();
    bool isVisible() const { return window() != nullptr; }
    // Closes the box as if the button had been tapped, without the clicked call.
    void dismissWithClickedButtonIndex(int index, bool animated);
    // A user's tap on a button.
    void tapButtonAtIndex(int index);

    std::string typeName() const override { return "UIAlertView"; }

private:
    void build();

    std::string title_;
    std::string message_;
    std::weak_ptr<UIAlertViewDelegate> delegate_;
    std::vector<std::string> buttonTitles_;
    int cancelButtonIndex_ = -1;
    UIAlertViewStyle style_ = UIAlertViewStyle::Default;
    std::shared_ptr<UITextField> textField_;
};

}  // namespace platform

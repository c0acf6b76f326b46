/*
 * Shows an alert as a view laid over the whole key window and reports its buttons to a delegate by
 * index. show() sizes the view to the window and has build() make the box from the current titles,
 * style and text field. A tap runs tapButtonAtIndex(), which tells the delegate of the click and
 * then goes through dismissWithClickedButtonIndex().
 */
#include "platform/ui/UIAlertView.h"

#include "platform/foundation/Log.h"
#include "platform/ui/AlertBox.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIWindow.h"

namespace platform {

namespace {
constexpr CGFloat kBoxWidth = 270;
}  // namespace

UIAlertView::UIAlertView(std::string title, std::string message, const std::shared_ptr<UIAlertViewDelegate>& delegate,
                         std::string cancelButtonTitle, std::vector<std::string> otherButtonTitles)
    : title_(std::move(title)), message_(std::move(message)), delegate_(delegate) {
    // The cancel button, if there is one, takes index 0 and moves the others up: cancel "No" with
    // other "Yes" gives 0 and 1, while "Yes" alone gets 0.
    if (!cancelButtonTitle.empty()) {
        cancelButtonIndex_ = 0;
        buttonTitles_.push_back(std::move(cancelButtonTitle));
    }
    for (auto& other : otherButtonTitles) buttonTitles_.push_back(std::move(other));
}

std::string UIAlertView::buttonTitleAtIndex(int index) const {
    if (index < 0 || index >= numberOfButtons()) return "";
    return buttonTitles_[static_cast<std::size_t>(index)];
}

// Returns the new button's index. Buttons are made in build(), so one added while the alert is up
// is not shown until the next show().
int UIAlertView::addButtonWithTitle(std::string title) {
    buttonTitles_.push_back(std::move(title));
    return numberOfButtons() - 1;
}

std::shared_ptr<UITextField> UIAlertView::textFieldAtIndex(int index) {
    if (style_ == UIAlertViewStyle::Default || index != 0) return nullptr;
    // Created on first request and then kept, so the caller and build() get the same field. Its
    // secure entry is set on every call and so follows a changed style.
    if (!textField_) textField_ = std::make_shared<UITextField>();
    textField_->setSecureTextEntry(style_ == UIAlertViewStyle::SecureTextInput);
    return textField_;
}

void UIAlertView::build() {
    // Clears the box of an earlier show(). The loop runs over a copy, because removing a view
    // changes the list of subviews.
    for (auto& view : std::vector(subviews())) view->removeFromSuperview();
    AlertBox box(kBoxWidth, 20);
    box.addText(title_, UIFont::boldSystemFontOfSize(17));
    box.addText(message_, UIFont::systemFontOfSize(13));
    if (auto field = textFieldAtIndex(0)) box.addTextField(field);
    box.addSpace(12);
    std::vector<std::shared_ptr<UIButton>> buttons;
    for (int i = 0; i < numberOfButtons(); ++i) {
        auto button = std::make_shared<UIButton>(UIButtonType::System);
        button->setTitle(buttonTitleAtIndex(i));
        button->setTag(i);
        // A weak reference, since this view holds the button and the button holds the closure.
        std::weak_ptr<UIAlertView> weak = std::static_pointer_cast<UIAlertView>(shared_from_this());
        button->addTarget(UIControlEvents::TouchUpInside, [weak, i] {
            if (auto self = weak.lock()) self->tapButtonAtIndex(i);
        });
        buttons.push_back(button);
    }
    if (buttons.size() == 2) {
        box.addButtonRow(buttons);  // two buttons side by side
    } else {
        // One button, or three and more, are stacked in rows of their own.
        for (auto& button : buttons) box.addButtonRow({button});
    }
    addSubview(box.view());
    // Relies on the frame that show() sets before calling build(); a box 167 high in a frame of
    // 667 starts at 250.
    box.place(frame().width(), (frame().height() - box.height()) / 2);
}

void UIAlertView::show() {
    auto window = UIApplication::sharedApplication().keyWindow();
    if (!window) {
        Log::warning("UIAlertView: there is no key window to show the alert in");
        return;
    }
    // An alert already on screen is left as it is, neither rebuilt nor added twice.
    if (isVisible()) return;
    setFrame(window->bounds());
    setBackgroundColor(UIColor::colorWithWhite(0, 0.4));
    build();
    window->addSubview(std::static_pointer_cast<UIView>(shared_from_this()));
}

void UIAlertView::dismissWithClickedButtonIndex(int index, bool) {
    // The window may hold the last reference, and the delegate is still handed *this after the
    // removal. The delegate is fetched anew for the second call, as the first may have changed it.
    auto keep = shared_from_this();
    if (auto d = delegate()) d->alertViewWillDismissWithButtonIndex(*this, index);
    removeFromSuperview();
    if (auto d = delegate()) d->alertViewDidDismissWithButtonIndex(*this, index);
}

void UIAlertView::tapButtonAtIndex(int index) {
    // Taps that arrive when the alert is no longer visible are dropped. For others the delegate
    // hears clicked, will dismiss and did dismiss, in that order.
    if (!isVisible() || index < 0 || index >= numberOfButtons()) return;
    auto keep = shared_from_this();
    if (auto d = delegate()) d->alertViewClickedButtonAtIndex(*this, index);
    dismissWithClickedButtonIndex(index, true);
}

}  // namespace platform

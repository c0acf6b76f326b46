#include "platform/ui/UIAlertView.h"

#include "platform/foundation/Log.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIWindow.h"

namespace platform {

namespace {
constexpr CGFloat kBoxWidth = 270;
constexpr CGFloat kButtonHeight = 44;
}  // namespace

UIAlertView::UIAlertView(std::string title, std::string message, const std::shared_ptr<UIAlertViewDelegate>& delegate,
                         std::string cancelButtonTitle, std::vector<std::string> otherButtonTitles)
    : title_(std::move(title)), message_(std::move(message)), delegate_(delegate) {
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

int UIAlertView::addButtonWithTitle(std::string title) {
    buttonTitles_.push_back(std::move(title));
    return numberOfButtons() - 1;
}

std::shared_ptr<UITextField> UIAlertView::textFieldAtIndex(int index) {
    if (style_ == UIAlertViewStyle::Default || index != 0) return nullptr;
    if (!textField_) textField_ = std::make_shared<UITextField>();
    textField_->setSecureTextEntry(style_ == UIAlertViewStyle::SecureTextInput);
    return textField_;
}

void UIAlertView::build() {
    for (auto& view : std::vector(subviews())) view->removeFromSuperview();
    auto box = std::make_shared<UIView>();
    box->setBackgroundColor(UIColor::whiteColor());
    box->layer().cornerRadius = 13;
    addSubview(box);
    CGFloat y = 20;
    auto addLabel = [&](const std::string& text, std::shared_ptr<UIFont> font) {
        if (text.empty()) return;
        auto label = std::make_shared<UILabel>();
        label->setText(text);
        label->setFont(std::move(font));
        label->setNumberOfLines(0);
        label->setTextAlignment(NSTextAlignment::Center);
        CGSize size = label->sizeThatFits({kBoxWidth - 32, 1e6});
        label->setFrame(CGRectMake(16, y, kBoxWidth - 32, size.height));
        y += size.height + 8;
        box->addSubview(label);
    };
    addLabel(title_, UIFont::boldSystemFontOfSize(17));
    addLabel(message_, UIFont::systemFontOfSize(13));
    if (auto field = textFieldAtIndex(0)) {
        field->setFrame(CGRectMake(16, y, kBoxWidth - 32, 30));
        box->addSubview(field);
        y += 38;
    }
    y += 12;
    bool sideBySide = numberOfButtons() == 2;
    for (int i = 0; i < numberOfButtons(); ++i) {
        auto button = std::make_shared<UIButton>(UIButtonType::System);
        button->setTitle(buttonTitleAtIndex(i));
        button->setTag(i);
        std::weak_ptr<UIAlertView> weak = std::static_pointer_cast<UIAlertView>(shared_from_this());
        button->addTarget(UIControlEvents::TouchUpInside, [weak, i] {
            if (auto self = weak.lock()) self->tapButtonAtIndex(i);
        });
        if (sideBySide) {
            button->setFrame(CGRectMake(i * kBoxWidth / 2, y, kBoxWidth / 2, kButtonHeight));
        } else {
            button->setFrame(CGRectMake(0, y, kBoxWidth, kButtonHeight));
            y += kButtonHeight;
        }
        box->addSubview(button);
    }
    if (sideBySide) y += kButtonHeight;
    box->setFrame(CGRectMake((frame().width() - kBoxWidth) / 2, (frame().height() - y) / 2, kBoxWidth, y));
}

void UIAlertView::show() {
    auto window = UIApplication::sharedApplication().keyWindow();
    if (!window) {
        Log::warning("UIAlertView: there is no key window to show the alert in");
        return;
    }
    if (isVisible()) return;
    setFrame(window->bounds());
    setBackgroundColor(UIColor::colorWithWhite(0, 0.4));
    build();
    window->addSubview(std::static_pointer_cast<UIView>(shared_from_this()));
}

void UIAlertView::dismissWithClickedButtonIndex(int index, bool) {
    auto keep = shared_from_this();
    if (auto d = delegate()) d->alertViewWillDismissWithButtonIndex(*this, index);
    removeFromSuperview();
    if (auto d = delegate()) d->alertViewDidDismissWithButtonIndex(*this, index);
}

void UIAlertView::tapButtonAtIndex(int index) {
    if (!isVisible() || index < 0 || index >= numberOfButtons()) return;
    auto keep = shared_from_this();
    if (auto d = delegate()) d->alertViewClickedButtonAtIndex(*this, index);
    dismissWithClickedButtonIndex(index, true);
}

}  // namespace platform

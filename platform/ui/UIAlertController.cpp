#include "platform/ui/UIAlertController.h"

#include "platform/ui/UILabel.h"
#include "platform/ui/UIScreen.h"

#include <algorithm>

namespace platform {

std::shared_ptr<UIAlertAction> UIAlertAction::actionWithTitle(std::string title, UIAlertActionStyle style, Handler handler) {
    auto action = std::make_shared<UIAlertAction>();
    action->title_ = std::move(title);
    action->style_ = style;
    action->handler_ = std::move(handler);
    return action;
}

UIAlertController::UIAlertController(std::string title, std::string message, UIAlertControllerStyle style)
    : message_(std::move(message)), style_(style) {
    setTitle(std::move(title));
    setModalPresentationStyle(UIModalPresentationStyle::OverFullScreen);
}

std::shared_ptr<UIAlertController> UIAlertController::alertControllerWithTitle(std::string title, std::string message,
                                                                               UIAlertControllerStyle style) {
    return std::make_shared<UIAlertController>(std::move(title), std::move(message), style);
}

void UIAlertController::addTextFieldWithConfigurationHandler(const std::function<void(UITextField&)>& configure) {
    auto field = std::make_shared<UITextField>();
    if (configure) configure(*field);
    textFields_.push_back(field);
}

std::vector<std::shared_ptr<UIAlertAction>> UIAlertController::shownActions() const {
    auto shown = actions_;
    if (style_ == UIAlertControllerStyle::ActionSheet) {
        std::stable_partition(shown.begin(), shown.end(),
                              [](auto& action) { return action->style() != UIAlertActionStyle::Cancel; });
    }
    return shown;
}

void UIAlertController::tapAction(const std::shared_ptr<UIAlertAction>& action) {
    if (!action || !action->isEnabled()) return;
    auto keep = selfAs<UIAlertController>();
    dismissViewControllerAnimated(true);
    action->runHandler();
}

void UIAlertController::loadView() {
    CGRect screen = UIScreen::mainScreen().bounds();
    auto dim = std::make_shared<UIView>(screen);
    dim->setBackgroundColor(UIColor::colorWithWhite(0, 0.4));
    setView(dim);
    bool sheet = style_ == UIAlertControllerStyle::ActionSheet;
    CGFloat width = sheet ? screen.width() - 16 : 270;
    auto box = std::make_shared<UIView>();
    box->setBackgroundColor(UIColor::whiteColor());
    box->layer().cornerRadius = 13;
    dim->addSubview(box);
    CGFloat y = 16;
    const std::string* texts[] = {&title(), &message_};
    for (const std::string* text : texts) {
        if (text->empty()) continue;
        auto label = std::make_shared<UILabel>();
        label->setText(*text);
        label->setNumberOfLines(0);
        label->setFont(text == &title() ? UIFont::boldSystemFontOfSize(17) : UIFont::systemFontOfSize(13));
        label->setTextAlignment(NSTextAlignment::Center);
        CGSize size = label->sizeThatFits({width - 32, 1e6});
        label->setFrame(CGRectMake(16, y, width - 32, size.height));
        box->addSubview(label);
        y += size.height + 8;
    }
    for (auto& field : textFields_) {
        field->setFrame(CGRectMake(16, y, width - 32, 30));
        box->addSubview(field);
        y += 38;
    }
    for (auto& action : shownActions()) {
        auto button = std::make_shared<UIButton>(UIButtonType::System);
        button->setTitle(action->title());
        button->setEnabled(action->isEnabled());
        if (action->style() == UIAlertActionStyle::Destructive) button->setTitleColor(UIColor::redColor());
        button->setFrame(CGRectMake(0, y, width, 44));
        std::weak_ptr<UIAlertController> weakSelf = selfAs<UIAlertController>();
        std::weak_ptr<UIAlertAction> weakAction = action;
        button->addTarget(UIControlEvents::TouchUpInside, [weakSelf, weakAction] {
            auto self = weakSelf.lock();
            if (self) self->tapAction(weakAction.lock());
        });
        box->addSubview(button);
        y += 44;
    }
    CGFloat boxY = sheet ? screen.height() - y - 8 : (screen.height() - y) / 2;
    box->setFrame(CGRectMake((screen.width() - width) / 2, boxY, width, y));
}

}  // namespace platform

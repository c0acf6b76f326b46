/*
 * Builds an alert or action sheet as a controller whose view is a dimmed screen with a box of
 * texts, fields and buttons. Actions and text fields are collected first; loadView() lays them
 * out, so whatever is added after it has run does not appear in that view. A button's tap goes to
 * tapAction(), which dismisses the controller and then runs the action's handler.
 */
#include "platform/ui/UIAlertController.h"

#include "platform/ui/AlertBox.h"
#include "platform/ui/UIScreen.h"

#include <algorithm>

namespace platform {

std::shared_ptr<UIAlertAction> UIAlertAction::actionWithTitle(std::string title, UIAlertActionStyle style,
                                                              Handler handler) {
    auto action = std::make_shared<UIAlertAction>();
    action->title_ = std::move(title);
    action->style_ = style;
    action->handler_ = std::move(handler);
    return action;
}

UIAlertController::UIAlertController(std::string title, std::string message, UIAlertControllerStyle style)
    : message_(std::move(message)), style_(style) {
    setTitle(std::move(title));
    // With this style the presenting screen stays in place, so it shows through the
    // half-transparent dimming of loadView().
    setModalPresentationStyle(UIModalPresentationStyle::OverFullScreen);
}

std::shared_ptr<UIAlertController> UIAlertController::alertControllerWithTitle(std::string title, std::string message,
                                                                               UIAlertControllerStyle style) {
    return std::make_shared<UIAlertController>(std::move(title), std::move(message), style);
}

void UIAlertController::addTextFieldWithConfigurationHandler(const std::function<void(UITextField&)>& configure) {
    auto field = std::make_shared<UITextField>();
    // The field is configured at once, before it is stored; an empty function leaves it as
    // created.
    if (configure) configure(*field);
    textFields_.push_back(field);
}

std::vector<std::shared_ptr<UIAlertAction>> UIAlertController::shownActions() const {
    auto shown = actions_;
    if (style_ == UIAlertControllerStyle::ActionSheet) {
        // Works on a copy, so actions() keeps the order of adding. The partition is stable:
        // Cancel, Save, Delete is shown as Save, Delete, Cancel.
        std::stable_partition(shown.begin(), shown.end(),
                              [](auto& action) { return action->style() != UIAlertActionStyle::Cancel; });
    }
    return shown;
}

void UIAlertController::tapAction(const std::shared_ptr<UIAlertAction>& action) {
    if (!action || !action->isEnabled()) return;
    // Dismissal may drop the last other reference to this controller, so it is held until the
    // handler has returned.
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
    AlertBox box(width, 16);
    box.addText(title(), UIFont::boldSystemFontOfSize(17));
    box.addText(message_, UIFont::systemFontOfSize(13));
    for (auto& field : textFields_) box.addTextField(field);
    for (auto& action : shownActions()) {
        auto button = std::make_shared<UIButton>(UIButtonType::System);
        button->setTitle(action->title());
        // The state is copied once. Disabling the action later does not change the button, but
        // tapAction() checks the action again.
        button->setEnabled(action->isEnabled());
        if (action->style() == UIAlertActionStyle::Destructive)
            button->setTitleColor(UIColor::redColor());
        else if (tintColor)
            button->setTitleColor(tintColor);
        // The controller owns its view and, through it, the button; a strong capture would close a
        // cycle and keep them all alive. If the action is gone, tapAction() receives null and does
        // nothing.
        std::weak_ptr<UIAlertController> weakSelf = selfAs<UIAlertController>();
        std::weak_ptr<UIAlertAction> weakAction = action;
        button->addTarget(UIControlEvents::TouchUpInside, [weakSelf, weakAction] {
            auto self = weakSelf.lock();
            if (self) self->tapAction(weakAction.lock());
        });
        box.addButtonRow({button});
    }
    dim->addSubview(box.view());
    // The height counts only once all rows are in the box. On a screen 667 high, a box of 200
    // starts at 459 as a sheet and at 233.5 as an alert.
    box.place(screen.width(), sheet ? screen.height() - box.height() - 8 : (screen.height() - box.height()) / 2);
}

}  // namespace platform

/*
 * Gives messaging screens their common look: a title bar made as a custom left bar item, blue
 * action buttons, and a push that hides the tab bar. A screen calls install on itself and may keep
 * the returned label to change its title later. The functions hold no state; what they build is
 * owned by the views and the navigation item it is put on.
 */
#include "messaging/home/TitleBar.h"

#include "messaging/Tool.h"
#include "platform/ui/UIBarButtonItem.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UINavigationController.h"

namespace titlebar {

using namespace platform;

std::shared_ptr<UILabel> install(UIViewController& screen, const std::string& title, double fontSize,
                                 std::function<void()> back, bool divider) {
    auto bar = std::make_shared<UIView>(CGRectMake(0, 0, 100, 40));
    auto backButton = std::make_shared<UIButton>(UIButtonType::Custom);
    backButton->setFrame(CGRectMake(0, 10, 20, 20));
    backButton->setBackgroundImage(UIImage::imageNamed("NavBack"));
    backButton->setAccessibilityLabel("返回");
    // The button ends up inside the screen's own navigation item, so a strong reference here would
    // make a cycle and the screen would never be freed. The screen must already be owned by a
    // shared_ptr when install is called, as shared_from_this needs one.
    std::weak_ptr<UIViewController> weak = std::static_pointer_cast<UIViewController>(screen.shared_from_this());
    backButton->addTarget(UIControlEvents::TouchUpInside, [weak, back = std::move(back)] {
        // A given `back` replaces the pop altogether, so that callback has to leave the screen
        // itself if it should be left.
        if (back) {
            back();
            return;
        }
        auto self = weak.lock();
        if (!self) return;
        if (auto navigation = self->navigationController()) navigation->popViewControllerAnimated(true);
    });
    bar->addSubview(backButton);
    if (divider) {
        auto line = std::make_shared<UIView>(CGRectMake(30, 8, 1, 25));
        line->setBackgroundColor(UIColor::whiteColor());
        bar->addSubview(line);
    }
    auto label = std::make_shared<UILabel>(CGRectMake(40, 10, 130, 20));
    label->setText(title);
    label->setTextColor(UIColor::whiteColor());
    label->setFont(UIFont::systemFontOfSize(fontSize));
    bar->addSubview(label);
    screen.navigationItem().setLeftBarButtonItem(UIBarButtonItem::withCustomView(bar));
    return label;
}

// The button is returned without a parent; the caller adds it to a view. The action is kept by the
// button, so it should hold the owning screen weakly.
std::shared_ptr<UIButton> blueButton(const std::string& title, CGRect frame, std::function<void()> action) {
    auto button = std::make_shared<UIButton>(UIButtonType::Custom);
    button->setFrame(frame);
    button->setBackgroundColor(Tool::colorWithHexString("#2ac4fb"));
    button->layer().cornerRadius = 3;
    button->setTitle(title);
    button->setTitleColor(UIColor::whiteColor());
    button->titleLabel()->setFont(UIFont::systemFontOfSize(14));
    button->addTarget(UIControlEvents::TouchUpInside, std::move(action));
    return button;
}

void pushHidingBottomBar(UIViewController& from, const std::shared_ptr<UIViewController>& screen) {
    auto navigation = from.navigationController();
    // Without a screen or a navigation controller nothing is pushed, and the flag stays as it was.
    if (!screen || !navigation) return;
    // The flag is read during the push, so it must be set before it. Afterwards it is false
    // whatever it was before the call.
    screen->setHidesBottomBarWhenPushed(true);
    navigation->pushViewController(screen, true);
    screen->setHidesBottomBarWhenPushed(false);
}

}  // namespace titlebar

/*
 * Gives feature screens their shared navigation behaviour, mostly by acting on the navigation
 * controller that holds them. Helpers that need that controller do nothing to it when the screen
 * stands alone. The back button made in viewDidLoad leads to back(), whose target depends on the
 * optional popVCClass_ test. isAudit reads the session through userInfo_ and can itself push the
 * audit screen.
 */
#include "app/screens/BaseViewController.h"

#include "app/screens/NavigationRegistry.h"
#include "app/ui/AlertView.h"
#include "app/ui/ColorConstants.h"
#include "app/ui/FontConstants.h"
#include "app/ui/LoadingView.h"
#include "app/ui/controls/HMBarButtonItem.h"
#include "app/ui/util/TextConstants.h"
#include "platform/foundation/Log.h"
#include "platform/ui/UIColor.h"
#include "platform/ui/UINavigationBar.h"
#include "platform/ui/UINavigationController.h"

namespace {

void hideLoadingView() { LoadingView::shareInstance()->hideView(); }

}  // namespace

// The pointer starts at the shared session and can only be replaced from a reference, so it is not
// null; an object given to setUserInfo must outlive the screen.
BaseViewController::BaseViewController() : userInfo_(&UserInfo::sharedInstance()) {}

void BaseViewController::viewDidLoad() {
    UIViewController::viewDidLoad();
    view()->setBackgroundColor(ColorConstants::colorBg());
    // The screen owns its navigation item, which owns the button and its action. A strong
    // reference in the action would close that circle and keep the screen alive for good.
    std::weak_ptr<BaseViewController> weakSelf = selfAs<BaseViewController>();
    navigationItem().setLeftBarButtonItem(
        HMBarButtonItem::initWithImageName("NavBack", platform::UIBarButtonItemStyle::Plain, [weakSelf] {
            // back() is virtual, so a subclass that overrides it also changes what this button
            // does.
            if (auto self = weakSelf.lock()) self->back();
        }));
    hideLoadingView();
}

void BaseViewController::setNavTitle(const std::string& title) {
    // The bar belongs to the whole navigation stack, so the white title colour stays for the other
    // screens on it.
    if (auto navigation = navigationController())
        navigation->navigationBar()->titleColor = platform::UIColor::whiteColor();
    setTitle(title);
}

void BaseViewController::setNavBackgroundColor(const std::shared_ptr<platform::UIColor>& color) {
    auto navigation = navigationController();
    if (!navigation) return;
    // The colour is dereferenced here, so it must not be null when the screen is in a navigation
    // controller.
    navigation->navigationBar()->setBackgroundImage(platform::UIImage::imageWithColor(*color),
                                                    platform::UIBarMetrics::Default);
    navigation->navigationBar()->setBackgroundColor(platform::UIColor::blackColor());
}

void BaseViewController::hideTabBar() { setHidesTabBar(true); }

void BaseViewController::removeBackNavAndShowTabBar() {
    navigationItem().setLeftBarButtonItem(nullptr);
    setHidesTabBar(false);
}

void BaseViewController::addRightBarButtonItem(const std::string& title, std::function<void()> action) {
    auto space = platform::UIBarButtonItem::fixedSpace(5);
    auto item = platform::UIBarButtonItem::withTitle(title, platform::UIBarButtonItemStyle::Plain, std::move(action));
    item->titleFont = FontConstants::font14();
    item->tintColor = ColorConstants::color2();
    // The first right item sits nearest the edge, so the spacer comes first to set the title in
    // from it.
    navigationItem().rightBarButtonItems = {space, item};
}

void BaseViewController::addRightBarButtonItemWithImage(const std::shared_ptr<platform::UIImage>& image,
                                                        std::function<void()> action) {
    auto space = platform::UIBarButtonItem::fixedSpace(0);
    auto item = platform::UIBarButtonItem::withImage(image, platform::UIBarButtonItemStyle::Plain, std::move(action));
    item->titleFont = FontConstants::font14();
    item->tintColor = ColorConstants::color2();
    navigationItem().rightBarButtonItems = {space, item};
}

void BaseViewController::back() {
    hideLoadingView();
    auto navigation = navigationController();
    if (!navigation) return;
    // An empty function tests as false, which stands for the plain one-screen pop.
    if (!popVCClass_) {
        navigation->popViewControllerAnimated(true);
        return;
    }
    // The stack runs from the root upwards and the first match wins: with A, B, B, C on it and a
    // test for B, the user lands on the lower B and the upper one is popped too.
    for (const auto& screen : navigation->viewControllers()) {
        if (popVCClass_(*screen)) {
            navigation->popToViewController(screen, true);
            return;
        }
    }
}

void BaseViewController::checkRequestDidLoad(int pending) {
    platform::Log::info("requests pending: " + std::to_string(pending));
    // Only a count of exactly zero takes the overlay down.
    if (pending != 0) return;
    platform::Log::info("all requests of the screen are done");
    hideLoadingView();
}

bool BaseViewController::isAudit() {
    // A missing status counts as 0. Statuses 0, 1 and 2 block the feature, each with its own
    // reminder; other values, such as 3 or 4, let it through.
    switch (userInfo_->auditStatus().value_or(0)) {
    case 0: {
        std::weak_ptr<BaseViewController> weakSelf = selfAs<BaseViewController>();
        // The alert does not hold up this method: false is returned whatever the user then picks,
        // so the blocked feature has to be opened again after the audit.
        AlertView::sharedInstance()->showAlertWithCancel(
            TextConstants::completeInfoHint(), TextConstants::fillInNow(), [weakSelf] {
                auto self = weakSelf.lock();
                if (!self) return;
                // An unregistered key yields null, and then nothing is pushed.
                if (auto audit = NavigationRegistry::shared().make(screenkey::kAuditInfo)) self->pushTo(audit);
            });
        return false;
    }
    case 1: AlertView::showAlert(TextConstants::auditPendingHint(), TextConstants::gotIt()); return false;
    case 2: AlertView::showAlert(TextConstants::auditRejectedHint(), TextConstants::gotIt()); return false;
    default: return true;
    }
}

void BaseViewController::pushTo(const std::shared_ptr<platform::UIViewController>& screen) {
    // Outside a navigation controller the request is silently dropped.
    if (auto navigation = navigationController()) navigation->pushViewController(screen, true);
}

#include "app/members/HomePageMainVC.h"

#include "app/core/DataCenter.h"
#include "app/screens/LoginManager.h"
#include "app/screens/NavigationRegistry.h"
#include "app/ui/util/TextConstants.h"
#include "platform/ui/UINavigationController.h"

HomePageMainVC::HomePageMainVC() : PlaceholderVC(TextConstants::productName(), true) {}

void HomePageMainVC::viewDidLoad() {
    PlaceholderVC::viewDidLoad();
    std::weak_ptr<HomePageMainVC> weakSelf = selfAs<HomePageMainVC>();
    addRightBarButtonItem(TextConstants::logout(), [weakSelf] {
        if (auto self = weakSelf.lock()) self->rightBarButtonItemClickAction();
    });
}

void HomePageMainVC::rightBarButtonItemClickAction() {
    LoginManager::sharedInstance()->logout();
    DataCenter::sharedInstance().dataDict().clear();
    presentViewController(
        std::make_shared<platform::UINavigationController>(NavigationRegistry::shared().make(screenkey::kStart)), true,
        [] {});
}

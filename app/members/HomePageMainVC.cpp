#include "app/members/HomePageMainVC.h"

#include "app/account/DataCenter.h"
#include "app/account/RootVC.h"
#include "app/core/LoginManager.h"
#include "app/ui/TextConstants.h"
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
    presentViewController(std::make_shared<platform::UINavigationController>(std::make_shared<RootVC>()), true, [] {});
}

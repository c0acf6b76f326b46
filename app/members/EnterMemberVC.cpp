#include "app/members/EnterMemberVC.h"

#include "app/core/UserInfo.h"
#include "app/screens/NavigationRegistry.h"
#include "app/ui/util/TextConstants.h"

EnterMemberVC::EnterMemberVC(bool isQuickLogin)
    : PlaceholderVC(isQuickLogin ? UserInfo::sharedInstance().realName().value_or("") : TextConstants::memberService(),
                    false),
      isQuickLogin_(isQuickLogin) {}

void EnterMemberVC::viewDidLoad() {
    PlaceholderVC::viewDidLoad();
    if (!isQuickLogin_) return;
    std::weak_ptr<EnterMemberVC> weakSelf = selfAs<EnterMemberVC>();
    addRightBarButtonItem(TextConstants::change(), [weakSelf] {
        if (auto self = weakSelf.lock()) self->rightBarButtonItemClickAction();
    });
}

void EnterMemberVC::rightBarButtonItemClickAction() {
    auto list = NavigationRegistry::shared().make(screenkey::kEmployeeList);
    auto switching = std::dynamic_pointer_cast<ChangeEmployeeScreen>(list);
    if (!switching) return;
    switching->setChangeEmployeeDelegate(selfAs<EnterMemberVC>());
    pushTo(list);
}

void EnterMemberVC::changeEmployeeFinished(platform::UIViewController&, const EmployeeBaseInfoModel&) {
    setNavTitle(UserInfo::sharedInstance().realName().value_or(""));
}

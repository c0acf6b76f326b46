#include "app/members/EnterMemberVC.h"

#include "app/core/UserInfo.h"
#include "app/ui/util/TextConstants.h"

EnterMemberVC::EnterMemberVC(bool isQuickLogin)
    : PlaceholderVC(isQuickLogin ? UserInfo::sharedInstance().realName().value_or("") : TextConstants::memberService(),
                    false),
      isQuickLogin_(isQuickLogin) {}

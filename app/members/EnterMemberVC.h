#pragma once
// The member entry screen. Until it is built it shows its title: the staff
// member's name in quick-use mode, "会员服务" otherwise.

#include "app/screens/PlaceholderVC.h"

class EnterMemberVC : public PlaceholderVC {
public:
    explicit EnterMemberVC(bool isQuickLogin);

    bool isQuickLogin() const { return isQuickLogin_; }

private:
    bool isQuickLogin_;
};

#pragma once
// The member entry screen: the staff member types a member's phone number on
// the application's number pad and opens the member home with it (white
// space removed; no length check: the server decides whether the member
// exists). Normal mode ("会员服务", from the home tab): the pad's members key
// opens the store's member list, and the member home returns to the home tab.
// Quick-use mode (from quick use): the title is the staff member's name, the
// bar item "切换" opens the store's employee list (screenkey::kEmployeeList,
// through the navigation registry) as its delegate, and the title takes the
// new staff member's name when the list reports a switch; the member home
// returns here.

#include "app/members/NumberPad.h"
#include "app/screens/BaseViewController.h"
#include "app/screens/ChangeEmployee.h"
#include "app/ui/controls/HMButton.h"
#include "app/ui/controls/HMLabel.h"

#include <memory>

class EnterMemberVC : public BaseViewController, public NumberPadDelegate, public ChangeEmployeeDelegate {
public:
    explicit EnterMemberVC(bool isQuickLogin);

    bool isQuickLogin() const { return isQuickLogin_; }

    void viewDidLoad() override;
    void back() override;

    void confirmButtonClickAction();
    void rightBarButtonItemClickAction();
    void buttonMembersDidClick() override;
    void changeEmployeeFinished(platform::UIViewController& employeeList,
                                const EmployeeBaseInfoModel& employee) override;

    std::shared_ptr<HMButton> buttonConfirm;
    std::shared_ptr<HMLabel> labelTel;
    std::shared_ptr<NumberPad> numberPad;

private:
    void initView();
    void showTitle();

    bool isQuickLogin_;
};

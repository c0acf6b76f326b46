#pragma once
// The member entry screen. Until it is built it shows its title: the staff
// member's name in quick-use mode, "会员服务" otherwise. In quick-use mode
// its bar item "切换" opens the employee list as its delegate, and a switch
// retitles it with the new staff member's name.

#include "app/screens/ChangeEmployee.h"
#include "app/screens/PlaceholderVC.h"

class EnterMemberVC : public PlaceholderVC, public ChangeEmployeeDelegate {
public:
    explicit EnterMemberVC(bool isQuickLogin);

    void viewDidLoad() override;

    bool isQuickLogin() const { return isQuickLogin_; }
    void rightBarButtonItemClickAction();
    void changeEmployeeFinished(platform::UIViewController& employeeList,
                                const EmployeeBaseInfoModel& employee) override;

private:
    bool isQuickLogin_;
};

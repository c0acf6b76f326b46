#pragma once
// The employee switch as the screen that opens it sees it, without knowing
// the staff-account feature that builds the list: the opener makes the
// screen of screenkey::kEmployeeList, sets itself as its delegate
// (ChangeEmployeeScreen) and pushes it. Once the quick use as the chosen
// colleague has its reply, successful or not, the list tells its delegate
// and goes back; UserInfo then holds the new staff member, or after a refusal
// the previous one under the colleague's number. A lost request tells nobody.

#include "app/core/models/AccountModels.h"
#include "platform/ui/UIViewController.h"

#include <memory>
#include <string_view>

namespace screenkey {
inline constexpr std::string_view kEmployeeList = "EmployeeListVC";
}

class ChangeEmployeeDelegate {
public:
    virtual ~ChangeEmployeeDelegate() = default;
    virtual void changeEmployeeFinished(platform::UIViewController& employeeList,
                                        const EmployeeBaseInfoModel& employee) = 0;
};

class ChangeEmployeeScreen {
public:
    virtual ~ChangeEmployeeScreen() = default;
    virtual void setChangeEmployeeDelegate(std::weak_ptr<ChangeEmployeeDelegate> delegate) = 0;
};

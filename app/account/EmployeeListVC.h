#pragma once
// The employee list ("所有会员"): the staff of the signed-in staff member's
// store in two sections, "常用" (the most used, at most five) and "全部",
// fetched anew on every appearance. A chosen row is confirmed, then signed in
// by quick use; whatever its reply says, the overlay goes, the opener is told
// (changeEmployeeFinished) and the screen goes back. After a refused one the
// session holds the colleague's number as its user name and the previous
// staff member's other fields. After a failed connection ("网络错误") no reply
// comes: the screen stays, its overlay until its own time-out.

#include "app/account/EmployeeBaseInfoEngine.h"
#include "app/account/QuickLoginBL.h"
#include "app/screens/BaseViewController.h"
#include "app/screens/ChangeEmployee.h"
#include "app/ui/controls/HMLabel.h"
#include "platform/ui/UIAlertView.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UITableView.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

// A row: round head image, name, separator.
class EmployeeBaseInfoCell : public platform::UITableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "EmployeeBaseInfoCell";
    static std::shared_ptr<EmployeeBaseInfoCell> create();

    void configureCell(const EmployeeBaseInfoModel& employee);

    std::shared_ptr<platform::UIImageView> headImgView;
    std::shared_ptr<HMLabel> labelRealName;
    std::shared_ptr<platform::UIView> line;

private:
    EmployeeBaseInfoCell() : UITableViewCell(platform::UITableViewCellStyle::Default, kReuseIdentifier) {}
    void initSubviews();
};

class EmployeeListVC : public BaseViewController,
                       public ChangeEmployeeScreen,
                       public EmployeeBaseInfoBLDelegate,
                       public QuickLoginBLDelegate,
                       public platform::UITableViewDataSource,
                       public platform::UITableViewDelegate,
                       public platform::UIAlertViewDelegate {
public:
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;

    void setChangeEmployeeDelegate(std::weak_ptr<ChangeEmployeeDelegate> delegate) override {
        changeEmployeeDelegate = std::move(delegate);
    }

    int numberOfSectionsInTableView(platform::UITableView& tableView) override;
    std::string titleForHeaderInSection(platform::UITableView& tableView, int section) override;
    int numberOfRowsInSection(platform::UITableView& tableView, int section) override;
    std::shared_ptr<platform::UITableViewCell> cellForRowAtIndexPath(platform::UITableView& tableView,
                                                                     platform::NSIndexPath indexPath) override;
    std::optional<platform::CGFloat> heightForRowAtIndexPath(platform::UITableView& tableView,
                                                             platform::NSIndexPath indexPath) override;
    void didSelectRowAtIndexPath(platform::UITableView& tableView, platform::NSIndexPath indexPath) override;
    void alertViewDidDismissWithButtonIndex(platform::UIAlertView& alertView, int buttonIndex) override;

    void listEmployeeBaseInfoFinished(const ModelList<EmployeeBaseInfoModel>& employeeList,
                                      const ModelList<EmployeeBaseInfoModel>& mostUsedList) override;
    void getQuickLoginInfoFinished(const JsonValue& reply) override;

    std::shared_ptr<platform::UITableView> tableView;
    std::shared_ptr<platform::UIAlertView> alertView;
    std::optional<std::vector<std::string>> sectionTitles;
    std::optional<std::map<std::string, ModelList<EmployeeBaseInfoModel>>> dictData;
    std::shared_ptr<EmployeeBaseInfoBL> employeeBaseInfoBL;
    std::shared_ptr<QuickLoginBL> quickLoginBL;
    std::weak_ptr<ChangeEmployeeDelegate> changeEmployeeDelegate;
    std::optional<EmployeeBaseInfoModel> selectedEmployeeBaseInfo;

private:
    void initView();
    const ModelList<EmployeeBaseInfoModel>& rowsOf(int section) const;
};

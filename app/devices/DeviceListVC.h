#pragma once
// The current member's network meters: the three models of the catalogue,
// each marked "已绑" when the member has one bound. A bound row opens the
// bind-device screen for unbinding; an unbound row opens the model's detail
// pages, unless a meter of the same kind is bound (one per kind). The list is
// asked for each time the screen comes into view.

#include "app/devices/DeviceBL.h"
#include "app/screens/BaseViewController.h"
#include "platform/ui/UITableView.h"

#include <memory>

class DeviceListVC : public BaseViewController,
                     public devices::DeviceBLDelegate,
                     public platform::UITableViewDataSource,
                     public platform::UITableViewDelegate {
public:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    void listDeviceFinished(const ModelList<DeviceModel>& catalogue) override;
    // Row 0 "BlissBp", row 1 "BiolandBp", row 2 "BiolandBg".
    static std::string getDeviceType(platform::NSIndexPath indexPath);

    int numberOfRowsInSection(platform::UITableView& tableView, int section) override;
    std::shared_ptr<platform::UITableViewCell> cellForRowAtIndexPath(platform::UITableView& tableView,
                                                                     platform::NSIndexPath indexPath) override;
    std::optional<platform::CGFloat> heightForRowAtIndexPath(platform::UITableView& tableView,
                                                             platform::NSIndexPath indexPath) override;
    void didSelectRowAtIndexPath(platform::UITableView& tableView, platform::NSIndexPath indexPath) override;

    std::shared_ptr<platform::UITableView> tableView;
    ModelList<DeviceModel> dataDevice;
    std::shared_ptr<devices::DeviceBL> deviceBL;

private:
    void initView();
};

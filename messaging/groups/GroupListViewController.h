#pragma once
// My groups: the groups the signed-in IM account owns or has joined, fetched
// each time the console home shows the page; a tap opens the group's chat
// through the home. The list is kept for the process in DeviceDBHelper
// joinGroupArray, which the search reads.

#include "messaging/demo/SlideSwitchSubview.h"
#include "platform/ui/UITableView.h"
#include "platform/ui/UIViewController.h"

#include <memory>
#include <string>

class GroupListViewController : public platform::UIViewController,
                                public platform::UITableViewDataSource,
                                public platform::UITableViewDelegate,
                                public SlideSwitchSubview {
public:
    const std::shared_ptr<platform::UITableView>& tableView() const override { return tableView_; }

    void viewDidLoad() override;
    // Fetches my groups.
    void prepareGroupDisplay();
    void prepareDisplay() override { prepareGroupDisplay(); }
    void showToast(const std::string& text);

    int numberOfRowsInSection(platform::UITableView&, int) override;
    std::shared_ptr<platform::UITableViewCell> cellForRowAtIndexPath(platform::UITableView& table,
                                                                     platform::NSIndexPath indexPath) override;
    std::optional<platform::CGFloat> heightForRowAtIndexPath(platform::UITableView&, platform::NSIndexPath) override;
    void didSelectRowAtIndexPath(platform::UITableView& table, platform::NSIndexPath indexPath) override;

private:
    std::shared_ptr<platform::UITableView> tableView_;
};

#pragma once
// My groups: the groups the signed-in IM account owns or has joined, fetched
// each time the console home is shown (and when the page loads); a tap opens
// the group's chat through the home. The list is kept for the process in
// DeviceDBHelper joinGroupArray, which the search reads.

#include "platform/ui/UITableView.h"
#include "platform/ui/UIViewController.h"

#include <memory>

class GroupListViewController : public platform::UIViewController,
                                public platform::UITableViewDataSource,
                                public platform::UITableViewDelegate {
public:
    ~GroupListViewController() override;

    const std::shared_ptr<platform::UITableView>& tableView() const { return tableView_; }

    void viewDidLoad() override;
    // Fetches my groups.
    void prepareGroupDisplay();

    int numberOfRowsInSection(platform::UITableView&, int) override;
    std::shared_ptr<platform::UITableViewCell> cellForRowAtIndexPath(platform::UITableView& table,
                                                                     platform::NSIndexPath indexPath) override;
    std::optional<platform::CGFloat> heightForRowAtIndexPath(platform::UITableView&, platform::NSIndexPath) override;
    void didSelectRowAtIndexPath(platform::UITableView& table, platform::NSIndexPath indexPath) override;

private:
    // The screen that shows this page and pushes for it: the nearest
    // controller above the page's view that has a navigation stack.
    std::shared_ptr<platform::UIViewController> mainView() const;

    std::shared_ptr<platform::UITableView> tableView_;
};

#pragma once
// "查找群组": the choice between the exact search by group id (row 0) and
// the fuzzy search by group name (row 1); each opens the search screen
// (searchType 1 for the first, 2 for the second).

#include "platform/ui/UITableView.h"
#include "platform/ui/UIViewController.h"

#include <memory>

class SearchModeViewController : public platform::UIViewController,
                                 public platform::UITableViewDataSource,
                                 public platform::UITableViewDelegate {
public:
    void viewDidLoad() override;
    // Ends editing and goes back.
    void returnClicked();

    int numberOfRowsInSection(platform::UITableView&, int) override { return 2; }
    std::shared_ptr<platform::UITableViewCell> cellForRowAtIndexPath(platform::UITableView& table,
                                                                     platform::NSIndexPath indexPath) override;
    std::optional<platform::CGFloat> heightForHeaderInSection(platform::UITableView&, int) override { return 20; }
    void didSelectRowAtIndexPath(platform::UITableView& table, platform::NSIndexPath indexPath) override;

private:
    std::shared_ptr<platform::UITableView> tableView_;
};

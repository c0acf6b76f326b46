#pragma once
// The group search: one search row (exact by id for searchType 1, fuzzy by
// name otherwise) and the groups found. A result among my groups opens its
// chat over the stack's first screen; any other its detail and joining.

#include "clientlib/RVGroup.h"
#include "platform/ui/UISearchBar.h"
#include "platform/ui/UITableView.h"
#include "platform/ui/UIViewController.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class SearchGroupViewController : public platform::UIViewController,
                                  public platform::UITableViewDataSource,
                                  public platform::UITableViewDelegate,
                                  public platform::UISearchBarDelegate {
public:
    static std::shared_ptr<SearchGroupViewController> initWithMode(std::uint32_t searchType);

    std::uint32_t searchType() const { return searchType_; }
    const std::optional<std::vector<RVGroup>>& resultArray() const { return resultArray_; }
    const std::shared_ptr<platform::UISearchBar>& searchBar() const { return searchBar_; }
    const std::shared_ptr<platform::UITableView>& tableView() const { return tableView_; }

    void viewDidLoad() override;
    void searchBarSearchButtonClicked(platform::UISearchBar& bar) override;
    void returnClicked();
    // Ends editing (the keyboard goes down).
    void hideKeyboard();
    void showToast(const std::string& text);

    // The refusal of a search text, or empty when it may be searched.
    static std::optional<std::string> refusalOf(const std::string& text, std::uint32_t searchType);

    int numberOfRowsInSection(platform::UITableView&, int) override;
    std::shared_ptr<platform::UITableViewCell> cellForRowAtIndexPath(platform::UITableView& table,
                                                                     platform::NSIndexPath indexPath) override;
    std::optional<platform::CGFloat> heightForRowAtIndexPath(platform::UITableView&,
                                                             platform::NSIndexPath indexPath) override;
    void didSelectRowAtIndexPath(platform::UITableView& table, platform::NSIndexPath indexPath) override;
    // The list starts to coast: the keyboard goes down.
    void scrollViewWillBeginDecelerating(platform::UIScrollView&) override { hideKeyboard(); }

private:
    SearchGroupViewController() = default;

    std::uint32_t searchType_ = 2;
    std::optional<std::vector<RVGroup>> resultArray_;
    std::shared_ptr<platform::UISearchBar> searchBar_;
    std::shared_ptr<platform::UITableView> tableView_;
};

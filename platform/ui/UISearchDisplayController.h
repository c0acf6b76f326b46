#pragma once
// A search bar over a screen's content with a results table of its own: the
// controller becomes the bar's delegate; a search begins when the bar's field
// is edited, the results table lies over the contents screen's view below
// the bar while there is search text, and the bar's cancel button ends the
// search (text cleared, keyboard down, results table gone).

#include "platform/ui/UISearchBar.h"
#include "platform/ui/UITableView.h"

#include <memory>
#include <string>

namespace platform {

class UISearchDisplayController;

class UISearchDisplayDelegate {
public:
    virtual ~UISearchDisplayDelegate() = default;
    virtual void searchDisplayControllerWillBeginSearch(UISearchDisplayController&) {}
    virtual void searchDisplayControllerDidEndSearch(UISearchDisplayController&) {}
    // Whether the results table reloads for the new search text.
    virtual bool shouldReloadTableForSearchString(UISearchDisplayController&, const std::string&) { return true; }
};

class UISearchDisplayController : public UISearchBarDelegate,
                                  public std::enable_shared_from_this<UISearchDisplayController> {
public:
    static std::shared_ptr<UISearchDisplayController> make(const std::shared_ptr<UISearchBar>& searchBar,
                                                           const std::shared_ptr<UIViewController>& contentsController);

    const std::shared_ptr<UISearchBar>& searchBar() const { return searchBar_; }
    std::shared_ptr<UIViewController> searchContentsController() const { return contents_.lock(); }
    const std::shared_ptr<UITableView>& searchResultsTableView() const { return resultsTable_; }
    void setDelegate(const std::shared_ptr<UISearchDisplayDelegate>& delegate) { delegate_ = delegate; }
    void setSearchResultsDataSource(const std::shared_ptr<UITableViewDataSource>& dataSource);
    void setSearchResultsDelegate(const std::shared_ptr<UITableViewDelegate>& delegate);

    bool isActive() const { return active_; }
    // Ending a search clears its text and removes the results table.
    void setActive(bool visible, bool animated);

    void searchBarTextDidBeginEditing(UISearchBar&) override;
    void searchBarTextDidChange(UISearchBar&, const std::string& text) override;
    void searchBarCancelButtonClicked(UISearchBar&) override;

private:
    UISearchDisplayController() = default;
    // The results table is on screen exactly while a search has text.
    void placeResultsTable();

    std::shared_ptr<UISearchBar> searchBar_;
    std::weak_ptr<UIViewController> contents_;
    std::shared_ptr<UITableView> resultsTable_;
    std::weak_ptr<UISearchDisplayDelegate> delegate_;
    bool active_ = false;
};

}  // namespace platform

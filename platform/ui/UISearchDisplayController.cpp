/*
 * Ties a search bar's callbacks to an active flag and to a results table laid over the contents
 * screen's view. Starting and ending a search go through setActive, which tells the delegate and
 * then lets placeResultsTable decide from the flag, the bar's text and the contents screen whether
 * the table is in the view tree. The bar and the table are held strongly, the contents screen and
 * the delegate weakly, so those two are locked at each use.
 */
#include "platform/ui/UISearchDisplayController.h"

namespace platform {

std::shared_ptr<UISearchDisplayController> UISearchDisplayController::make(
    const std::shared_ptr<UISearchBar>& searchBar, const std::shared_ptr<UIViewController>& contentsController) {
    // The constructor is private, so std::make_shared could not reach it.
    std::shared_ptr<UISearchDisplayController> controller(new UISearchDisplayController());
    controller->searchBar_ = searchBar;
    controller->contents_ = contentsController;
    controller->resultsTable_ = std::make_shared<UITableView>();
    searchBar->setDelegate(controller);
    return controller;
}

void UISearchDisplayController::setSearchResultsDataSource(const std::shared_ptr<UITableViewDataSource>& dataSource) {
    resultsTable_->setDataSource(dataSource);
}

void UISearchDisplayController::setSearchResultsDelegate(const std::shared_ptr<UITableViewDelegate>& delegate) {
    resultsTable_->setTableDelegate(delegate);
}

void UISearchDisplayController::setActive(bool visible, bool) {
    if (active_ == visible) return;
    // Set before the delegate is called, so isActive() already gives the new state inside the
    // callback.
    active_ = visible;
    auto delegate = delegate_.lock();
    if (visible) {
        if (delegate) delegate->searchDisplayControllerWillBeginSearch(*this);
    } else {
        searchBar_->setText("");
        searchBar_->searchField()->resignFirstResponder();
        searchBar_->setShowsCancelButton(false);
        if (delegate) delegate->searchDisplayControllerDidEndSearch(*this);
    }
    placeResultsTable();
}

void UISearchDisplayController::placeResultsTable() {
    auto contents = contents_.lock();
    const bool shown = active_ && !searchBar_->text().empty() && contents;
    if (!shown) {
        resultsTable_->removeFromSuperview();
        return;
    }
    auto view = contents->view();
    const CGRect bar = searchBar_->frame();
    // A bar at y 20 and 44 high in a 320 by 480 view puts the table at y 64 with height 416.
    resultsTable_->setFrame(CGRectMake(0, bar.origin.y + bar.size.height, view->frame().width(),
                                       view->frame().height() - bar.origin.y - bar.size.height));
    if (resultsTable_->superview() != view) view->addSubview(resultsTable_);
}

void UISearchDisplayController::searchBarTextDidBeginEditing(UISearchBar&) { setActive(true, true); }

void UISearchDisplayController::searchBarTextDidChange(UISearchBar&, const std::string& text) {
    if (!active_) setActive(true, true);
    auto delegate = delegate_.lock();
    // Without a delegate the table reloads on each text change.
    const bool reload = !delegate || delegate->shouldReloadTableForSearchString(*this, text);
    placeResultsTable();
    if (reload) resultsTable_->reloadData();
}

void UISearchDisplayController::searchBarCancelButtonClicked(UISearchBar&) { setActive(false, true); }

}  // namespace platform

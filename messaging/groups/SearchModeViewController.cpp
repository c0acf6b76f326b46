/*
 * Offers two search modes as table rows and pushes a search screen for the one selected. The row
 * index alone decides both the caption and the mode, so cellForRowAtIndexPath and
 * didSelectRowAtIndexPath must agree on the order of the rows.
 */
#include "messaging/groups/SearchModeViewController.h"

#include "messaging/groups/GroupSupport.h"
#include "messaging/groups/SearchGroupViewController.h"
#include "platform/ui/UIColor.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/UIResponder.h"

using namespace platform;

void SearchModeViewController::viewDidLoad() {
    // The list starts below the bar, where the phone's automatic scroll view
    // insets put it.
    setEdgesForExtendedLayout(UIRectEdge::None);
    setTitle("查找群组");
    view()->setBackgroundColor(UIColor::whiteColor());
    tableView_ = std::make_shared<UITableView>(view()->bounds(), UITableViewStyle::Grouped);
    tableView_->setAutoresizingMask(UIViewAutoresizing::FlexibleWidthAndHeight);
    tableView_->setDataSource(selfAs<SearchModeViewController>());
    tableView_->setTableDelegate(selfAs<SearchModeViewController>());
    view()->addSubview(tableView_);
    // Held weakly, because the bar item belongs to this screen and a strong pointer in its
    // callback would keep the screen alive.
    std::weak_ptr<SearchModeViewController> weak = selfAs<SearchModeViewController>();
    navigationItem().setLeftBarButtonItem(groups::backItem([weak] {
        if (auto self = weak.lock()) self->returnClicked();
    }));
}

void SearchModeViewController::returnClicked() {
    // Focus is given up before the pop, so that no keyboard stays up over the screen below.
    if (auto responder = UIResponder::currentFirstResponder()) responder->resignFirstResponder();
    if (auto navigation = navigationController()) navigation->popViewControllerAnimated(true);
}

std::shared_ptr<UITableViewCell> SearchModeViewController::cellForRowAtIndexPath(UITableView& table,
                                                                                 NSIndexPath indexPath) {
    auto cell = table.dequeueReusableCellWithIdentifier("modeCell");
    if (!cell) cell = std::make_shared<UITableViewCell>(UITableViewCellStyle::Default, "modeCell");
    cell->setAccessoryType(UITableViewCellAccessoryType::DisclosureIndicator);
    // Set on each call, since a reused cell may carry the other row's caption.
    cell->textLabel()->setText(indexPath.row == 0 ? "按群组ID精确查询" : "按群组名称模糊查询");
    return cell;
}

void SearchModeViewController::didSelectRowAtIndexPath(UITableView& table, NSIndexPath indexPath) {
    table.deselectRowAtIndexPath(indexPath, true);
    // Row 0 gives mode 1 and any other row mode 2, so a third row would need its own case here and
    // in the caption. Each selection creates a new search screen, which starts with an empty field
    // and no results.
    auto search = SearchGroupViewController::initWithMode(indexPath.row == 0 ? 1 : 2);
    if (auto navigation = navigationController()) navigation->pushViewController(search, true);
}

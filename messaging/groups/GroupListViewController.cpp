/*
 * Lists the signed-in account's own groups and opens a chat for the one tapped. The controller
 * keeps no list itself: prepareGroupDisplay() fetches the groups and stores them in the shared
 * DeviceDBHelper, and the table methods read them from there. The fetch isn't started by
 * viewDidLoad(), so it has to be called from outside and may come before the table exists.
 */
#include "messaging/groups/GroupListViewController.h"

#include "app/screens/NavigationRegistry.h"
#include "clientlib/RVMessageManagerImplement.h"
#include "messaging/DeviceDBHelper.h"
#include "messaging/IMMsgDBAccess.h"
#include "messaging/demo/MainViewController.h"
#include "messaging/groups/GroupListViewCell.h"
#include "messaging/groups/GroupSupport.h"
#include "platform/foundation/Log.h"
#include "platform/ui/UIColor.h"
#include "platform/ui/UINavigationController.h"

using namespace platform;

namespace {

// The list as the console shows it: each group's id and name in parentheses.
std::string description(const std::vector<RVGroup>& groups) {
    // One group with id 12 and name Team gives "(", an indented "12 Team" and ")" on three lines;
    // an empty list gives just the two parentheses.
    std::string text = "(";
    for (const RVGroup& group : groups) text += "\n    " + group.groupId + " " + group.name;
    return text + "\n)";
}

}  // namespace

void GroupListViewController::viewDidLoad() {
    view()->setBackgroundColor(UIColor::whiteColor());
    CGRect frame = view()->bounds();
    // Takes the home page's top bar off the height so the last rows aren't pushed below the
    // visible area.
    frame.size.height -= MainViewController::topBarHeight();
    tableView_ = std::make_shared<UITableView>(frame, UITableViewStyle::Plain);
    tableView_->setAutoresizingMask(UIViewAutoresizing::FlexibleHeight);
    tableView_->setDataSource(selfAs<GroupListViewController>());
    tableView_->setTableDelegate(selfAs<GroupListViewController>());
    tableView_->setTableFooterView(std::make_shared<UIView>());
    view()->addSubview(tableView_);
}

void GroupListViewController::prepareGroupDisplay() {
    auto manager = groups::groupManager();
    if (!manager) return;
    std::weak_ptr<GroupListViewController> weak = selfAs<GroupListViewController>();
    manager->queryOwnGroups([weak](const RVError& error, const std::vector<RVGroup>& groups) {
        auto self = weak.lock();
        if (!self) return;
        if (!error.succeeded()) return self->showToast(groups::errorText(error));
        Log::info("groups" + description(groups));
        // Stored before the reload, because the table reads its rows from this shared array and
        // would otherwise draw the old list.
        DeviceDBHelper::sharedInstance().setJoinGroupArray(groups);
        // The home may fetch before the page was first shown.
        if (self->tableView_) self->tableView_->reloadData();
        IMMsgDBAccess::sharedInstance().addGroupIDs(groups);
    });
}

void GroupListViewController::showToast(const std::string& text) { groups::showToast(view(), text); }

int GroupListViewController::numberOfRowsInSection(UITableView&, int) {
    const auto& groups = DeviceDBHelper::sharedInstance().joinGroupArray();
    // The array may not have been set yet; returning zero rows then keeps the cell and selection
    // methods, which dereference it unchecked, from being asked for a row.
    return groups ? static_cast<int>(groups->size()) : 0;
}

std::optional<CGFloat> GroupListViewController::heightForRowAtIndexPath(UITableView&, NSIndexPath) {
    return GroupListViewCell::kHeight;
}

std::shared_ptr<UITableViewCell> GroupListViewController::cellForRowAtIndexPath(UITableView& table,
                                                                                NSIndexPath indexPath) {
    auto cell = std::dynamic_pointer_cast<GroupListViewCell>(
        table.dequeueReusableCellWithIdentifier(GroupListViewCell::kReuseIdentifier));
    if (!cell) cell = GroupListViewCell::make();
    const RVGroup& group = (*DeviceDBHelper::sharedInstance().joinGroupArray())[indexPath.row];
    // Each group here is one the account belongs to, so isJoin is always true and the member count
    // alone picks the label.
    cell->setTableViewCellNameLabel(group.name, group.groupId, true, group.memberCount);
    return cell;
}

void GroupListViewController::didSelectRowAtIndexPath(UITableView& table, NSIndexPath indexPath) {
    table.deselectRowAtIndexPath(indexPath, true);
    // Copies the group, so its id and name stay valid while the chat is built and pushed even if a
    // fetch replaces the shared array.
    const RVGroup group = (*DeviceDBHelper::sharedInstance().joinGroupArray())[indexPath.row];
    // The chat page is made by name through the registry, with the group id as its session id; if
    // the registry returns nothing, the tap only deselects the row.
    auto chat = NavigationRegistry::shared().make("ChatViewController", {{"sessionId", group.groupId}});
    if (!chat) return;
    chat->setTitle(group.name);
    // Pushes through the home page when there is one, and falls back to this controller's own
    // navigation otherwise.
    if (auto home = mainView()) {
        home->pushViewController(chat, true);
    } else if (auto navigation = navigationController()) {
        navigation->pushViewController(chat, true);
    }
}

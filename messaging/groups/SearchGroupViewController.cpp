/*
 * Searches for groups and lists the matches below the search field, which is itself row 0 of the
 * table. The mode given at creation picks the title, the placeholder, the keyboard and the check
 * of the text. A search passes from the search button through refusalOf to the group manager,
 * whose callback replaces resultArray_ and reloads the table. Selecting a match compares it with
 * the groups already joined to choose the next screen.
 */
#include "messaging/groups/SearchGroupViewController.h"

#include "app/ui/util/StringUtils.h"
#include "clientlib/RVMessageManagerImplement.h"
#include "messaging/DeviceDBHelper.h"
#include "messaging/IMMsgDBAccess.h"
#include "messaging/chat/ChatSupport.h"
#include "messaging/groups/ApplyJoinGroupViewController1.h"
#include "messaging/groups/GroupListViewCell.h"
#include "messaging/groups/GroupSupport.h"
#include "platform/ui/UIAlertView.h"
#include "platform/ui/UIColor.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/UIResponder.h"

#include <algorithm>

using namespace platform;

namespace {

// A separate identifier keeps the cell that holds the search bar from being reused for a group.
constexpr const char* kSearchIdentifier = "searchCell";
constexpr int kSearchBarTag = 100;

void alert(const std::string& message) { std::make_shared<UIAlertView>("提示", message, nullptr, "确定")->show(); }

}  // namespace

std::shared_ptr<SearchGroupViewController> SearchGroupViewController::initWithMode(std::uint32_t searchType) {
    // Uses new because the constructor is private, which std::make_shared cannot reach.
    std::shared_ptr<SearchGroupViewController> screen(new SearchGroupViewController());
    screen->searchType_ = searchType;
    return screen;
}

void SearchGroupViewController::viewDidLoad() {
    setEdgesForExtendedLayout(UIRectEdge::None);
    setTitle(searchType_ == 1 ? "精确查询" : "模糊查询");
    view()->setBackgroundColor(UIColor::whiteColor());
    std::weak_ptr<SearchGroupViewController> weak = selfAs<SearchGroupViewController>();
    navigationItem().setLeftBarButtonItem(groups::backItem([weak] {
        if (auto self = weak.lock()) self->returnClicked();
    }));
    // The search row's bar, made before the table asks for its rows (setting
    // the footer does).
    searchBar_ = std::make_shared<UISearchBar>();
    searchBar_->setFrame(CGRectMake(0, 0, view()->bounds().width(), 44));
    searchBar_->setTag(kSearchBarTag);
    searchBar_->setDelegate(selfAs<SearchGroupViewController>());
    if (searchType_ == 1) {
        searchBar_->setPlaceholder("请输入群组id");
        searchBar_->searchField()->setKeyboardType(UIKeyboardType::NumbersAndPunctuation);
    } else {
        searchBar_->setPlaceholder("请输入群组名称");
    }
    tableView_ = std::make_shared<UITableView>(view()->bounds(), UITableViewStyle::Plain);
    tableView_->setAutoresizingMask(UIViewAutoresizing::FlexibleHeight);
    tableView_->setDataSource(selfAs<SearchGroupViewController>());
    tableView_->setTableDelegate(selfAs<SearchGroupViewController>());
    tableView_->setTableFooterView(std::make_shared<UIView>());
    view()->addSubview(tableView_);
}

// The blank test comes first, as front() on an empty string is undefined. The prefix test looks at
// the text as typed, so " g12" is refused for its leading space although the blank test trims. In
// the other mode a length of 20, as utf16Length measures it, passes and 21 is refused.
std::optional<std::string> SearchGroupViewController::refusalOf(const std::string& text, std::uint32_t searchType) {
    if (String::trimmed(text).empty()) return "输入内容为空";
    if (searchType == 1) {
        if (text.front() != 'g') return "群组id的前缀是'g'";
    } else if (groups::utf16Length(text) > 20) {
        return "输入的内容在20个字内";
    }
    return std::nullopt;
}

void SearchGroupViewController::searchBarSearchButtonClicked(UISearchBar& bar) {
    const std::string text = bar.text();
    // A refused text ends here with the keyboard still up and the earlier results still listed, so
    // it can be corrected.
    if (auto refusal = refusalOf(text, searchType_)) return alert(*refusal);
    auto manager = groups::groupManager();
    if (!manager) return;
    hideKeyboard();
    auto hud = chat::ProgressHUD::show(view(), "正在搜索群组");
    RVGroupMatch match;
    match.searchType = searchType_;
    // Sent as typed, with any spaces around it.
    match.keywords = text;
    std::weak_ptr<SearchGroupViewController> weak = selfAs<SearchGroupViewController>();
    // The callback owns the progress display but holds the screen weakly: the display is hidden in
    // any case, while the results are dropped if the screen has gone.
    manager->searchPublicGroups(match, [weak, hud](const RVError& error, const std::vector<RVGroup>& found) {
        hud->hide();
        auto self = weak.lock();
        if (!self) return;
        if (error.succeeded()) {
            self->resultArray_ = found;
        } else {
            // A failed search clears the earlier matches too, which leaves just the search row.
            self->resultArray_.reset();
        }
        // Must follow the change of resultArray_ directly, because the table's row count and cells
        // are read from it.
        self->tableView_->reloadData();
        if (!found.empty()) IMMsgDBAccess::sharedInstance().addGroupIDs(found);
        if (!error.succeeded()) {
            self->showToast(groups::errorText(error));
        } else if (found.empty()) {
            self->showToast("获取到的群组为空");
        }
    });
}

// The search row is counted as well: 3 groups give 4 rows, and no result yet gives 1. Group n of
// resultArray_ therefore stands in row n + 1, which is why the other callbacks subtract 1.
int SearchGroupViewController::numberOfRowsInSection(UITableView&, int) {
    return 1 + (resultArray_ ? static_cast<int>(resultArray_->size()) : 0);
}

std::optional<CGFloat> SearchGroupViewController::heightForRowAtIndexPath(UITableView&, NSIndexPath indexPath) {
    return indexPath.row == 0 ? 44 : GroupListViewCell::kHeight;
}

std::shared_ptr<UITableViewCell> SearchGroupViewController::cellForRowAtIndexPath(UITableView& table,
                                                                                  NSIndexPath indexPath) {
    if (indexPath.row == 0) {
        auto cell = table.dequeueReusableCellWithIdentifier(kSearchIdentifier);
        // There is one search bar for the whole screen, and it is put into the cell when that cell
        // is created; a reused search cell already contains it.
        if (!cell) {
            cell = std::make_shared<UITableViewCell>(UITableViewCellStyle::Default, kSearchIdentifier);
            cell->contentView()->addSubview(searchBar_);
        }
        return cell;
    }
    auto cell = std::dynamic_pointer_cast<GroupListViewCell>(
        table.dequeueReusableCellWithIdentifier(GroupListViewCell::kReuseIdentifier));
    if (!cell) cell = GroupListViewCell::make();
    const RVGroup& group = (*resultArray_)[indexPath.row - 1];
    cell->setTableViewCellNameLabel(group.name, group.groupId, false, group.memberCount);
    return cell;
}

void SearchGroupViewController::didSelectRowAtIndexPath(UITableView& table, NSIndexPath indexPath) {
    table.deselectRowAtIndexPath(indexPath, true);
    // Row 0 has no group behind it, and subtracting 1 would give the index -1.
    if (indexPath.row == 0 || !resultArray_) return;
    // Copied, so the group does not depend on resultArray_, which a later search replaces.
    const RVGroup group = (*resultArray_)[indexPath.row - 1];
    const auto& mine = DeviceDBHelper::sharedInstance().joinGroupArray();
    // While the list of joined groups is not available, the group is treated as not joined and the
    // application screen opens.
    if (mine &&
        std::any_of(mine->begin(), mine->end(), [&](const RVGroup& own) { return own.groupId == group.groupId; })) {
        groups::openGroupChat(*this, group.groupId);
        return;
    }
    auto apply = std::make_shared<ApplyJoinGroupViewController1>();
    apply->setApplyGroup(group);
    if (auto navigation = navigationController()) navigation->pushViewController(apply, true);
}

void SearchGroupViewController::returnClicked() {
    if (auto navigation = navigationController()) navigation->popViewControllerAnimated(true);
}

// Takes the focus from whichever control holds it, not from the search bar in particular; it does
// nothing when none has it.
void SearchGroupViewController::hideKeyboard() {
    if (auto responder = UIResponder::currentFirstResponder()) responder->resignFirstResponder();
}

void SearchGroupViewController::showToast(const std::string& text) { groups::showToast(view(), text); }

/*
 * Requests the colleagues of a branch store when the view loads and shows them in a table that is
 * built when the reply arrives. The request leaves its tag in req_; NetDoOverSuccess checks that
 * tag, stores the array in patientList_ and creates the table, whose callbacks read the same
 * array. The title item follows last because its count comes from patientList_.
 */
#include "messaging/groups/GroupUserVC.h"

#include "app/core/UserInfo.h"
#include "app/ui/ImageViewLoading.h"
#include "messaging/Tool.h"
#include "messaging/groups/GroupTableCell.h"
#include "messaging/home/TitleBar.h"
#include "platform/net/ImageLoader.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/UIScreen.h"

#include <algorithm>

using namespace platform;

void GroupUserVC::viewDidLoad() {
    setEdgesForExtendedLayout(UIRectEdge::None);
    view()->setBackgroundColor(Tool::colorWithHexString("#f5f5f5"));
    getGroupUserInfo();
}

void GroupUserVC::getGroupUserInfo() {
    // Without a branch store id the request still goes out, with an empty branchStoreId parameter.
    const UserInfo& user = UserInfo::sharedInstance();
    YMNetLib::getInstance()->connectWithAction(kColleaguesRequest, "GET",
                                               "branchStoreId=" + user.branchStoreId().value_or("") +
                                                   "&patientTagType=Colleague",
                                               {}, selfAs<GroupUserVC>());
    req_ = kColleaguesRequest;
}

void GroupUserVC::NetDoOverSuccess(const JsonValue& reply) {
    // A reply that does not match the tag, or whose success state is not 1, leaves the screen as
    // it was.
    if (req_ != kColleaguesRequest || YMNetDataUtil::getSuccessState(reply) != 1) return;
    patientList_ = reply["patientList"].arrayElements();
    const auto count = static_cast<CGFloat>(patientList_->size());
    const CGFloat width = UIScreen::mainScreen().bounds().width();
    // Clamped so that a view lower than its two margins gives no negative height. In a view 500
    // high the room is 480: 4 rows take 200, while 12 rows would take 600 and are cut to 480.
    const CGFloat room = std::max<CGFloat>(0, view()->bounds().height() - 2 * kMargin);
    // A further successful reply builds a new table, so the old one must go or the two would lie
    // on top of each other.
    if (tableView_) tableView_->removeFromSuperview();
    tableView_ = std::make_shared<UITableView>(
        CGRectMake(kMargin, kMargin, width - 2 * kMargin, std::min(count * kRowHeight, room)));
    tableView_->setPagingEnabled(true);
    tableView_->setDataSource(selfAs<GroupUserVC>());
    tableView_->setTableDelegate(selfAs<GroupUserVC>());
    tableView_->setTableFooterView(std::make_shared<UIView>());
    view()->addSubview(tableView_);
    tableView_->reloadData();
    initTitleItem();
    // The title item has just been replaced, after the view was loaded, so the bar is told to
    // refresh.
    if (auto navigation = navigationController()) navigation->refreshBar();
}

int GroupUserVC::numberOfRowsInSection(UITableView&, int) {
    return patientList_ ? static_cast<int>(patientList_->size()) : 0;
}

std::shared_ptr<UITableViewCell> GroupUserVC::cellForRowAtIndexPath(UITableView& tableView, NSIndexPath indexPath) {
    auto cell = std::dynamic_pointer_cast<GroupTableCell>(
        tableView.dequeueReusableCellWithIdentifier(GroupTableCell::kReuseIdentifier));
    // The cast gives null both for an empty reuse queue and for a cell of another type; either way
    // a new cell is made.
    if (!cell) cell = GroupTableCell::make();
    const JsonValue& colleague = patientList_->at(indexPath.row);
    const JsonValue portrait = colleague["headImgUrl"];
    if (portrait.kind() == JsonValue::Kind::Null) {
        // A reused cell may still be loading its earlier colleague's portrait.
        ImageLoader::shared().cancel(cell->headImg.get());
        cell->headImg->setImage(UIImage::imageNamed("user_person"));
    } else {
        setImageWithURL(cell->headImg, portrait.stringValue(), UIImage::imageNamed("user_person"));
    }
    const JsonValue name = colleague["patientName"];
    const std::string telephone = colleague["telephone"].stringValue();
    // A JSON null as name falls back to the telephone number, which then stands in both labels. An
    // empty name string is shown as it is.
    cell->userName->setText(name.kind() == JsonValue::Kind::Null ? telephone : name.stringValue());
    cell->phoneNum->setText(telephone);
    return cell;
}

std::optional<CGFloat> GroupUserVC::heightForRowAtIndexPath(UITableView&, NSIndexPath) { return kRowHeight; }

void GroupUserVC::initTitleItem() {
    // The callback holds the screen weakly, because a strong pointer kept by the screen's own bar
    // item would keep the screen alive.
    std::weak_ptr<GroupUserVC> weak = selfAs<GroupUserVC>();
    const std::size_t count = patientList_ ? patientList_->size() : 0;
    titleUserName_ = titlebar::install(*this, "群成员(" + std::to_string(count) + ")", 15, [weak] {
        if (auto screen = weak.lock()) screen->popViewController();
    });
    navigationItem().hidesBackButton = true;
}

void GroupUserVC::popViewController() {
    if (auto navigation = navigationController()) navigation->popViewControllerAnimated(true);
}

/*
 * Shows a room's members with a kick button on each row and carries out one removal in two steps:
 * kickOff finds the row and sends the request, and removed handles the reply. curIndex_ and
 * waiting_ carry the row and the waiting box from one step to the other. An ordinary removal only
 * shortens the local list, while a creator removing himself goes on to dismissChatroom, which
 * deletes the whole room and leaves the screen. The room number and members come from
 * initWithRoomNo, which has to run before loadView fills the table.
 */
#include "messaging/meetings/RoomMemberViewController.h"

#include "messaging/chat/ChatSupport.h"
#include "messaging/meetings/RoomSupport.h"
#include "platform/ui/UIBarButtonItem.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/UIScreen.h"

#include <utility>

using namespace platform;

namespace {

constexpr int kKickButtonTag = 2001;
constexpr int kCreatorRole = 1;
const char* const kCellId = "chatroom_cellid";

}  // namespace

// Takes its own copy of the members. The screen does not ask the service for them again, so joins
// and departures after this point do not show.
std::shared_ptr<RoomMemberViewController> RoomMemberViewController::initWithRoomNo(
    const std::string& roomNo, const std::vector<RVMultiVoiceMeetingMember>& members) {
    auto screen = std::make_shared<RoomMemberViewController>();
    screen->curRoomNo_ = roomNo;
    screen->chatMemberArray_ = members;
    return screen;
}

void RoomMemberViewController::loadView() {
    auto root = std::make_shared<UIView>(UIScreen::mainScreen().applicationFrame());
    root->setBackgroundColor(UIColor::colorWithWhite(0.93, 1));
    setView(root);
    setEdgesForExtendedLayout(UIRectEdge::None);
    navigationItem().title = "成员管理";
    std::weak_ptr<RoomMemberViewController> weak = selfAs<RoomMemberViewController>();
    navigationItem().setLeftBarButtonItem(
        UIBarButtonItem::withImage(UIImage::imageNamed("title_bar_back"), UIBarButtonItemStyle::Plain, [weak] {
            if (auto self = weak.lock()) self->returnClicked();
        }));
    auto hint = std::make_shared<UILabel>(CGRectMake(20, 35, 200, 20));
    hint->setText("可将指定成员踢出房间");
    hint->setTextColor(UIColor::grayColor());
    root->addSubview(hint);
    memberTable_ = std::make_shared<UITableView>(root->bounds());
    memberTable_->setAutoresizingMask(UIViewAutoresizing::FlexibleWidthAndHeight);
    memberTable_->setRowHeight(44);
    memberTable_->setTableFooterView(std::make_shared<UIView>());
    memberTable_->setDataSource(selfAs<RoomMemberViewController>());
    memberTable_->setTableDelegate(selfAs<RoomMemberViewController>());
    root->addSubview(memberTable_);
    memberTable_->reloadData();
}

int RoomMemberViewController::numberOfRowsInSection(UITableView&, int) {
    return static_cast<int>(chatMemberArray_.size());
}

std::shared_ptr<UITableViewCell> RoomMemberViewController::cellForRowAtIndexPath(UITableView& table,
                                                                                 NSIndexPath indexPath) {
    auto cell = table.dequeueReusableCellWithIdentifier(kCellId);
    if (!cell) {
        cell = std::make_shared<UITableViewCell>(UITableViewCellStyle::Value1, kCellId);
        cell->setSelectionStyle(UITableViewCellSelectionStyle::None);
    }
    // A reused cell still holds the button of its former row, so that one is removed before a new
    // one is added. The loop runs over a copy of the subviews because removal changes the list
    // itself.
    const auto shown = cell->contentView()->subviews();
    for (const auto& subview : shown) {
        if (subview->tag() == kKickButtonTag) subview->removeFromSuperview();
    }
    cell->textLabel()->setText(chatMemberArray_[static_cast<std::size_t>(indexPath.row)].account.account);
    auto kick = std::make_shared<UIButton>(UIButtonType::System);
    kick->setFrame(CGRectMake(240, 8, 60, 28));
    kick->setTitle("踢出");
    kick->setTag(kKickButtonTag);
    std::weak_ptr<RoomMemberViewController> weak = selfAs<RoomMemberViewController>();
    // The button stores the closure, so a strong pointer to the button inside it would be a cycle.
    std::weak_ptr<UIButton> weakKick = kick;
    kick->addTarget(UIControlEvents::TouchDown, [weak, weakKick] {
        auto self = weak.lock();
        auto button = weakKick.lock();
        if (self && button) self->kickOff(*button);
    });
    cell->contentView()->addSubview(kick);
    return cell;
}

void RoomMemberViewController::kickOff(const UIButton& sender) {
    // Climbs from the button to the enclosing cell and asks the table for its row now, instead of
    // remembering the row when the cell was built. Rows shift after a removal: once row 1 is
    // erased, the former row 2 is row 1.
    std::shared_ptr<UIView> up = sender.superview();
    while (up && !std::dynamic_pointer_cast<UITableViewCell>(up)) up = up->superview();
    auto cell = std::dynamic_pointer_cast<UITableViewCell>(up);
    std::optional<NSIndexPath> indexPath = cell ? memberTable_->indexPathForCell(*cell) : std::nullopt;
    // Ends quietly when the button is in no cell, the table does not know the cell, or the row
    // lies past the end of the list.
    if (!indexPath || indexPath->row >= static_cast<int>(chatMemberArray_.size())) return;
    auto manager = rooms::meetingManager();
    if (!manager) return;
    // Kept for removed, since the reply handler is passed only the error.
    curIndex_ = indexPath->row;
    waiting_ = rooms::showWaiting(view());
    std::weak_ptr<RoomMemberViewController> weak = selfAs<RoomMemberViewController>();
    manager->removeMemberFromMultMeetingByMeetingType(rooms::kVoiceRoom, curRoomNo_,
                                                      chatMemberArray_[static_cast<std::size_t>(curIndex_)].account,
                                                      [weak](const RVError& error, const RVVoIPAccount&) {
                                                          if (auto self = weak.lock()) self->removed(error);
                                                      });
}

// Handles the reply to kickOff. The member is erased locally only after the service has confirmed
// the removal, so a failure leaves the row in place.
void RoomMemberViewController::removed(const RVError& error) {
    if (!error.succeeded()) {
        hideWaiting();
        rooms::showFailure(view(), error);
        return;
    }
    // The index is checked again because the list is read only now, after the wait; an index
    // outside it just ends the waiting.
    if (curIndex_ < 0 || curIndex_ >= static_cast<int>(chatMemberArray_.size())) return hideWaiting();
    const RVMultiVoiceMeetingMember& member = chatMemberArray_[static_cast<std::size_t>(curIndex_)];
    // Both conditions are needed: the role marks the member as creator and the account proves it
    // is the signed-in user. The waiting box stays up here, because the delete request follows and
    // its reply hides it.
    if (member.role == kCreatorRole && member.account.account == rooms::signedInUser()) return dismissChatroom();
    hideWaiting();
    chatMemberArray_.erase(chatMemberArray_.begin() + curIndex_);
    reloadTable();
}

void RoomMemberViewController::hideWaiting() {
    // Empties the field before hiding, so a second call finds nothing to hide.
    if (waiting_) std::exchange(waiting_, nullptr)->hide();
}

// Deletes the room on the service and, once that succeeds, leaves the screens that belong to it. A
// failure is reported and the user stays here.
void RoomMemberViewController::dismissChatroom() {
    auto manager = rooms::meetingManager();
    if (!manager) return;
    std::weak_ptr<RoomMemberViewController> weak = selfAs<RoomMemberViewController>();
    manager->deleteMultMeetingByMeetingType(rooms::kVoiceRoom, curRoomNo_,
                                            [weak](const RVError& error, const std::string&) {
                                                auto self = weak.lock();
                                                if (!self) return;
                                                self->hideWaiting();
                                                if (!error.succeeded()) return rooms::showFailure(self->view(), error);
                                                auto navigation = self->navigationController();
                                                if (!navigation) return;
                                                auto stack = navigation->viewControllers();
                                                // Returns to the second screen of the stack, index
                                                // 1. With four screens, those at indexes 2 and 3 are
                                                // removed; with only one there is no index 1, hence
                                                // the size test.
                                                if (stack.size() > 1) navigation->popToViewController(stack[1], true);
                                            });
}

void RoomMemberViewController::reloadTable() { memberTable_->reloadData(); }

void RoomMemberViewController::returnClicked() {
    if (auto navigation = navigationController()) navigation->popViewControllerAnimated(true);
}

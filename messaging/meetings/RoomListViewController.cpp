/*
 * Asks the service for the voice rooms, keeps the reply in chatroomsArray_ and draws one table row
 * per room, or the empty view when there are none. viewWillAppear and the room notices start the
 * request, and both end in listed, differing there only in whether a failure is shown. A tapped
 * room is copied into curSelectRoom_, which the action sheet, the password alert and the dissolve
 * request read later, once the tap itself is over. Entering and managing a room both go through
 * joinChatroomInRoomWithSelectRoom. viewDidLoad has to run before viewRefresh, since it creates
 * the two views that viewRefresh switches.
 */
#include "messaging/meetings/RoomListViewController.h"

#include "messaging/MessagingNotifications.h"
#include "messaging/chat/ChatSupport.h"
#include "messaging/meetings/ChatRoomViewController.h"
#include "messaging/meetings/RoomNameViewController.h"
#include "messaging/meetings/RoomSupport.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/ui/UIAlertController.h"
#include "platform/ui/UIBarButtonItem.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UINavigationController.h"

using namespace platform;

namespace {

const char* const kCellId = "chatroom_cellid";
// Tags by which cellForRowAtIndexPath finds the parts of a reused cell again, so they have to
// differ from each other.
constexpr int kTitleTag = 1001, kDetailTag = 1002, kLockTag = 1003;
constexpr int kPasswordAlertTag = 1000;
constexpr int kPasswordTextTag = rooms::kPasswordFieldTag;
// Other fields of the list than the password: the creation screen's rule.
constexpr std::size_t kTextLimit = 50;

std::shared_ptr<UIButton> createButton(CGRect frame, std::function<void()> action) {
    auto button = std::make_shared<UIButton>(UIButtonType::Custom);
    button->setFrame(frame);
    button->setTitle("创建语音房间");
    button->setTitleColor(UIColor::whiteColor());
    button->setBackgroundImage(UIImage::imageNamed("button03_off"));
    button->setBackgroundImage(UIImage::imageNamed("button03_on"), UIControlState::Highlighted);
    button->addTarget(UIControlEvents::TouchUpInside, std::move(action));
    return button;
}

}  // namespace

// The registration is keyed by this and has to go before the address becomes invalid; this also
// covers a screen dropped without returnClicked.
RoomListViewController::~RoomListViewController() { NSNotificationCenter::defaultCenter().removeObserver(this); }

void RoomListViewController::viewDidLoad() {
    setEdgesForExtendedLayout(UIRectEdge::None);
    view()->setBackgroundColor(UIColor::colorWithWhite(0.93, 1));
    navigationItem().title = "语音群聊列表";
    // The closures hold the screen weakly: the screen owns its bar buttons and views, so a strong
    // pointer inside them would form a cycle and keep it alive.
    std::weak_ptr<RoomListViewController> weak = selfAs<RoomListViewController>();
    navigationItem().setLeftBarButtonItem(
        UIBarButtonItem::withImage(UIImage::imageNamed("title_bar_back"), UIBarButtonItemStyle::Plain, [weak] {
            if (auto self = weak.lock()) self->returnClicked();
        }));
    auto create = UIBarButtonItem::withTitle("创建房间", UIBarButtonItemStyle::Done, [weak] {
        if (auto self = weak.lock()) self->startCharRoom();
    });
    create->tintColor = UIColor::whiteColor();
    navigationItem().setRightBarButtonItem(create);

    auto headerImage = std::make_shared<UIImageView>(UIImage::imageNamed("point_bg"));
    headerImage->setFrame(CGRectMake(0, 0, 320, 29));
    view()->addSubview(headerImage);
    auto header = std::make_shared<UILabel>(CGRectMake(0, 0, 320, 29));
    header->setText("点击即可加入语音群聊");
    header->setBackgroundColor(UIColor::clearColor());
    header->setTextColor(UIColor::whiteColor());
    header->setFont(UIFont::systemFontOfSize(13));
    header->setTextAlignment(NSTextAlignment::Center);
    view()->addSubview(header);

    noneView_ = std::make_shared<UIView>(CGRectMake(0, 29, 320, 480));
    auto empty = std::make_shared<UILabel>(CGRectMake(0, 30, 320, 25));
    empty->setText("还没有群聊房间，请先创建一个");
    empty->setFont(UIFont::systemFontOfSize(15));
    empty->setTextAlignment(NSTextAlignment::Center);
    empty->setTextColor(UIColor::colorWithRed(150 / 255.0, 150 / 255.0, 150 / 255.0, 1));
    noneView_->addSubview(empty);
    noneView_->addSubview(createButton(CGRectMake(82, 70, 136, 38), [weak] {
        if (auto self = weak.lock()) self->startCharRoom();
    }));
    view()->addSubview(noneView_);

    // Lies over noneView_ because it is added later, so viewRefresh has to set its alpha to 0
    // before the empty text and its button can be seen.
    roomListView_ = std::make_shared<UITableView>(view()->bounds());
    roomListView_->setAutoresizingMask(UIViewAutoresizing::FlexibleWidthAndHeight);
    roomListView_->setRowHeight(44);
    roomListView_->setBackgroundColor(UIColor::whiteColor());
    roomListView_->setTableFooterView(std::make_shared<UIView>());
    roomListView_->setDataSource(selfAs<RoomListViewController>());
    roomListView_->setTableDelegate(selfAs<RoomListViewController>());
    view()->addSubview(roomListView_);

    // The notice is only tested for its type and its content is not applied to the rows: it
    // triggers a fresh listing, so the rows come from the service alone.
    NSNotificationCenter::defaultCenter().addObserver(this, KNOTIFICATION_onReceiveMultiVoiceMeetingMsg,
                                                      [weak](const NSNotification& notification) {
                                                          auto self = weak.lock();
                                                          if (self && notification.objectAs<RVMultiVoiceMeetingMsg>())
                                                              self->onReceiveChatroomMsg();
                                                      });
}

// Coming back from the creation or room screen repeats the request, so changes made there appear
// without those screens having to report them.
void RoomListViewController::viewWillAppear(bool) { getMultiVoiceMeetingRoomFromService(); }

void RoomListViewController::getMultiVoiceMeetingRoomFromService() {
    auto manager = rooms::meetingManager();
    // Returns before the waiting box is shown, as no reply would come to take it down.
    if (!manager) return;
    auto waiting = rooms::showWaiting(view());
    std::weak_ptr<RoomListViewController> weak = selfAs<RoomListViewController>();
    manager->listAllMultMeetingsByMeetingType(
        rooms::kVoiceRoom, "",
        [weak, waiting](const RVError& error, const std::vector<RVMultiVoiceMeetingRoom>& found) {
            // The box is captured strongly and hidden before the screen is checked, so it
            // disappears even if the screen was released during the request.
            waiting->hide();
            if (auto self = weak.lock()) self->listed(error, found, false);
        });
}

// Makes the same request as getMultiVoiceMeetingRoomFromService, but with no waiting box and with
// quiet set: a notice can arrive at any moment, and neither the wait nor a failure should
// interrupt the user.
void RoomListViewController::onReceiveChatroomMsg() {
    auto manager = rooms::meetingManager();
    if (!manager) return;
    std::weak_ptr<RoomListViewController> weak = selfAs<RoomListViewController>();
    manager->listAllMultMeetingsByMeetingType(
        rooms::kVoiceRoom, "", [weak](const RVError& error, const std::vector<RVMultiVoiceMeetingRoom>& found) {
            if (auto self = weak.lock()) self->listed(error, found, true);
        });
}

// Common end of both listings. A failure leaves the earlier rooms on screen, while a success
// replaces them as a whole, so rooms absent from the reply disappear.
void RoomListViewController::listed(const RVError& error, const std::vector<RVMultiVoiceMeetingRoom>& found,
                                    bool quiet) {
    if (!error.succeeded()) {
        if (!quiet) rooms::showFailure(view(), error);
        return;
    }
    chatroomsArray_ = found;
    viewRefresh();
}

// Shows one view and hides the other: 0 rooms give the table alpha 0 and noneView_ alpha 1, and 1
// or more rooms give the reverse. The reload runs in both cases so that the table's row count
// keeps matching chatroomsArray_.
void RoomListViewController::viewRefresh() {
    const bool any = !chatroomsArray_.empty();
    roomListView_->setAlpha(any ? 1 : 0);
    noneView_->setAlpha(any ? 0 : 1);
    roomListView_->reloadData();
}

std::string RoomListViewController::titleOf(const RVMultiVoiceMeetingRoom& room) {
    return room.roomName.empty() ? rooms::lastFour(room.roomNo) + "房间" : room.roomName;
}

// The full mark appears when joinNum equals square: 8 of 8 starts with "8人加入(已满)", 3 of 8 with
// "3人加入". The capacity itself is not shown.
std::string RoomListViewController::detailOf(const RVMultiVoiceMeetingRoom& room) {
    const std::string joined = std::to_string(room.joinNum) + (room.square == room.joinNum ? "人加入(已满)" : "人加入");
    return joined + ",由" + rooms::lastFour(room.creator) + "创建";
}

int RoomListViewController::numberOfRowsInSection(UITableView&, int) {
    return static_cast<int>(chatroomsArray_.size());
}

std::shared_ptr<UITableViewCell> RoomListViewController::cellForRowAtIndexPath(UITableView& table,
                                                                               NSIndexPath indexPath) {
    auto cell = table.dequeueReusableCellWithIdentifier(kCellId);
    // Subviews are built only for a new cell; a reused one already has them, and adding them again
    // would stack labels on top of each other.
    if (!cell) {
        cell = std::make_shared<UITableViewCell>(UITableViewCellStyle::Value1, kCellId);
        const auto shown = cell->contentView()->subviews();
        for (const auto& subview : shown) subview->removeFromSuperview();
        auto title = std::make_shared<UILabel>(CGRectMake(15, 0, 232, 24));
        title->setFont(UIFont::systemFontOfSize(17));
        title->setTag(kTitleTag);
        cell->contentView()->addSubview(title);
        auto detail = std::make_shared<UILabel>(CGRectMake(15, 24, 232, 15));
        detail->setFont(UIFont::systemFontOfSize(14));
        detail->setTextColor(UIColor::grayColor());
        detail->setTag(kDetailTag);
        cell->contentView()->addSubview(detail);
        auto lock = std::make_shared<UIImageView>(UIImage::imageNamed("lock_closed"));
        lock->setCenter({276, 20});
        lock->setTag(kLockTag);
        cell->contentView()->addSubview(lock);
        auto arrow = std::make_shared<UIImageView>(UIImage::imageNamed("icon02"));
        arrow->setCenter({298, 22});
        cell->contentView()->addSubview(arrow);
    }
    // Title, detail and lock are set on each call, since a reused cell still shows the values of
    // its former row. The lock therefore has to be unhidden as well as hidden.
    const RVMultiVoiceMeetingRoom& room = chatroomsArray_[static_cast<std::size_t>(indexPath.row)];
    std::dynamic_pointer_cast<UILabel>(cell->contentView()->viewWithTag(kTitleTag))->setText(titleOf(room));
    std::dynamic_pointer_cast<UILabel>(cell->contentView()->viewWithTag(kDetailTag))->setText(detailOf(room));
    cell->contentView()->viewWithTag(kLockTag)->setHidden(!room.isValidate);
    return cell;
}

// The checks run in order and the first match wins. With joinNum 8 and square 8 the tap ends at
// the capacity check. With 3 of 8, the creator gets the action sheet, another user gets the
// password prompt if isValidate is set, and otherwise the room is entered at once without a
// password.
void RoomListViewController::didSelectRowAtIndexPath(UITableView& table, NSIndexPath indexPath) {
    table.deselectRowAtIndexPath(indexPath, true);
    // A copy, because a later listing replaces chatroomsArray_ and would invalidate a reference
    // into it. The second copy in curSelectRoom_ outlives this call for the sheet and the alert.
    const RVMultiVoiceMeetingRoom room = chatroomsArray_[static_cast<std::size_t>(indexPath.row)];
    curSelectRoom_ = room;
    if (room.roomNo.empty() || room.joinNum >= room.square) return;
    if (room.creator == rooms::signedInUser()) return showActionSheet();
    if (room.isValidate) return showIpuntPassWord();
    joinChatroomInRoomWithSelectRoom(room, std::nullopt, true);
}

// Offers the creator the choice between entering, dissolving and managing. The actions run after
// this method has returned, so they look up the screen and curSelectRoom_ again instead of
// capturing the room.
void RoomListViewController::showActionSheet() {
    auto sheet = UIAlertController::alertControllerWithTitle("选择", "", UIAlertControllerStyle::ActionSheet);
    std::weak_ptr<RoomListViewController> weak = selfAs<RoomListViewController>();
    sheet->addAction(UIAlertAction::actionWithTitle("IP加入会议", UIAlertActionStyle::Default, [weak](auto&) {
        auto self = weak.lock();
        if (!self || !self->curSelectRoom_) return;
        // The creator takes the same password step as other users when entering a protected room.
        if (self->curSelectRoom_->isValidate) return self->showIpuntPassWord();
        self->joinChatroomInRoomWithSelectRoom(*self->curSelectRoom_, std::nullopt, true);
    }));
    sheet->addAction(UIAlertAction::actionWithTitle("解散会议", UIAlertActionStyle::Default, [weak](auto&) {
        if (auto self = weak.lock()) self->dissolveSelected();
    }));
    // Passes join as false, so the room screen opens without a join request and no password is
    // asked for, even when isValidate is set.
    sheet->addAction(UIAlertAction::actionWithTitle("管理会议", UIAlertActionStyle::Default, [weak](auto&) {
        auto self = weak.lock();
        if (self && self->curSelectRoom_)
            self->joinChatroomInRoomWithSelectRoom(*self->curSelectRoom_, std::nullopt, false);
    }));
    sheet->addAction(UIAlertAction::actionWithTitle("取消", UIAlertActionStyle::Cancel, {}));
    presentViewController(sheet, true);
}

// Deletes the room in curSelectRoom_. The row is not removed locally: after a success the list is
// requested again, and after a failure it stays as it was.
void RoomListViewController::dissolveSelected() {
    auto manager = rooms::meetingManager();
    if (!manager || !curSelectRoom_) return;
    auto waiting = rooms::showWaiting(view());
    std::weak_ptr<RoomListViewController> weak = selfAs<RoomListViewController>();
    manager->deleteMultMeetingByMeetingType(rooms::kVoiceRoom, curSelectRoom_->roomNo,
                                            [weak, waiting](const RVError& error, const std::string&) {
                                                // Hidden first, so that it is gone before the
                                                // failure report or the waiting box of the new
                                                // listing appears.
                                                waiting->hide();
                                                auto self = weak.lock();
                                                if (!self) return;
                                                if (!error.succeeded()) return rooms::showFailure(self->view(), error);
                                                self->getMultiVoiceMeetingRoomFromService();
                                            });
}

// Only shows the prompt; the join continues in alertViewClickedButtonAtIndex, which takes the room
// from curSelectRoom_. That field must therefore be set before this is called.
void RoomListViewController::showIpuntPassWord() {
    auto alert =
        std::make_shared<UIAlertView>("输入密码", "该聊天室设置了身份验证, 请输入密码",
                                      selfAs<RoomListViewController>(), "取消", std::vector<std::string>{"确定"});
    alert->setAlertViewStyle(UIAlertViewStyle::PlainTextInput);
    alert->setTag(kPasswordAlertTag);
    auto field = alert->textFieldAtIndex(0);
    field->setTag(kPasswordTextTag);
    field->setPlaceholder("请输入密码");
    // Makes this screen the field's delegate, which routes each edit through
    // textFieldShouldChangeCharacters.
    field->setDelegate(selfAs<RoomListViewController>());
    alert->show();
}

void RoomListViewController::alertViewClickedButtonAtIndex(UIAlertView& alert, int index) {
    // Goes on only for the password prompt, a button other than cancel, and a room still selected;
    // the last test also protects the dereference below.
    if (alert.tag() != kPasswordAlertTag || index == alert.cancelButtonIndex() || !curSelectRoom_) return;
    const std::string password = alert.textFieldAtIndex(0)->text();
    if (password.empty()) {
        auto empty = std::make_shared<UIAlertView>("提示", "", nullptr, "确定");
        empty->show();
        return;
    }
    joinChatroomInRoomWithSelectRoom(*curSelectRoom_, password, true);
}

// Leaves the decision to the rule shared by the room screens; kTextLimit is handed over as the
// limit for fields that are not the password.
bool RoomListViewController::textFieldShouldChangeCharacters(UITextField& field, NSRange range,
                                                             const std::string& replacement) {
    return rooms::acceptsEdit(field, range, replacement, kTextLimit);
}

// The room screen is filled in completely before it is pushed, so it already knows its room, its
// way back and whether the user is the creator when it appears. Without a navigation controller
// nothing is created and no join is sent.
void RoomListViewController::joinChatroomInRoomWithSelectRoom(const RVMultiVoiceMeetingRoom& room,
                                                              const std::optional<std::string>& password, bool join) {
    auto navigation = navigationController();
    if (!navigation) return;
    auto screen = std::make_shared<ChatRoomViewController>();
    screen->navigationItem().hidesBackButton = true;
    screen->roomname = room.roomName;
    screen->backView = selfAs<RoomListViewController>();
    screen->isCreator = room.creator == rooms::signedInUser();
    screen->curChatroomId = room.roomNo;
    screen->isJoin = join;
    navigation->pushViewController(screen, true);
    // The join is sent after the push, so the room screen is already on the stack when its request
    // starts. An empty optional means no password was entered.
    if (join) screen->joinChatroomInRoom(room.roomNo, password);
}

// Opens the creation screen with this list as its way back; both the bar button and the button of
// the empty view lead here.
void RoomListViewController::startCharRoom() {
    auto navigation = navigationController();
    if (!navigation) return;
    auto screen = std::make_shared<RoomNameViewController>();
    screen->backView = selfAs<RoomListViewController>();
    navigation->pushViewController(screen, true);
}

// Stops the notices before leaving, so none of them starts another listing while the screen is
// being popped. The return goes to the root of the stack, not to the previous screen.
void RoomListViewController::returnClicked() {
    NSNotificationCenter::defaultCenter().removeObserver(this);
    if (auto navigation = navigationController()) navigation->popToRootViewControllerAnimated(true);
}

// The room screen's requests (create, enter, members, invite, dissolve), the
// creator's menu, its alerts and the room's notices.

#include "messaging/meetings/ChatRoomViewController.h"
#include "messaging/chat/ChatSupport.h"
#include "messaging/meetings/MeetingToast.h"
#include "messaging/meetings/RoomMemberViewController.h"
#include "messaging/meetings/RoomSupport.h"
#include "platform/ui/UIGestureRecognizer.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/UIScreen.h"
#include "platform/ui/UIWindow.h"

#include <algorithm>

using namespace platform;

namespace {

// Types of the notices that onReceiveChatroomMsg acts on; a notice of another type changes
// nothing.
constexpr std::uint32_t kJoined = 301, kLeft = 302, kDissolved = 303, kRemoved = 304;
// Codes of the dissolve request.
constexpr std::int64_t kDissolvedAlready = 101020, kRoomGone = 110183, kOnlyCreator = 110095, kEndMeeting = 170005;
// The call layer reports a room's refusal of the meeting call as this plus the cause.
constexpr std::int64_t kRefusalCauseBase = 175000;
constexpr int kMenuPanelTag = 50;
const char* const kMenuTitles[] = {"邀请用户(电话)", "邀请用户(VoIP)", "管理成员", "解散房间"};
// One more than kMenuTitles holds: the entry at index 4 is the speaker switch, whose title depends
// on isLoud_ and is chosen while the menu is built. Adding a title means changing this count, the
// `i < 4` test and the cases of menuListBtnClicked together.
constexpr int kMenuEntries = 5;

// The room's refusal as the room sent it (707, 708), any other code as it is.
std::int64_t roomCode(std::int64_t code) {
    // For example 175707 has the cause 707 and is returned as 707, while 175001 has the cause 1
    // and is returned whole. A plain 707 gives a negative cause, matches neither and comes back as
    // 707 too.
    const std::int64_t cause = code - kRefusalCauseBase;
    return cause == ChatRoomViewController::kNoSuchRoom || cause == ChatRoomViewController::kWrongPassword ? cause
                                                                                                           : code;
}

}  // namespace

// Shows the waiting box, sends the request and leaves the outcome to entered(), which
// joinChatroomInRoom uses as well. Without a meeting manager it ends after setting the status
// text.
void ChatRoomViewController::createChatroomWithChatroomName(const std::string& name, const std::string& password,
                                                            std::int64_t square, const std::string& keywords,
                                                            bool autoClose, std::int64_t voiceMod, bool autoDelete,
                                                            bool autoJoin) {
    setStatus("连接中，请稍后....");
    auto manager = rooms::meetingManager();
    if (!manager) return;
    auto waiting = showWaiting();
    RVCreateMeetingParams params;
    params.meetingType = rooms::kVoiceRoom;
    params.meetingName = name;
    params.meetingPwd = password;
    params.voiceMod = voiceMod;
    params.square = square;
    params.keywords = keywords;
    params.autoClose = autoClose;
    params.autoDelete = autoDelete;
    params.autoJoin = autoJoin;
    // The request may outlast the screen, so the reply holds the screen weakly. The waiting box is
    // held strongly and hidden before the screen is looked up, so it goes away even when the
    // screen is gone.
    std::weak_ptr<ChatRoomViewController> weak = selfAs<ChatRoomViewController>();
    manager->createMultMeetingByType(params, [weak, waiting](const RVError& error, const std::string& roomNo) {
        waiting->hide();
        // A new room has just one number, the one in the reply, so it serves both as the proof of
        // success and as the room to enter.
        if (auto self = weak.lock()) self->entered(error, roomNo, roomNo, "创建语音群聊失败");
    });
}

void ChatRoomViewController::joinChatroomInRoom(const std::string& roomNo, const std::optional<std::string>& password) {
    setStatus("连接中，请稍后....");
    auto manager = rooms::meetingManager();
    if (!manager) return;
    auto waiting = showWaiting();
    std::weak_ptr<ChatRoomViewController> weak = selfAs<ChatRoomViewController>();
    // The reply's number `n` only shows that the join worked; the number the user asked for is
    // passed beside it and becomes the current room.
    manager->joinMeeting(roomNo, rooms::kVoiceRoom, password,
                         [weak, roomNo, waiting](const RVError& error, const std::string& n) {
                             waiting->hide();
                             if (auto self = weak.lock()) self->entered(error, n, roomNo, "加入群组失败");
                         });
}

// Common end of creating and joining. On success it turns the left button into the exit button,
// remembers the room, loads the members and starts the statistics; otherwise it shows an alert
// whose answer leads back to the previous screen.
void ChatRoomViewController::entered(const RVError& error, const std::string& n, const std::string& roomNo,
                                     const std::string& failureTitle) {
    // A success without a room number is treated as a failure.
    if (error.succeeded() && !n.empty()) {
        setLeftButton(true);
        // Has to be set before querymeetingmember and the statistics timer, which both read it,
        // and before room notices count, since onReceiveChatroomMsg drops them while there is no
        // current room.
        curChatroomId = roomNo;
        querymeetingmember();
        setStatus("正在" + roomNo + "房间");
        startNetworkStatistic();
        return;
    }
    // A copy, because the error is const and its code and text are replaced here. The code is
    // reduced first, so that a refusal reported as 175000 plus the cause also gets its own text.
    RVError shown = error;
    shown.errorCode = roomCode(error.errorCode);
    if (shown.errorCode == kNoSuchRoom) shown.errorDescription = "房间" + roomNo + "已解散或者不存在！";
    if (shown.errorCode == kWrongPassword) shown.errorDescription = "密码验证失败！";
    showAlert(failureTitle, meetings::errorText(shown), kEnterFailedAlert);
}

// Replaces the whole member list with the server's. It runs after entering a room and again
// whenever the screen appears, which picks up changes made on the member screen.
void ChatRoomViewController::querymeetingmember() {
    auto manager = rooms::meetingManager();
    if (!manager) return;
    auto waiting = showWaiting();
    std::weak_ptr<ChatRoomViewController> weak = selfAs<ChatRoomViewController>();
    manager->queryMeetingMembersByMeetingType(
        rooms::kVoiceRoom, curChatroomId.value_or(""),
        [weak, waiting](const RVError& error, const std::vector<RVMultiVoiceMeetingMember>& members) {
            waiting->hide();
            auto self = weak.lock();
            if (!self) return;
            if (!error.succeeded()) return rooms::showFailure(self->view(), error);
            // The reply replaces the list instead of being merged into it, so changes from notices
            // that came in meanwhile last only if the reply has them too.
            self->membersArray_ = members;
            const std::string user = rooms::signedInUser();
            auto own = std::find_if(self->membersArray_.begin(), self->membersArray_.end(),
                                    [&user](const RVMultiVoiceMeetingMember& m) { return m.account.account == user; });
            // Puts the signed-in user first, where reloadMembersData draws a different icon. Being
            // a swap, it moves the former first member to the user's old place: A, B, me becomes
            // me, B, A.
            if (own != self->membersArray_.end()) std::iter_swap(own, self->membersArray_.begin());
            self->reloadMembersData();
        },
        nullptr);
}

void ChatRoomViewController::management() {
    if (!menuView_) {
        // As large as the screen, so that a tap beside the panel reaches the recognizer below and
        // closes the menu.
        menuView_ = std::make_shared<UIView>(UIScreen::mainScreen().bounds());
        std::weak_ptr<ChatRoomViewController> weak = selfAs<ChatRoomViewController>();
        auto close = std::make_shared<UITapGestureRecognizer>();
        close->addTarget([weak](UIGestureRecognizer&) {
            if (auto self = weak.lock()) self->ClearView();
        });
        menuView_->addGestureRecognizer(close);
        // Five entries of 40 points make a panel 200 high, starting 64 points down.
        auto panel = std::make_shared<UIView>(CGRectMake(160, 64, 150, 40.0 * kMenuEntries));
        panel->setBackgroundColor(UIColor::blackColor());
        panel->setTag(kMenuPanelTag);
        for (int i = 0; i < kMenuEntries; ++i) {
            auto entry = std::make_shared<UIButton>(UIButtonType::Custom);
            entry->setFrame(CGRectMake(0, 40.0 * i, 150, 40));
            // The title names what a tap switches to: the earpiece while the loudspeaker is on,
            // and the other way round. It is right on the next opening because ClearView drops the
            // menu and it is built anew.
            entry->setTitle(i < 4 ? kMenuTitles[i] : (isLoud_ ? "听筒" : "扬声器"));
            entry->setTitleColor(UIColor::whiteColor());
            entry->setTag(i);
            entry->addTarget(UIControlEvents::TouchUpInside, [weak, i] {
                if (auto self = weak.lock()) self->menuListBtnClicked(i);
            });
            panel->addSubview(entry);
        }
        menuView_->addSubview(panel);
    }
    auto window = view()->window();
    // Added to the window so that it lies over the navigation bar too. The superview test keeps a
    // second call from adding it again while it is open.
    if (window && !menuView_->superview()) window->addSubview(menuView_);
}

void ChatRoomViewController::menuListBtnClicked(int tag) {
    switch (tag) {
    case 0: addMember(true); break;
    case 1: addMember(false); break;
    case 2: kickOff(); break;
    case 3: dissolve(); break;
    // There is no bar item to retitle when the switch comes from the menu, hence null.
    case 4: loudSperker(nullptr); break;
    default: break;
    }
    // The menu closes after any entry, and an alert raised above stays.
    ClearView();
}

// Forgets the menu as well as hiding it, so that management builds a new one. Calling it without a
// menu does nothing, which backToView relies on.
void ChatRoomViewController::ClearView() {
    if (menuView_) menuView_->removeFromSuperview();
    menuView_ = nullptr;
}

// Only asks for the number. The alert's tag records which kind was asked for, and
// alertViewClickedButtonAtIndex passes the kind and the typed text on to invite.
void ChatRoomViewController::addMember(bool telephone) {
    auto alert = std::make_shared<UIAlertView>(
        telephone ? "接听电话加入群聊" : "VoIP加入群聊",
        telephone ? "请输入要邀请加入聊天室的号码（固号需加区号），对方接听免费电话后即可加入聊天。"
                  : "请输入要邀请加入聊天室的VoIP账号，对方接听后即可加入聊天。",
        selfAs<ChatRoomViewController>(), "取消", std::vector<std::string>{"确定"});
    alert->setAlertViewStyle(UIAlertViewStyle::PlainTextInput);
    alert->setTag(telephone ? kInvitePhoneAlert : kInviteVoipAlert);
    auto field = alert->textFieldAtIndex(0);
    field->setKeyboardType(telephone ? UIKeyboardType::PhonePad : UIKeyboardType::Default);
    field->setPlaceholder(telephone ? "请输入号码，固话需加拨区号" : "请输入VoIP号");
    alert->show();
}

void ChatRoomViewController::invite(bool telephone, const std::string& member) {
    // Checked before the manager is fetched, so an empty entry gives its message in any case and
    // no request is sent.
    if (member.empty()) return showAlert("提示", "邀请的号码不能为空", kEmptyInviteAlert);
    auto manager = rooms::meetingManager();
    if (!manager) return;
    std::weak_ptr<ChatRoomViewController> weak = selfAs<ChatRoomViewController>();
    manager->inviteMembersJoinToVoiceMeeting(curChatroomId.value_or(""), telephone, {member},
                                             [weak](const RVError& error, const std::string&) {
                                                 auto self = weak.lock();
                                                 // A successful invitation shows nothing here; the
                                                 // member turns up in the list through the room's
                                                 // join notice.
                                                 if (self && !error.succeeded())
                                                     rooms::showFailure(self->view(), error);
                                             });
}

void ChatRoomViewController::kickOff() {
    // A copy, since the user is taken out of it while the room's own list must go on showing them.
    std::vector<RVMultiVoiceMeetingMember> others = membersArray_;
    const std::string user = rooms::signedInUser();
    auto own = std::find_if(others.begin(), others.end(),
                            [&user](const RVMultiVoiceMeetingMember& m) { return m.account.account == user; });
    if (own != others.end()) others.erase(own);
    // With only the user in the room the copy is empty now, and an alert takes the place of an
    // empty member screen.
    if (others.empty()) return showAlert("提示", "没有可以管理的成员", 0, {"确定"}, "取消");
    if (auto navigation = navigationController()) {
        navigation->pushViewController(RoomMemberViewController::initWithRoomNo(curChatroomId.value_or(""), others),
                                       true);
    }
}

void ChatRoomViewController::dissolve() {
    // Nothing is sent yet: requestDissolve runs when the alert is answered with its second button.
    showAlert("解散确认", "你确定要解散房间吗？解散后不可恢复。", kDissolveConfirmAlert, {"解散"}, "取消");
}

void ChatRoomViewController::requestDissolve() {
    auto manager = rooms::meetingManager();
    if (!manager) return;
    auto waiting = showWaiting();
    std::weak_ptr<ChatRoomViewController> weak = selfAs<ChatRoomViewController>();
    manager->deleteMultMeetingByMeetingType(rooms::kVoiceRoom, curChatroomId.value_or(""),
                                            [weak, waiting](const RVError& error, const std::string&) {
                                                waiting->hide();
                                                if (auto self = weak.lock()) self->dissolveFinished(error);
                                            });
}

// Sorts the reply to the dissolve request by its code, since several codes other than success call
// for something else than an error message.
void ChatRoomViewController::dissolveFinished(const RVError& error) {
    switch (error.errorCode) {
    // The screen is not left here. The flag makes the dissolve notice that follows go straight
    // back, without telling the creator that the room was dissolved.
    case 200: isCreatorExit_ = true; break;
    case kDissolvedAlready:
    // In both cases there is no room left to dissolve, so the screen goes back as after a success.
    case kRoomGone: backToView(); break;
    case kOnlyCreator: showAlert("提示", "解散会议失败，权限验证失败，只有创建者才能解散", 0); break;
    case kEndMeeting:
        if (auto manager = rooms::meetingManager()) manager->exitMeeting();
        break;
    default: rooms::showFailure(view(), error); break;
    }
}

void ChatRoomViewController::showExitAlert() {
    // Only the creator is asked first; anyone else leaves at once.
    if (!isCreator) return exitCurChatroom();
    showAlert("退出选项", "真的要退出吗？", kExitConfirmAlert, {"退出"}, "取消");
}

void ChatRoomViewController::exitCurChatroom() {
    // The meter and the statistics belong to the running meeting, so they stop before it is left.
    // backToView then stops the remaining timer and pops the screen.
    stopAmplitude();
    stopNetworkStatistic();
    if (auto manager = rooms::meetingManager()) manager->exitMeeting();
    backToView();
}

void ChatRoomViewController::muteMic() {
    // The flag is flipped first, and the call layer, the hint and the meter all follow the new
    // value. The meter runs only while the microphone is open.
    isMute_ = !isMute_;
    if (auto manager = rooms::callManager()) manager->setMute(isMute_);
    if (isMute_) {
        tipsLabel_->setText("麦克风已关闭，可点击开启");
        stopAmplitude();
    } else {
        tipsLabel_->setText("可点击下方麦克风静音");
        playAmplitude();
    }
}

void ChatRoomViewController::loudSperker(const std::shared_ptr<UIBarButtonItem>& sender) {
    // Flipped before use, so the call layer gets the new state and the title below offers the
    // opposite one.
    isLoud_ = !isLoud_;
    if (auto manager = rooms::callManager()) manager->enableLoudsSpeaker(isLoud_);
    if (!sender) return;
    sender->title = isLoud_ ? " 听筒 " : "扬声器";
    // The changed title is not on the bar until it is refreshed.
    if (auto navigation = navigationController()) navigation->refreshBar();
}

void ChatRoomViewController::onReceiveChatroomMsg(const RVMultiVoiceMeetingMsg& message) {
    // Notices of other rooms, and any that arrive before a room has been entered, must not touch
    // this list.
    if (!curChatroomId || message.roomNo != *curChatroomId) return;
    // Looks in the list as it stands at each call, so an account named twice in one notice is
    // added just once.
    auto isListed = [this](const std::string& account) {
        return std::any_of(membersArray_.begin(), membersArray_.end(),
                           [&account](const RVMultiVoiceMeetingMember& m) { return m.account.account == account; });
    };
    switch (message.type) {
    case kJoined:
        setStatus("有人加入房间");
        for (const RVVoIPAccount& account : message.joinArr.value_or(std::vector<RVVoIPAccount>{})) {
            // The member may already be there from querymeetingmember, for instance the user's own
            // join; without the test they would be drawn twice.
            if (!isListed(account.account)) membersArray_.push_back({account, 0});
        }
        reloadMembersData();
        break;
    case kLeft:
        setStatus("有人退出房间");
        for (const RVVoIPAccount& account : message.exitArr.value_or(std::vector<RVVoIPAccount>{})) {
            // Removes each entry of the account; an account that is not listed changes nothing,
            // and a notice without a list removes nobody.
            std::erase_if(membersArray_, [&account](const RVMultiVoiceMeetingMember& m) {
                return m.account.account == account.account;
            });
        }
        reloadMembersData();
        break;
    case kDissolved:
        // isCreatorExit_ is set by dissolveFinished when this user's own request succeeded. The
        // others get an alert first and go back when they answer it.
        if (isCreatorExit_) return backToView();
        showAlert("房间被解散", "抱歉，该房间已经被创建者解散，点击确定可以退出！", kDissolvedAlert);
        break;
    case kRemoved: {
        const std::string removed = message.who ? message.who->account : std::string();
        // The user's own removal leaves the list alone: the alert's answer takes them off the
        // screen. For another member the list is shortened and drawn again.
        if (removed == rooms::signedInUser()) {
            showAlert("您已被请出房间", "抱歉，您被创建者请出房间了，点击确定以退出", kRemovedAlert);
            break;
        }
        setStatus("有人被踢出房间");
        std::erase_if(membersArray_,
                      [&removed](const RVMultiVoiceMeetingMember& m) { return m.account.account == removed; });
        reloadMembersData();
        break;
    }
    default: break;
    }
}

// The tag is the only link between an alert and its answer: alertViewClickedButtonAtIndex switches
// on it, so an alert that should do something needs a tag with a case there.
void ChatRoomViewController::showAlert(const std::string& title, const std::string& message, int tag,
                                       std::vector<std::string> otherButtons, const std::string& cancel) {
    auto alert = std::make_shared<UIAlertView>(title, message, selfAs<ChatRoomViewController>(), cancel,
                                               std::move(otherButtons));
    alert->setTag(tag);
    alert->show();
}

void ChatRoomViewController::alertViewClickedButtonAtIndex(UIAlertView& alert, int index) {
    switch (alert.tag()) {
    case kDissolvedAlert:
    case kRemovedAlert:
    // Each button leads back here, as there is no room to stay in.
    case kEnterFailedAlert: backToView(); break;
    case kDissolveConfirmAlert:
        // Index 0 is the cancel button and 1 the first of the other buttons, so 1 is the
        // confirmation here and in the cases below.
        if (index == 1) requestDissolve();
        break;
    case kInvitePhoneAlert:
    case kInviteVoipAlert:
        // Both invite alerts end here, and the tag tells a telephone number from a VoIP account.
        if (index == 1) invite(alert.tag() == kInvitePhoneAlert, alert.textFieldAtIndex(0)->text());
        break;
    case kExitConfirmAlert:
        if (index == 1) exitCurChatroom();
        break;
    default: break;
    }
}

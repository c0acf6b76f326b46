/*
 * Runs one intercom room, where members take turns holding a single microphone. The member list
 * comes from a query each time the view appears, and the room's notices then update its online and
 * microphone flags, after which the table is reloaded. Holding the button starts a timer, then a
 * microphone request; lifting the finger cancels or releases, with controlMicBtnStatus_ linking
 * the touches to the answers that arrive later. Library callbacks, timers and button handlers hold
 * the controller weakly, so a late one finds nothing to act on. The room id has to be set before
 * the view loads, because the title, the queries and the notice filter use it.
 */
#include "messaging/meetings/IntercomingViewController.h"

#include "clientlib/RVDevice.h"
#include "clientlib/RVMeetingManager.h"
#include "messaging/DemoGlobalClass.h"
#include "messaging/MessagingNotifications.h"
#include "messaging/meetings/MeetingToast.h"
#include "platform/audio/AudioServices.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/ThreadCheck.h"
#include "platform/ui/UIBarButtonItem.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/UIScreen.h"

#include <algorithm>
#include <cstdio>

using namespace platform;

namespace {

// Notice types as onReceiveInterphoneMsg tells them apart; a type not listed here changes no row
// or text on this screen.
constexpr std::uint32_t kInvited = 201;
constexpr std::uint32_t kJoined = 202;
constexpr std::uint32_t kLeft = 203;
constexpr std::uint32_t kMicTaken = 205;
constexpr std::uint32_t kMicReleased = 206;

// Tags by which cellForRowAtIndexPath finds the three views again in a reused cell.
constexpr int kIconTag = 1000;
constexpr int kNumberTag = 1001;
constexpr int kStateTag = 1002;
constexpr const char* kCellId = "interphonemember_cellid";

// Null when there is no device instance, so callers check the result before each use.
std::shared_ptr<RVMeetingManager> meetingManager() {
    auto device = RVDevice::sharedInstance();
    return device ? device->meetingManager() : nullptr;
}

// The last three characters (UTF-8) of the id; empty for three or fewer.
std::string lastThreeCharacters(const std::string& id) {
    // Collects the byte offset where each character begins. UTF-8 continuation bytes have the form
    // 10xxxxxx, so masking with 0xC0 gives 0x80 for them and they are skipped; a cut at a
    // collected offset never splits a character.
    std::vector<std::size_t> starts;
    for (std::size_t i = 0; i < id.size(); ++i) {
        if ((static_cast<unsigned char>(id[i]) & 0xC0) != 0x80) starts.push_back(i);
    }
    if (starts.size() <= 3) return "";
    // For "abcd" the offsets are 0, 1, 2, 3; the third from the end is 1, which gives "bcd".
    return id.substr(starts[starts.size() - 3]);
}

std::shared_ptr<UILabel> label(CGRect frame, double fontSize, std::shared_ptr<UIColor> color,
                               NSTextAlignment alignment = NSTextAlignment::Left) {
    auto made = std::make_shared<UILabel>(frame);
    made->setBackgroundColor(UIColor::clearColor());
    made->setFont(UIFont::systemFontOfSize(fontSize));
    made->setTextColor(std::move(color));
    made->setTextAlignment(alignment);
    return made;
}

// The status line at rest, shown on opening and again once the user's own release has succeeded.
std::string roomTalkText(const std::string& id) { return "正在" + id + "对讲"; }

}  // namespace

// Covers a controller destroyed without passing through backToView; observing_ keeps the observer
// from being removed twice.
IntercomingViewController::~IntercomingViewController() {
    if (observing_) NSNotificationCenter::defaultCenter().removeObserver(this);
    if (controlMicTimer_) controlMicTimer_->invalidate();
    if (speakTimer_) speakTimer_->invalidate();
}

void IntercomingViewController::loadView() {
    setView(std::make_shared<UIView>(UIScreen::mainScreen().applicationFrame()));
    setEdgesForExtendedLayout(UIRectEdge::None);
}

void IntercomingViewController::viewDidLoad() {
    VELTRONA_ASSERT_MAIN_THREAD();
    // The layout comes first because later steps and notices write to its labels and table without
    // checking them for null.
    buildLayout();
    rememberRealTalk_ = false;
    controlMicBtnStatus_ = kMicIdle;
    speakTimeInterval_ = 0;
    membersArray_.clear();
    std::weak_ptr<IntercomingViewController> weak = selfAs<IntercomingViewController>();
    // Registered under this, the key that stopObserving and the destructor use for removal. The
    // handler receives notices for every intercom room, so onReceiveInterphoneMsg filters them by
    // id.
    NSNotificationCenter::defaultCenter().addObserver(
        this, KNOTIFICATION_onReceiveInterphoneMeetingMsg, [weak](const NSNotification& notification) {
            auto self = weak.lock();
            auto message = notification.objectAs<RVInterphoneMeetingMsg>();
            if (self && message) self->onReceiveInterphoneMsg(*message);
        });
    observing_ = true;
}

void IntercomingViewController::buildLayout() {
    view()->setBackgroundColor(UIColor::colorWithRed(0.93, 0.93, 0.93, 1));
    navigationItem().title = "在" + lastThreeCharacters(curInterphoneId_) + "对讲";
    // The button handlers are kept by views that this controller owns; a strong capture would form
    // a cycle and the controller would never be freed.
    std::weak_ptr<IntercomingViewController> weak = selfAs<IntercomingViewController>();
    auto exit = UIBarButtonItem::withTitle("退出", UIBarButtonItemStyle::Done, [weak] {
        if (auto self = weak.lock()) self->exitCurInterphon();
    });
    exit->tintColor = UIColor::whiteColor();
    navigationItem().setRightBarButtonItem(exit);

    auto header = std::make_shared<UIImageView>(UIImage::imageNamed("point_bg"));
    header->setFrame(CGRectMake(0, 0, 320, 29));
    view()->addSubview(header);
    statusView_ = label(CGRectMake(5, 0, 265, 29), 13, UIColor::whiteColor());
    statusView_->setText(roomTalkText(curInterphoneId_));
    view()->addSubview(statusView_);
    auto persons = std::make_shared<UIImageView>(UIImage::imageNamed("inter_phone_persons_ic"));
    persons->setFrame(CGRectMake(270, 5, 20, 20));
    view()->addSubview(persons);
    inlineNumLabel_ = label(CGRectMake(290, 0, 30, 29), 13, UIColor::whiteColor());
    view()->addSubview(inlineNumLabel_);

    memberListView_ = std::make_shared<UITableView>(CGRectMake(0, 29, 320, 184), UITableViewStyle::Plain);
    memberListView_->setAutoresizingMask(UIViewAutoresizing::FlexibleWidthAndHeight);
    memberListView_->setSeparatorStyle(UITableViewCellSeparatorStyle::None);
    memberListView_->setAllowsSelection(false);
    memberListView_->setRowHeight(20);
    memberListView_->setDataSource(selfAs<IntercomingViewController>());
    memberListView_->setTableDelegate(selfAs<IntercomingViewController>());
    view()->addSubview(memberListView_);

    auto panel = std::make_shared<UIView>(CGRectMake(0, 169, 320, 145));
    panel->setBackgroundColor(UIColor::clearColor());
    view()->addSubview(panel);
    timeLabel_ = label(CGRectMake(260, 5, 50, 30), 13, UIColor::blueColor());
    panel->addSubview(timeLabel_);
    controlMicButton_ = UIButton::buttonWithType(UIButtonType::Custom);
    // Centred in the 320-point panel: 94 + 132 / 2 = 160.
    controlMicButton_->setFrame(CGRectMake(94, 7, 132, 132));
    controlMicButton_->setImage(UIImage::imageNamed("voice_button01"), UIControlState::Normal);
    // Touch-down only starts the hold timer; the microphone is requested when that timer fires.
    controlMicButton_->addTarget(UIControlEvents::TouchDown, [weak] {
        if (auto self = weak.lock()) self->controlMic(*self->controlMicButton_);
    });
    // A touch can end inside the button, outside it or by cancellation. Each ending has to
    // release, or the microphone would stay held with no finger on the button.
    for (UIControlEvents up :
         {UIControlEvents::TouchUpInside, UIControlEvents::TouchUpOutside, UIControlEvents::TouchCancel}) {
        controlMicButton_->addTarget(up, [weak] {
            if (auto self = weak.lock()) self->releaseMic(*self->controlMicButton_);
        });
    }
    panel->addSubview(controlMicButton_);

    const auto hintGrey = UIColor::colorWithRed(50 / 255.0, 50 / 255.0, 50 / 255.0, 1);
    const struct {
        CGRect frame;
        double font;
        std::shared_ptr<UIColor> color;
        const char* text;
    } hints[] = {
        {CGRectMake(0, 320, 320, 25), 15, UIColor::blackColor(), "长按麦克风开始抢麦"},
        {CGRectMake(0, 345, 320, 20), 13, hintGrey, "抢麦成功会有震动反馈即可开始说话"},
        {CGRectMake(0, 365, 320, 20), 13, hintGrey, "失败则需要重新抢"},
        {CGRectMake(0, 385, 320, 20), 10, UIColor::blackColor(), "其实...等TA说完再按就不用抢了吗..."},
    };
    for (const auto& hint : hints) {
        auto hintLabel = label(hint.frame, hint.font, hint.color, NSTextAlignment::Center);
        hintLabel->setText(hint.text);
        view()->addSubview(hintLabel);
    }
}

void IntercomingViewController::viewWillAppear(bool animated) {
    UIViewController::viewWillAppear(animated);
    auto manager = meetingManager();
    if (!manager) return;
    std::weak_ptr<IntercomingViewController> weak = selfAs<IntercomingViewController>();
    // Runs at each appearance and replaces the whole list, so flags set by earlier notices give
    // way to the answer. On an error the old list stays and a toast is shown.
    manager->queryMeetingMembersByMeetingType(
        RVMeetingManager::kInterphone, curInterphoneId_, nullptr,
        [weak](const RVError& error, const std::vector<RVInterphoneMeetingMember>& members) {
            auto self = weak.lock();
            if (!self) return;
            if (!error.succeeded()) return meetings::showErrorToast(self->view(), error);
            self->membersArray_ = members;
            auto me = std::find_if(self->membersArray_.begin(), self->membersArray_.end(),
                                   [&](const RVInterphoneMeetingMember& member) { return self->isMe(member); });
            // The user's own row is marked online whatever the answer said and is swapped into
            // first place: A, B, me becomes me, B, A. If the user is not in the answer, the order
            // stays as received.
            if (me != self->membersArray_.end()) {
                me->isOnline = true;
                std::iter_swap(me, self->membersArray_.begin());
            }
            self->memberListView_->reloadData();
            self->updateNumLabel();
        });
}

// Compares with the logged-in user name; without one, no member counts as the user.
bool IntercomingViewController::isMe(const RVInterphoneMeetingMember& member) const {
    auto me = DemoGlobalClass::sharedInstance().userName();
    return me && member.number == *me;
}

// The finger is on the button while a request runs, so the highlighted image has to change too for
// the new state to be seen. Passing false clears the highlighted image again.
void IntercomingViewController::setButtonImage(const std::string& name, bool highlightedToo) {
    controlMicButton_->setImage(UIImage::imageNamed(name), UIControlState::Normal);
    controlMicButton_->setImage(highlightedToo ? UIImage::imageNamed(name) : nullptr, UIControlState::Highlighted);
}

void IntercomingViewController::controlMic(UIButton&) {
    // A second touch-down while the timer is still pending, with no release in between, cancels
    // the hold instead of starting another.
    if (controlMicTimer_ && !holdTimerFired_) {
        cancelHoldTimer();
        return;
    }
    std::weak_ptr<IntercomingViewController> weak = selfAs<IntercomingViewController>();
    holdTimerFired_ = false;
    // A touch shorter than kHoldSeconds never asks for the microphone, because releaseMic cancels
    // this timer.
    controlMicTimer_ = MainLoop::shared().postAfter(kHoldSeconds, [weak] {
        if (auto self = weak.lock()) {
            // The handle stays in controlMicTimer_ after firing; this flag marks it as spent, so
            // that the next touch-down is not taken for a cancellation.
            self->holdTimerFired_ = true;
            self->controlMic();
        }
    });
}

// Asks for the microphone and moves from requesting to held or back to idle when the answer
// arrives. Without a manager the state stays at requesting until the finger is lifted and
// releaseMic resets it.
void IntercomingViewController::controlMic() {
    controlMicBtnStatus_ = kMicRequesting;
    setButtonImage("voice_button02", true);
    auto manager = meetingManager();
    if (!manager) return;
    std::weak_ptr<IntercomingViewController> weak = selfAs<IntercomingViewController>();
    manager->controlMicInInterphoneMeeting(curInterphoneId_, [weak](const RVError& error, const std::string& holder) {
        auto self = weak.lock();
        if (!self) return;
        // Being idle here means that releaseMic ran before the answer came. Only a grant that
        // finds the finger still down marks the user's row, starts the clock and vibrates.
        if (error.succeeded() && self->controlMicBtnStatus_ != kMicIdle) {
            for (auto& member : self->membersArray_) {
                if (self->isMe(member)) member.isMic = true;
            }
            self->memberListView_->reloadData();
            self->controlMicBtnStatus_ = kMicHeld;
            self->statusView_->setText("控麦成功，请讲话");
            self->restartSpeakTimer();
            AudioServicesPlaySystemSound(kSystemSoundID_Vibrate);
            return;
        }
        if (error.succeeded()) {
            // The finger was lifted while the request was under way.
            self->controlMicBtnStatus_ = kMicHeld;
            // The state was set to held just before because releaseMic sends its request only in
            // that state; otherwise the room would keep the microphone assigned to a user who has
            // let go.
            self->releaseMic();
            return;
        }
        // If the finger is already up, releaseMic has restored the resting image, so the failure
        // text and image are left out.
        if (self->controlMicBtnStatus_ == kMicRequesting) {
            self->statusView_->setText("控麦失败，稍后重试");
            self->setButtonImage("voice_button03", true);
        }
        // With the state idle, the coming lift of the finger sends no release for a microphone
        // that was never granted.
        self->controlMicBtnStatus_ = kMicIdle;
        // A refusal may name the member who has the microphone; the flags are then set so that
        // only that member shows as talking. An empty name leaves the rows alone.
        if (!holder.empty()) {
            for (auto& member : self->membersArray_) member.isMic = member.number == holder;
            self->memberListView_->reloadData();
        }
        meetings::showErrorToast(self->view(), error);
    });
}

void IntercomingViewController::releaseMic(UIButton&) { releaseMic(); }

// Ends a press at whatever stage it has reached: a pending hold is cancelled, a held microphone is
// given back, and an unanswered request is left to the completion in controlMic, which releases a
// late grant.
void IntercomingViewController::releaseMic() {
    cancelHoldTimer();
    if (controlMicBtnStatus_ == kMicHeld) {
        if (auto manager = meetingManager()) {
            std::weak_ptr<IntercomingViewController> weak = selfAs<IntercomingViewController>();
            manager->releaseMicInInterphoneMeeting(curInterphoneId_, [weak](const RVError& error, const std::string&) {
                auto self = weak.lock();
                if (!self) return;
                if (error.succeeded()) {
                    self->statusView_->setText(roomTalkText(self->curInterphoneId_));
                    for (auto& member : self->membersArray_) {
                        if (self->isMe(member)) member.isMic = false;
                    }
                    self->memberListView_->reloadData();
                } else {
                    meetings::showErrorToast(self->view(), error);
                }
                // The clock stops whether the release succeeded or failed; the rows and the status
                // line change only on success.
                self->clearSpeakTimer();
            });
        }
    }
    // Done at once, not in the completion, so the button is ready for another press while the
    // release is still under way.
    setButtonImage("voice_button01", false);
    controlMicBtnStatus_ = kMicIdle;
}

// Resets the handle and the flag together, since controlMic reads them as a pair to recognise a
// pending hold.
void IntercomingViewController::cancelHoldTimer() {
    if (controlMicTimer_) controlMicTimer_->invalidate();
    controlMicTimer_.reset();
    holdTimerFired_ = false;
}

// Replaces a running timer so that two never count at once, as when a 205 notice follows the
// user's own grant. The seconds counted so far are kept; clearSpeakTimer sets them back to zero.
void IntercomingViewController::restartSpeakTimer() {
    if (speakTimer_) speakTimer_->invalidate();
    std::weak_ptr<IntercomingViewController> weak = selfAs<IntercomingViewController>();
    speakTimer_ = MainLoop::shared().scheduleRepeating(1.0, [weak] {
        if (auto self = weak.lock()) self->speakTimeIntervalGrow();
    });
}

void IntercomingViewController::clearSpeakTimer() {
    // Without a running timer there is nothing to clear, so a release answer and a 206 notice may
    // both call this, in either order.
    if (!speakTimer_) return;
    speakTimeInterval_ = 0;
    timeLabel_->setText("");
    speakTimer_->invalidate();
    speakTimer_.reset();
}

void IntercomingViewController::speakTimeIntervalGrow() {
    ++speakTimeInterval_;
    char text[16];
    // Minutes and seconds with at least two digits each: 75 seconds gives 75 / 60 = 1 and 75 % 60
    // = 15, shown as 01:15. Minutes do not roll over into hours, so 3600 seconds reads 60:00.
    std::snprintf(text, sizeof text, "%.2d:%.2d", speakTimeInterval_ / 60, speakTimeInterval_ % 60);
    timeLabel_->setText(text);
}

void IntercomingViewController::updateNumLabel() {
    // Shows online members over all members: two online out of five reads 2/5. Callers run this
    // after changing isOnline or the list itself.
    const auto online = std::count_if(membersArray_.begin(), membersArray_.end(),
                                      [](const RVInterphoneMeetingMember& member) { return member.isOnline; });
    inlineNumLabel_->setText(std::to_string(online) + "/" + std::to_string(membersArray_.size()));
}

// Applies a notice to the rows already in membersArray_. It adds and removes none, so the total
// changes only with the query in viewWillAppear.
void IntercomingViewController::onReceiveInterphoneMsg(const RVInterphoneMeetingMsg& message) {
    if (message.interphoneId != curInterphoneId_) return;
    // Set by the first notice for this room, whatever its type; from then on memberRow words
    // offline members as having left instead of still being awaited.
    rememberRealTalk_ = true;
    // An absent account list matches nobody, so such a notice changes the status line but no
    // flags.
    auto among = [](const std::optional<std::vector<std::string>>& accounts, const std::string& number) {
        return accounts && std::find(accounts->begin(), accounts->end(), number) != accounts->end();
    };
    const std::string who = message.voip.value_or("");
    switch (message.type) {
    case kInvited: statusView_->setText(message.fromVoip + "邀请您加入对讲" + message.interphoneId); break;
    case kJoined:
        statusView_->setText("有人加入对讲");
        for (auto& member : membersArray_) {
            if (among(message.joinArr, member.number)) member.isOnline = true;
        }
        memberListView_->reloadData();
        updateNumLabel();
        break;
    case kLeft:
        statusView_->setText("有人退出对讲");
        for (auto& member : membersArray_) {
            // A member who leaves also loses the microphone flag, so the row does not show as
            // talking if that member comes back online.
            if (!among(message.exitArr, member.number)) continue;
            member.isOnline = false;
            member.isMic = false;
        }
        memberListView_->reloadData();
        updateNumLabel();
        break;
    case kMicTaken:
        statusView_->setText(who + "控麦");
        // Assigns the flag on every row, which clears the previous holder and keeps at most one
        // number marked.
        for (auto& member : membersArray_) member.isMic = member.number == who;
        memberListView_->reloadData();
        restartSpeakTimer();
        break;
    case kMicReleased: {
        statusView_->setText(who + "放麦");
        auto holder = std::find_if(membersArray_.begin(), membersArray_.end(),
                                   [&](const RVInterphoneMeetingMember& member) { return member.number == who; });
        // Clears only the named member; a name that is not in the list leaves the flags unchanged,
        // though the clock still stops.
        if (holder != membersArray_.end()) holder->isMic = false;
        memberListView_->reloadData();
        clearSpeakTimer();
        break;
    }
    default: break;
    }
}

void IntercomingViewController::exitCurInterphon() {
    std::weak_ptr<IntercomingViewController> weak = selfAs<IntercomingViewController>();
    // The exit runs one second after the tap. Until then the room stays joined and its notices are
    // still handled.
    MainLoop::shared().postAfter(1.0, [weak] {
        if (auto self = weak.lock()) self->exitInterphone();
    });
}

void IntercomingViewController::exitInterphone() {
    // The shared current room id is cleared before the call is left. The screen goes back without
    // waiting for an answer, and does so even when there is no manager.
    DemoGlobalClass::sharedInstance().setCurinterphoneid(std::nullopt);
    if (auto manager = meetingManager()) manager->exitMeeting();
    backToView();
}

// Clears observing_ so that the destructor does not remove the observer again.
void IntercomingViewController::stopObserving() {
    if (observing_) NSNotificationCenter::defaultCenter().removeObserver(this);
    observing_ = false;
}

void IntercomingViewController::backToView() {
    // Comes first, so notices stop even when there is no navigation controller to pop from.
    stopObserving();
    auto navigation = navigationController();
    if (!navigation) return;
    auto back = backView_.lock();
    auto stack = navigation->viewControllers();
    // The target is held weakly and may be gone or no longer on the stack. In UIKit, popping to a
    // controller outside the stack raises an exception, so in that case just this screen is
    // popped.
    if (back && std::find(stack.begin(), stack.end(), back) != stack.end()) {
        navigation->popToViewController(back, true);
    } else {
        navigation->popViewControllerAnimated(true);
    }
}

// Derives a row's icon and text from its flags. The microphone flag counts only for an online
// member: online with it gives status_icon03, online without it status_icon02, offline
// status_icon01.
IntercomingViewController::MemberRow IntercomingViewController::memberRow(const RVInterphoneMeetingMember& member,
                                                                          bool rememberRealTalk, bool isMe) {
    MemberRow row{"status_icon01", ""};
    if (member.isOnline && member.isMic) {
        row = {"status_icon03", std::string("已加入") + ",正在讲话中..."};
    } else if (member.isOnline) {
        row = {"status_icon02", "已加入"};
    } else if (rememberRealTalk) {
        row = {"status_icon01", "已退出"};
    } else {
        row = {"status_icon01", "等待加入"};
    }
    // Replaces only the icon; the user's own row keeps the state text chosen above.
    if (isMe) row.icon = "status_icon_me";
    return row;
}

int IntercomingViewController::numberOfRowsInSection(UITableView&, int) {
    return static_cast<int>(membersArray_.size());
}

std::shared_ptr<UITableViewCell> IntercomingViewController::cellForRowAtIndexPath(UITableView& tableView,
                                                                                  NSIndexPath indexPath) {
    // A new cell gets its three tagged views once; a reused one already has them, so only their
    // contents are set below.
    auto cell = tableView.dequeueReusableCellWithIdentifier(kCellId);
    if (!cell) {
        cell = std::make_shared<UITableViewCell>(UITableViewCellStyle::Default, kCellId);
        auto content = cell->contentView();
        // Loops over a copy, since removing a view changes the list of subviews.
        for (auto subview : std::vector<std::shared_ptr<UIView>>(content->subviews())) subview->removeFromSuperview();
        auto icon = std::make_shared<UIImageView>(UIImage::imageNamed("status_icon01"));
        icon->setFrame(CGRectMake(5, 0, 20, 20));
        icon->setCenter({15, 10});
        icon->setTag(kIconTag);
        content->addSubview(icon);
        auto number = label(CGRectMake(30, 0, 110, 20), 13, UIColor::blackColor());
        number->setTag(kNumberTag);
        content->addSubview(number);
        auto state =
            label(CGRectMake(150, 0, 170, 20), 13, UIColor::colorWithRed(112 / 255.0, 112 / 255.0, 112 / 255.0, 1));
        state->setTag(kStateTag);
        content->addSubview(state);
    }
    // There is no range check: the row has to lie below the count from numberOfRowsInSection, so a
    // change in the length of membersArray_ needs a reloadData after it.
    const RVInterphoneMeetingMember& member = membersArray_[indexPath.row];
    const MemberRow row = memberRow(member, rememberRealTalk_, isMe(member));
    auto content = cell->contentView();
    // The tag lookup and cast give null for a missing or different view, and that part of the row
    // is then skipped.
    if (auto icon = std::dynamic_pointer_cast<UIImageView>(content->viewWithTag(kIconTag))) {
        icon->setImage(UIImage::imageNamed("status_icon01"));
        icon->setImage(UIImage::imageNamed(row.icon));
    }
    if (auto number = std::dynamic_pointer_cast<UILabel>(content->viewWithTag(kNumberTag)))
        number->setText(member.number);
    if (auto state = std::dynamic_pointer_cast<UILabel>(content->viewWithTag(kStateTag))) state->setText(row.state);
    return cell;
}

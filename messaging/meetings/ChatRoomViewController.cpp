// The room screen's view, its timers (animation, level meter, statistics)
// and the way back.

#include "messaging/meetings/ChatRoomViewController.h"

#include "messaging/MessagingNotifications.h"
#include "messaging/chat/ChatSupport.h"
#include "messaging/meetings/RoomSupport.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/ui/UIBarButtonItem.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/UIScreen.h"

#include <cstdio>
#include <utility>

using namespace platform;

namespace {

constexpr CGFloat kBarHeight = 64;
// Number of boxes and also of the places they move between. At 13 points a place they take 24 * 13
// = 312 of the 320 points.
constexpr int kAnimationBoxCount = 24;
constexpr int kAnimationBoxTag = 500;
// Shared by the unlit bars. It has to stay below kLitBarTag, because the meter's methods take a
// tag from there on as a lit bar.
constexpr int kUnlitBarTag = 1007;
// Tag of the leftmost lit bar; bar j has this plus j, so the tags run from 2000 to 2013 and tell a
// bar's place.
constexpr int kLitBarTag = 2000;
constexpr int kBars = 14;
// Together with kMemberLabelTag this marks the views that reloadMembersData removes before it
// draws the list again.
constexpr int kMemberIconTag = 1001;
constexpr int kMemberLabelTag = 1002;
constexpr double kBoxSeconds = 1.0;
constexpr double kMeterSeconds = 0.5;
constexpr double kStatisticSeconds = 0.5;

std::shared_ptr<UIColor> roomColor() { return UIColor::colorWithRed(35 / 255.0, 47 / 255.0, 60 / 255.0, 1); }

std::shared_ptr<UILabel> label(CGRect frame, const std::string& text, double fontSize,
                               const std::shared_ptr<UIColor>& color, NSTextAlignment alignment) {
    auto made = std::make_shared<UILabel>(frame);
    made->setText(text);
    made->setBackgroundColor(UIColor::clearColor());
    made->setTextColor(color);
    made->setFont(UIFont::systemFontOfSize(fontSize));
    made->setTextAlignment(alignment);
    return made;
}

}  // namespace

ChatRoomViewController::ChatRoomViewController() : random_(std::random_device{}()) {}

// The menu lies on the window and not in this screen's view, so it would stay on display if it
// were not taken off here.
ChatRoomViewController::~ChatRoomViewController() {
    stopTimers();
    NSNotificationCenter::defaultCenter().removeObserver(this);
    if (menuView_) menuView_->removeFromSuperview();
}

// Unsigned, so that the remainders taken from it are never negative.
std::uint32_t ChatRoomViewController::random() { return static_cast<std::uint32_t>(random_()); }

void ChatRoomViewController::loadView() {
    // The view reaches under the bars (kBarHeight of them) from the top of
    // the screen; its height is the screen's below the status bar.
    auto root = std::make_shared<UIView>(UIScreen::mainScreen().applicationFrame());
    // The root has the meter's background colour too, so the strip of bars does not stand out from
    // it.
    root->setBackgroundColor(roomColor());
    setView(root);
    const CGFloat height = root->bounds().height();
    navigationItem().title = roomname;
    // Reads isJoin, and the lines below read isCreator, isLoud_ and the room number, so these have
    // to be set before the view is loaded to show in it.
    setLeftButton(isJoin);
    std::weak_ptr<ChatRoomViewController> weak = selfAs<ChatRoomViewController>();
    // The creator gets the menu, which has the speaker switch as its last entry; for the others
    // the switch itself is the right button.
    if (isCreator) {
        auto manage = UIBarButtonItem::withTitle("管理", UIBarButtonItemStyle::Done, [weak] {
            if (auto self = weak.lock()) self->management();
        });
        manage->tintColor = UIColor::whiteColor();
        navigationItem().setRightBarButtonItem(manage);
    } else {
        auto speaker = UIBarButtonItem::withTitle(isLoud_ ? " 听筒 " : "扬声器", UIBarButtonItemStyle::Done, nullptr);
        std::weak_ptr<UIBarButtonItem> weakItem = speaker;
        // Set after the item is made because the action needs the item, to retitle it. The
        // reference is weak, as an item owning an action that owns the item would never be freed.
        speaker->action = [weak, weakItem] {
            if (auto self = weak.lock()) self->loudSperker(weakItem.lock());
        };
        speaker->tintColor = UIColor::whiteColor();
        navigationItem().setRightBarButtonItem(speaker);
    }
    auto header = std::make_shared<UIImageView>(UIImage::imageNamed("point_bg"));
    header->setFrame(CGRectMake(0, kBarHeight, 320, 29));
    root->addSubview(header);
    statusView_ = label(CGRectMake(5, kBarHeight, 265, 29), "正在" + curChatroomId.value_or("") + "房间", 13,
                        UIColor::whiteColor(), NSTextAlignment::Left);
    root->addSubview(statusView_);
    // The three builders come before the timers, whose ticks walk the views made here without a
    // null test.
    buildMembersArea(kBarHeight);
    buildAnimation(kBarHeight, height);
    buildControls(kBarHeight, height);

    NSNotificationCenter::defaultCenter().addObserver(
        this, KNOTIFICATION_onReceiveMultiVoiceMeetingMsg, [weak](const NSNotification& notification) {
            auto self = weak.lock();
            const auto* message = notification.objectAs<RVMultiVoiceMeetingMsg>();
            // The message is null when the notification carries an object of another type; such a
            // notification is ignored.
            if (self && message) self->onReceiveChatroomMsg(*message);
        });
    animationBoxTimer_ = MainLoop::shared().scheduleRepeating(kBoxSeconds, [weak] {
        if (auto self = weak.lock()) self->updateAnimationBox();
    });
    playAmplitude();
}

void ChatRoomViewController::buildMembersArea(CGFloat top) {
    view()->addSubview(
        label(CGRectMake(15, top + 40, 100, 15), "成员列表", 13, UIColor::whiteColor(), NSTextAlignment::Left));
    membersListView_ = std::make_shared<UIView>(CGRectMake(0, top + 55, 320, 80));
    view()->addSubview(membersListView_);
}

// Puts the row of boxes and the icon on a background centred at x = 160 and halfway down the area
// below the bars. updateAnimationBox moves the boxes later.
void ChatRoomViewController::buildAnimation(CGFloat top, CGFloat height) {
    auto background = UIImage::imageNamed("animation_bg");
    animBackview_ = std::make_shared<UIImageView>(background);
    // Without the picture the size falls back to 320 x 58, so the boxes still have an area to lie
    // in.
    const CGSize size = background ? background->size() : CGSize{320, 58};
    animBackview_->setFrame(
        CGRectMake(160 - size.width / 2, top + height / 2 - size.height / 2, size.width, size.height));
    animBackview_->setClipsToBounds(true);
    for (int i = 0; i < kAnimationBoxCount; ++i) {
        // Picks one of four pictures: the remainder 0 to 3 plus 1 gives "animation_box01" to
        // "animation_box04".
        auto image = UIImage::imageNamed("animation_box0" + std::to_string(random() % 4 + 1));
        const CGFloat boxHeight = image ? image->size().height : 0;
        auto box = std::make_shared<UIImageView>(image);
        // Boxes of different heights stand on one line: a box 20 high gets y = 58 - 20 - 3 = 35
        // and ends at 55, as does any other.
        box->setFrame(CGRectMake(13.0 * i + 2, 58 - boxHeight - 3, 9, boxHeight));
        box->setTag(kAnimationBoxTag);
        animBackview_->addSubview(box);
    }
    auto icon = std::make_shared<UIImageView>(UIImage::imageNamed("multivoice_icon"));
    icon->setCenter({size.width / 2, size.height / 2});
    // Added after the boxes so that it covers them. It lacks their tag and therefore stays in
    // place when they move.
    animBackview_->addSubview(icon);
    view()->addSubview(animBackview_);
}

// Places the controls by their distance from the lower edge, top + height, so they keep to the
// bottom on taller screens. With a height of 460 the statistics line is at 64 + 460 - 194 = 330.
void ChatRoomViewController::buildControls(CGFloat top, CGFloat height) {
    netStatusLabel_ =
        label(CGRectMake(0, top + height - 194, 320, 28), "", 10, UIColor::whiteColor(), NSTextAlignment::Center);
    view()->addSubview(netStatusLabel_);
    view()->addSubview(label(CGRectMake(0, top + height - 164, 320, 20), "您的发言能让成员都听到", 20,
                             UIColor::whiteColor(), NSTextAlignment::Center));
    tipsLabel_ = label(CGRectMake(0, top + height - 134, 320, 14), "点击下方麦克风静音", 13, UIColor::grayColor(),
                       NSTextAlignment::Center);
    view()->addSubview(tipsLabel_);
    amplitudeView_ = std::make_shared<UIView>(CGRectMake(0, top + height - 74, 320, 30));
    amplitudeView_->setBackgroundColor(roomColor());
    for (int j = 0; j < kBars; ++j) {
        // Seven bars on each side of the microphone: the left ones run from x = 7 to 112, the
        // right ones from 214 to 319, and the button takes 115 to 204 between them.
        const CGRect frame = CGRectMake(j <= 6 ? 16.0 * j + 7 : 16.0 * j + 102, 12, 9, 9);
        auto unlit = std::make_shared<UIImageView>(UIImage::imageNamed("status01_icon_off"));
        unlit->setFrame(frame);
        unlit->setTag(kUnlitBarTag);
        amplitudeView_->addSubview(unlit);
        auto lit = std::make_shared<UIImageView>(UIImage::imageNamed("status01_icon_on"));
        lit->setFrame(frame);
        lit->setTag(kLitBarTag + j);
        // The lit bar lies exactly over its unlit one, so the meter only has to show or hide it.
        lit->setHidden(true);
        amplitudeView_->addSubview(lit);
    }
    view()->addSubview(amplitudeView_);
    auto microphone = std::make_shared<UIButton>(UIButtonType::Custom);
    microphone->setFrame(CGRectMake(115, top + height - 105, 89, 61));
    microphone->setImage(UIImage::imageNamed("mike_icon"));
    microphone->setAccessibilityLabel("麦克风");
    std::weak_ptr<ChatRoomViewController> weak = selfAs<ChatRoomViewController>();
    microphone->addTarget(UIControlEvents::TouchUpInside, [weak] {
        if (auto self = weak.lock()) self->muteMic();
    });
    // Added after the strip of bars, which it overlaps, so that it lies on top and gets the
    // touches there.
    view()->addSubview(microphone);
}

// The action captures `exit` by value, so going from "back" to "exit" needs a new item; entered()
// calls this again once the user is in a room. Exit goes through showExitAlert, which leaves the
// meeting, while back only leaves the screen.
void ChatRoomViewController::setLeftButton(bool exit) {
    std::weak_ptr<ChatRoomViewController> weak = selfAs<ChatRoomViewController>();
    auto item = UIBarButtonItem::withTitle(exit ? "退出" : "返回", UIBarButtonItemStyle::Done, [weak, exit] {
        auto self = weak.lock();
        if (self && exit) self->showExitAlert();
        if (self && !exit) self->backToView();
    });
    item->tintColor = UIColor::whiteColor();
    navigationItem().setLeftBarButtonItem(item);
    if (auto navigation = navigationController()) navigation->refreshBar();
}

void ChatRoomViewController::setStatus(const std::string& text) {
    // A request may set a status before loadView has made the label. That text is dropped, and
    // loadView writes its own.
    if (statusView_) statusView_->setText(text);
}

void ChatRoomViewController::viewWillAppear(bool) {
    // On the first appearance there may be no room yet; then entered() loads the members instead.
    if (curChatroomId && !curChatroomId->empty()) querymeetingmember();
}

void ChatRoomViewController::reloadMembersData() {
    // A copy of the list, because removing a view changes the parent's own list during the loop.
    const auto shown = membersListView_->subviews();
    for (const auto& subview : shown) {
        if (subview->tag() >= kMemberIconTag && subview->tag() <= 1004) subview->removeFromSuperview();
    }
    for (std::size_t d = 0; d < membersArray_.size(); ++d) {
        // Two columns, filled row by row: member 3 gets column 150 and row 20, so its icon is at
        // (180, 40).
        const CGFloat column = 150.0 * static_cast<double>(d % 2);
        const CGFloat row = 20.0 * static_cast<double>(d / 2);
        // Place 0 has its own icon because querymeetingmember moves the signed-in user there.
        auto icon = std::make_shared<UIImageView>(UIImage::imageNamed(d == 0 ? "touxiang" : "status01_icon"));
        icon->setFrame(CGRectMake(column + 30, row + 20, 9, 9));
        icon->setTag(kMemberIconTag);
        membersListView_->addSubview(icon);
        auto name = label(CGRectMake(column + 42, row + 19, 100, 13), membersArray_[d].account.account, 12,
                          UIColor::whiteColor(), NSTextAlignment::Left);
        name->setTag(kMemberLabelTag);
        membersListView_->addSubview(name);
    }
}

// Moves the boxes round the row from a random start, each to the place after the previous box's.
// With 22 drawn, the first goes to place 23 (x = 301), the next to 0 (x = 2) and the next to 1 (x
// = 15). As there are as many boxes as places, no two meet; their heights stay.
void ChatRoomViewController::updateAnimationBox() {
    int position = static_cast<int>(random() % kAnimationBoxCount);
    for (const auto& box : animBackview_->subviews()) {
        if (box->tag() != kAnimationBoxTag) continue;
        position = (position + 1) % kAnimationBoxCount;
        CGRect frame = box->frame();
        box->setFrame(CGRectMake(13.0 * position + 2, frame.origin.y, 9, frame.height()));
    }
}

void ChatRoomViewController::playAmplitude() {
    // Ends an earlier timer first, so that repeated calls never leave two running.
    timer_.invalidate();
    std::weak_ptr<ChatRoomViewController> weak = selfAs<ChatRoomViewController>();
    timer_ = MainLoop::shared().scheduleRepeating(kMeterSeconds, [weak] {
        if (auto self = weak.lock()) self->showAmplitude();
    });
}

void ChatRoomViewController::showAmplitude() {
    // Draws one of three levels at random, the same for both sides.
    const int k = static_cast<int>(random() % 3);
    for (const auto& bar : amplitudeView_->subviews()) {
        const int tag = bar->tag();
        if (tag < kLitBarTag) continue;
        const bool left = tag <= kLitBarTag + 6;
        // The lit bars grow outwards from the microphone. With k = 0 the tags 2002 to 2006 and
        // 2007 to 2011 show, five a side; with k = 2 only 2004 to 2006 and 2007 to 2009, three a
        // side.
        bar->setHidden(!(left ? tag > 2001 + k : tag < 2012 - k));
    }
}

void ChatRoomViewController::stopAmplitude() {
    timer_.invalidate();
    for (const auto& bar : amplitudeView_->subviews()) {
        // The last tick may have left bars lit, so they are hidden here; the unlit ones below
        // remain visible.
        if (bar->tag() >= kLitBarTag) bar->setHidden(true);
    }
}

// Called once a room has been entered, as the ticks ask for the statistics by the room's number.
void ChatRoomViewController::startNetworkStatistic() {
    timerNetworkStatistic_.invalidate();
    std::weak_ptr<ChatRoomViewController> weak = selfAs<ChatRoomViewController>();
    timerNetworkStatistic_ = MainLoop::shared().scheduleRepeating(kStatisticSeconds, [weak] {
        if (auto self = weak.lock()) self->networkStatistic();
    });
}

void ChatRoomViewController::networkStatistic() {
    auto calls = rooms::callManager();
    if (!calls) return;
    std::optional<NetworkStatistic> statistic = calls->getNetworkStatisticWithCallId(curChatroomId.value_or(""));
    // Without a call layer or figures the label keeps its last text.
    if (!statistic) return;
    char text[160];
    // The byte counts are divided by 1024 as doubles, so 1536 bytes read 1.50. snprintf cuts a
    // text that is too long for the buffer.
    std::snprintf(text, sizeof text, "统计时长%lld秒，发送：%0.2f（kB）接收：%0.2f（kB）",
                  static_cast<long long>(statistic->duration), static_cast<double>(statistic->txBytes_wifi) / 1024,
                  static_cast<double>(statistic->rxBytes_wifi) / 1024);
    netStatusLabel_->setText(text);
}

void ChatRoomViewController::stopNetworkStatistic() { timerNetworkStatistic_.invalidate(); }

// Used by the destructor and backToView; a new timer of this screen has to be added here.
void ChatRoomViewController::stopTimers() {
    animationBoxTimer_.invalidate();
    timer_.invalidate();
    timerNetworkStatistic_.invalidate();
}

std::shared_ptr<chat::ProgressHUD> ChatRoomViewController::showWaiting() {
    // The list holds the boxes weakly, as the replies' callbacks own them. Dropping those already
    // gone keeps it from growing with each request.
    std::erase_if(waiting_, [](const std::weak_ptr<chat::ProgressHUD>& shown) { return shown.expired(); });
    auto waiting = rooms::showWaiting(view());
    waiting_.push_back(waiting);
    return waiting;
}

void ChatRoomViewController::backToView() {
    // The list is emptied before the boxes are hidden, so the loop runs over its own copy.
    // Requests still under way would otherwise leave their boxes up while the screen goes.
    for (const auto& shown : std::exchange(waiting_, {}))
        if (auto waiting = shown.lock()) waiting->hide();
    // The screen can live on during the pop or be held elsewhere, so notices and ticks are ended
    // here without waiting for the destructor.
    NSNotificationCenter::defaultCenter().removeObserver(this);
    stopTimers();
    ClearView();
    auto navigation = navigationController();
    auto back = backView.lock();
    // Pops every screen above the target, such as a member screen on top of this one. backView is
    // weak, and when its screen is gone nothing is popped.
    if (navigation && back) navigation->popToViewController(back, true);
}

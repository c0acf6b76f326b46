/*
 * Shows both parties of a free call and leads to the call-back screen once the server has told how
 * many minutes are left. The button runs callUser() and getLeftTime(); the reply comes back
 * through NetDoOverSuccess(), which raises the alert, and its "继续" pushes the next screen with the
 * same member dictionary. Closures that outlast a method hold the screen weakly, since the screen
 * owns the views that keep them.
 */
#include "messaging/calls/CallUserVC.h"

#include "app/core/UserInfo.h"
#include "app/ui/ImageViewLoading.h"
#include "messaging/calls/ConversationVC.h"
#include "messaging/calls/FreeCallTerms.h"
#include "messaging/home/SessionViewCell.h"
#include "messaging/home/TabRouting.h"
#include "messaging/home/TitleBar.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/UIAlertController.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UIScreen.h"

using namespace platform;

namespace {

std::shared_ptr<UILabel> centredLabel(CGRect frame, const std::string& text) {
    auto label = std::make_shared<UILabel>(frame);
    label->setTextAlignment(NSTextAlignment::Center);
    label->setText(text);
    return label;
}

}  // namespace

std::shared_ptr<CallUserVC> CallUserVC::initWithData(const PlistValue::Dictionary& member) {
    auto screen = std::make_shared<CallUserVC>();
    screen->tempD_ = member;
    return screen;
}

void CallUserVC::viewDidLoad() {
    initTitleItem();
    std::weak_ptr<CallUserVC> weak = selfAs<CallUserVC>();
    // Added first so that the portraits lie above the phone picture: on a screen 320 wide the
    // picture spans x 63 to 257 and the staff portrait x 35 to 85, at overlapping heights.
    freecall::addTermsAndButton(*view(), "开始通话", [weak] {
        if (auto screen = weak.lock()) screen->callUser();
    });
    const CGFloat width = UIScreen::mainScreen().bounds().width();
    // Each portrait shares its centre with the name below it. The staff pair is centred on x 60;
    // on a screen 320 wide the member pair is centred on 260, its mirror image.
    auto staffPortrait = imageViewWithFrame(CGRectMake(35, 112, 50, 50));
    staffPortrait->setImage(UIImage::imageNamed("user_doc"));
    view()->addSubview(staffPortrait);
    view()->addSubview(
        centredLabel(CGRectMake(10, 162, 100, 25), UserInfo::sharedInstance().patientName().value_or("")));

    auto memberPortrait = imageViewWithFrame(CGRectMake(width - 85, 112, 50, 50));
    memberPortrait->layer().cornerRadius = 25;
    memberPortrait->setClipsToBounds(true);
    const std::string portrait = tabrouting::textOf(tempD_, "headImgUrl");
    // Without an address the loader is skipped and the stock portrait set directly; otherwise the
    // same portrait is passed along with the address.
    if (portrait.empty()) {
        memberPortrait->setImage(UIImage::imageNamed("user_person"));
    } else {
        setImageWithURL(memberPortrait, portrait, UIImage::imageNamed("user_person"));
    }
    view()->addSubview(memberPortrait);
    view()->addSubview(centredLabel(CGRectMake(width - 110, 162, 100, 25), tabrouting::textOf(tempD_, "patientName")));
}

void CallUserVC::callUser() { getLeftTime(); }

// A missing store id is sent as an empty value rather than stopping the request.
void CallUserVC::getLeftTime() {
    const UserInfo& user = UserInfo::sharedInstance();
    YMNetLib::getInstance()->connectWithAction(kMinutesLeftRequest, "GET",
                                               "branchStoreId=" + user.branchStoreId().value_or(""), {},
                                               selfAs<CallUserVC>());
    // Marks which request is under way; NetDoOverSuccess() drops a reply while this does not
    // match.
    req_ = kMinutesLeftRequest;
}

void CallUserVC::NetDoOverSuccess(const JsonValue& reply) {
    // A reply without the success state ends here, so no alert appears and the way to the
    // call-back screen stays shut.
    if (req_ != kMinutesLeftRequest || YMNetDataUtil::getSuccessState(reply) != 1) return;
    showAlertController(reply["leftMinutes"].stringValue());
}

void CallUserVC::showAlertController(const std::string& minutesLeft) {
    auto alert = UIAlertController::alertControllerWithTitle("系统提示", "今日免费电话时间剩余" + minutesLeft + "分钟",
                                                             UIAlertControllerStyle::Alert);
    alert->addAction(UIAlertAction::actionWithTitle("取消", UIAlertActionStyle::Cancel));
    std::weak_ptr<CallUserVC> weak = selfAs<CallUserVC>();
    // The member dictionary is read at the tap, so the screen has to be alive then; if it is gone,
    // nothing is pushed.
    alert->addAction(UIAlertAction::actionWithTitle("继续", UIAlertActionStyle::Default, [weak](UIAlertAction&) {
        auto screen = weak.lock();
        if (!screen) return;
        titlebar::pushHidingBottomBar(*screen, ConversationVC::initWithData(screen->tempD_));
    }));
    presentViewController(alert, true);
}

void CallUserVC::initTitleItem() {
    std::weak_ptr<CallUserVC> weak = selfAs<CallUserVC>();
    titleUserName_ = titlebar::install(*this, "免费通话", 15, [weak] {
        if (auto screen = weak.lock()) screen->popViewController();
    });
    // The title bar brings its own way back, so the standard button would be a second one.
    navigationItem().hidesBackButton = true;
}

void CallUserVC::popViewController() {
    // Outside a navigation controller there is nothing to pop and the tap has no effect.
    if (auto navigation = navigationController()) navigation->popViewControllerAnimated(true);
}

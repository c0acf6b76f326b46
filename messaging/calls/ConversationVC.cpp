/*
 * Sends a call-back request as soon as the screen loads and reports only its success. The layout
 * comes first, then callUser() joins the signed-in user's name as source with the member's
 * telephone as destination; the answer arrives later in a closure that puts the status line on
 * screen.
 */
#include "messaging/calls/ConversationVC.h"

#include "app/core/UserInfo.h"
#include "clientlib/RVDevice.h"
#include "clientlib/RVVoIPManager.h"
#include "messaging/Tool.h"
#include "messaging/calls/CallBackNumbers.h"
#include "messaging/calls/FreeCallTerms.h"
#include "messaging/home/TabRouting.h"
#include "messaging/home/TitleBar.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/UIScreen.h"

using namespace platform;

std::shared_ptr<ConversationVC> ConversationVC::initWithData(const PlistValue::Dictionary& member) {
    auto screen = std::make_shared<ConversationVC>();
    screen->tempD_ = member;
    return screen;
}

void ConversationVC::viewDidLoad() {
    view()->setBackgroundColor(Tool::colorWithHexString("#f5f5f5"));
    initTitleItem();
    freecall::addPhonePicture(*view());
    const CGFloat width = UIScreen::mainScreen().bounds().width();
    auto number = std::make_shared<UILabel>(CGRectMake(width / 2 - 97, 234, 254, 35));
    number->setFont(UIFont::systemFontOfSize(31));
    number->setText(callback::serviceTelephoneNumber());
    view()->addSubview(number);
    // Created before the request because the answer writes to it, but left out of the view until
    // the service accepts.
    labelText2_ = std::make_shared<UILabel>(CGRectMake(width / 2 - 77, 303, 164, 25));
    callUser();
}

void ConversationVC::callUser() {
    auto device = RVDevice::sharedInstance();
    auto manager = device ? device->VoIPManager() : nullptr;
    // Without a call manager no request goes out, and the screen keeps just the picture and the
    // number.
    if (!manager) return;
    RVCallBackEntity entity;
    entity.src = UserInfo::sharedInstance().userName().value_or("");
    entity.dest = tabrouting::textOf(tempD_, "telephone");
    std::weak_ptr<ConversationVC> weak = selfAs<ConversationVC>();
    // The answer may come after the user has gone back, so the screen is held weakly. Any code but
    // kOK leaves the view as it was.
    manager->makeCallback(entity, [weak](const RVError& error, const RVCallBackEntity&) {
        auto screen = weak.lock();
        if (!screen || error.errorCode != rvfacade::kOK) return;
        screen->labelText2_->setText("即将来电,请注意接听");
        screen->view()->addSubview(screen->labelText2_);
    });
}

void ConversationVC::initTitleItem() {
    std::weak_ptr<ConversationVC> weak = selfAs<ConversationVC>();
    titlebar::install(*this, "返回", 15, [weak] {
        if (auto screen = weak.lock()) screen->popViewController();
    });
    // Leaves the title bar's button as the one way back.
    navigationItem().hidesBackButton = true;
}

void ConversationVC::popViewController() {
    if (auto navigation = navigationController()) navigation->popViewControllerAnimated(true);
}

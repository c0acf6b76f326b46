/*
 * Shows an article's web page with a send button, and picks the next screen when it is pressed.
 * The article dictionary given at creation supplies the page address and travels on to the next
 * screen. The choice rests on that dictionary and on the mark in the shared PatientModel.
 */
#include "messaging/articles/ShowHuanjiaoVC.h"

#include "app/ui/WebPageLoad.h"
#include "messaging/PatientModel.h"
#include "messaging/chat/ChatViewController.h"
#include "messaging/home/TabRouting.h"
#include "messaging/home/TitleBar.h"
#include "messaging/members/SelectGukeVC.h"
#include "platform/ui/UIBarButtonItem.h"
#include "platform/ui/UIScreen.h"

using namespace platform;

std::shared_ptr<ShowHuanjiaoVC> ShowHuanjiaoVC::initWithData(const PlistValue::Dictionary& article) {
    auto screen = std::make_shared<ShowHuanjiaoVC>();
    screen->tempD_ = article;
    screen->linkUrl_ = tabrouting::textOf(article, "linkUrl");
    return screen;
}

void ShowHuanjiaoVC::viewDidLoad() {
    UIViewController::viewDidLoad();
    setEdgesForExtendedLayout(UIRectEdge::None);
    titlebar::install(*this, "患教中心", 14);
    const CGRect screen = UIScreen::mainScreen().bounds();
    web_ = std::make_shared<UIWebView>(CGRectMake(0, 0, screen.width(), screen.height() - 64));
    web_->scalesPageToFit = true;
    view()->addSubview(web_);
    webpage::load(web_, linkUrl_);
    // Weak, because the screen holds the button and the button holds this action.
    std::weak_ptr<ShowHuanjiaoVC> weak = selfAs<ShowHuanjiaoVC>();
    sendButton_ = titlebar::blueButton("发送", CGRectMake(0, 0, 48, 28), [weak] {
        if (auto self = weak.lock()) self->sendAction();
    });
    sendButton_->titleLabel()->setFont(UIFont::boldSystemFontOfSize(14));
    navigationItem().setRightBarButtonItem(UIBarButtonItem::withCustomView(sendButton_));
}

void ShowHuanjiaoVC::sendAction() {
    std::shared_ptr<UIViewController> next;
    PatientModel& selection = PatientModel::getInstance();
    // Checked first, so an article that names a member goes to that conversation even when the
    // mark is set, and the mark then stays.
    if (tempD_.contains("voipAccount")) {
        next = ChatViewController::initWithData(tempD_);
    } else if (selection.getHjTag().value_or("") == "HJ") {
        // The mark is used up here; without this, the next article without a member would also go
        // to the mass send instead of the picker.
        selection.setHjTag("");
        next = ChatViewController::initWithHJData(tempD_, std::string("HJ"));
    } else {
        next = SelectGukeVC::initWithHJData(tempD_);
    }
    setHidesBottomBarWhenPushed(true);
    titlebar::pushHidingBottomBar(*this, next);
}

/*
 * Shows one web page and ties the shared loading overlay to it: viewDidLoad() wires the web view
 * and starts the load, viewWillAppear() asks for the overlay, and the finished load hides it. The
 * title and address are read in viewDidLoad(), so they must be set before the view loads.
 */
#include "app/screens/WebVC.h"

#include "app/ui/AlertView.h"
#include "app/ui/LoadingView.h"
#include "app/ui/WebPageLoad.h"

#include "platform/net/Reachability.h"
#include "platform/ui/UINavigationController.h"

using namespace platform;

namespace {

constexpr const char* kConnectionError = "网络连接错误";

}  // namespace

WebVC::WebVC() : web_(std::make_shared<UIWebView>()) {}

void WebVC::viewDidLoad() {
    BaseViewController::viewDidLoad();
    hideTabBar();
    setNavTitle(barTitle);
    // The constructor cannot do this, as shared_from_this() has no owner there yet; it precedes
    // the load so that its end is reported here.
    web_->setDelegate(std::dynamic_pointer_cast<UIWebViewDelegate>(shared_from_this()));
    web_->setFrame(view()->bounds());
    view()->addSubview(web_);
    if (url) webpage::load(web_, *url);
}

// Also once the page has loaded: the overlay then goes with its time-out.
void WebVC::viewWillAppear(bool) {
    if (!Reachability::shared()->isReachable()) AlertView::showMessage(kConnectionError);
    LoadingView::shareInstance()->showInViewWithDefaultDelayMinute(view());
}

void WebVC::webViewDidFinishLoad(UIWebView&) { LoadingView::shareInstance()->hideView(); }

void WebVC::back() {
    if (auto navigation = navigationController()) {
        for (const auto& screen : navigation->viewControllers()) {
            if (auto listener = std::dynamic_pointer_cast<WebPageBackListener>(screen)) listener->webPageGoesBack();
        }
    }
    // Comes last, so that the listeners hear of it before the base class goes back.
    BaseViewController::back();
}

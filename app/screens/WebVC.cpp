#include "app/screens/WebVC.h"

#include "app/ui/AlertView.h"
#include "app/ui/LoadingView.h"

#include "platform/net/Reachability.h"
#include "platform/ui/UITabBar.h"
#include "platform/ui/UITabBarController.h"

using namespace platform;

namespace {

bool isWebAddress(const std::string& address) {
    for (const std::string scheme : {"http://", "https://"}) {
        if (address.size() > scheme.size() && address.compare(0, scheme.size(), scheme) == 0) return true;
    }
    return false;
}

}  // namespace

WebVC::WebVC() : web_(std::make_shared<UIWebView>()) {}

void WebVC::viewDidLoad() {
    BaseViewController::viewDidLoad();
    if (auto tabs = tabBarController()) tabs->tabBar()->setHidden(true);
    setNavTitle(barTitle);
    web_->setDelegate(std::dynamic_pointer_cast<UIWebViewDelegate>(shared_from_this()));
    web_->setFrame(view()->bounds());
    view()->addSubview(web_);
    if (url && isWebAddress(*url)) web_->loadRequest(*url);
}

void WebVC::viewWillAppear(bool) {
    if (!Reachability::shared()->isReachable()) AlertView::showMessage("网络连接错误");
    LoadingView::shareInstance()->showInViewWithDefaultDelayMinute(view());
}

void WebVC::webViewDidFinishLoad(UIWebView&) { LoadingView::shareInstance()->hideView(); }

#include "app/screens/WebVC.h"

#include "app/ui/AlertView.h"
#include "app/ui/LoadingView.h"

#include "platform/net/HTTPClient.h"
#include "platform/net/Reachability.h"
#include "platform/ui/UITabBar.h"
#include "platform/ui/UITabBarController.h"

using namespace platform;

namespace {

constexpr const char* kConnectionError = "网络连接错误";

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
    if (url && isWebAddress(*url)) {
        web_->loadRequest(*url);
        if (web_->isLoading()) fetchPage(*url);
    }
}

// The web view of this platform shows what it is given: the page is fetched
// here, as the phone's web view would fetch it. A reply of any status is a
// page to show; only a page that cannot be reached fails.
void WebVC::fetchPage(const std::string& address) {
    HTTPRequest request;
    request.method = HTTPMethod::GET;
    request.url = address;
    std::weak_ptr<WebVC> weakSelf = selfAs<WebVC>();
    HTTPClient::shared().enqueue(HTTPOperation::make(
        std::move(request),
        [weakSelf](const HTTPResponse& response) {
            if (auto self = weakSelf.lock()) self->web_->finishLoading(response.body);
        },
        [weakSelf](const HTTPError& error) {
            auto self = weakSelf.lock();
            if (!self) return;
            if (error.kind == HTTPError::Kind::HTTPStatus)
                self->web_->finishLoading(error.body);
            else
                self->web_->failLoading(error.description);
        }));
}

// Also once the page has loaded: the overlay then goes with its time-out.
void WebVC::viewWillAppear(bool) {
    if (!Reachability::shared()->isReachable()) AlertView::showMessage(kConnectionError);
    LoadingView::shareInstance()->showInViewWithDefaultDelayMinute(view());
}

void WebVC::webViewDidFinishLoad(UIWebView&) { LoadingView::shareInstance()->hideView(); }

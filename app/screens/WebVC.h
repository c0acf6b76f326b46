#pragma once
// The screen that shows a web page: a full-size web view under the caller's
// title, with the base screen's back button. The page is fetched over the
// application's HTTP client and handed to the web view. While it loads, the
// loading overlay shows when it takes longer than a second; a page that
// cannot be reached, like a screen shown without a network connection, says
// "网络连接错误".

#include "app/screens/BaseViewController.h"

#include "platform/ui/UIWebView.h"

#include <memory>
#include <optional>
#include <string>

class WebVC : public BaseViewController, public platform::UIWebViewDelegate {
public:
    WebVC();

    std::string barTitle;
    // The page's address; one that is not an http or https URL loads nothing.
    std::optional<std::string> url;
    const std::shared_ptr<platform::UIWebView>& web() const { return web_; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void webViewDidFinishLoad(platform::UIWebView& webView) override;
    void didFailLoadWithError(platform::UIWebView& webView, const std::string& error) override;

private:
    void fetchPage(const std::string& address);

    std::shared_ptr<platform::UIWebView> web_;
};

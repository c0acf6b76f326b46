#pragma once
// The screen that shows a web page: a full-size web view under the caller's
// title, with the base screen's back button, loaded with webpage::load (only
// an http or https address loads). Each appearance without a network
// connection says "网络连接错误", and each asks for the loading overlay,
// shown when nothing hid it within a second: the page's finished load hides
// it; a page that cannot be reached, or an appearance after the page has
// loaded, leaves it to its ten-second time-out and its toast "请求超时". A
// failed load is not answered. Going back first tells every screen of the
// navigation stack that listens (WebPageBackListener): the home tab scrolls
// a folded header back to (0, 200).

#include "app/screens/BaseViewController.h"

#include "platform/ui/UIWebView.h"

#include <memory>
#include <optional>
#include <string>

// A screen that acts when a web page above it on its navigation stack goes
// back.
class WebPageBackListener {
public:
    virtual ~WebPageBackListener() = default;
    virtual void webPageGoesBack() = 0;
};

class WebVC : public BaseViewController, public platform::UIWebViewDelegate {
public:
    WebVC();

    std::string barTitle;
    // The page's address.
    std::optional<std::string> url;
    const std::shared_ptr<platform::UIWebView>& web() const { return web_; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void webViewDidFinishLoad(platform::UIWebView& webView) override;
    void back() override;

private:
    std::shared_ptr<platform::UIWebView> web_;
};

#pragma once
// The screen that shows a web page: a full-size web view under the caller's
// title, with the base screen's back button. The loading overlay shows when
// the page takes longer than a second; without a network connection the
// screen warns "网络连接错误".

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

private:
    std::shared_ptr<platform::UIWebView> web_;
};

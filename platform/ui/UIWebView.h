#pragma once
// A web page view. It fetches nothing itself: the view records the requests
// it is asked to load, and whoever fetches them (the application's page
// loader, a test) reports the load finished, with the page, or failed. The
// page shows as its text.

#include "platform/ui/UIView.h"

#include <vector>

namespace platform {

class UIWebView;

class UIWebViewDelegate {
public:
    virtual ~UIWebViewDelegate() = default;
    virtual bool shouldStartLoadWithRequest(UIWebView&, const std::string& /*url*/) { return true; }
    virtual void webViewDidStartLoad(UIWebView&) {}
    virtual void webViewDidFinishLoad(UIWebView&) {}
    virtual void didFailLoadWithError(UIWebView&, const std::string& /*error*/) {}
};

class UIWebView : public UIView {
public:
    using UIView::UIView;

    std::shared_ptr<UIWebViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<UIWebViewDelegate>& delegate) { delegate_ = delegate; }
    bool scalesPageToFit = false;

    // Asks the delegate, then records the request and reports the start.
    void loadRequest(const std::string& url);
    void loadHTMLString(const std::string& html, const std::string& baseURL);
    const std::vector<std::string>& requests() const { return requests_; }
    // The last page given as text.
    const std::string& htmlString() const { return html_; }
    // The text the page shows: its HTML without tags, head, scripts or styles.
    std::string pageText() const;
    const std::string& currentURL() const { return current_; }
    bool isLoading() const { return loading_; }
    bool canGoBack() const { return history_.size() > 1; }
    void goBack();
    void reload();
    void stopLoading() { loading_ = false; }

    // The outcome of the current load, reported by whoever fetched it (the
    // driver in tests): the page's HTML when it arrived, or the error.
    void finishLoading(const std::string& html = {});
    void failLoading(const std::string& error);

    std::string screenKind() const override { return "web"; }
    // The address, then the text the page shows (its HTML without tags).
    std::string screenText() const override;
    std::string typeName() const override { return "UIWebView"; }

private:
    std::weak_ptr<UIWebViewDelegate> delegate_;
    std::vector<std::string> requests_;
    std::vector<std::string> history_;
    std::string current_;
    std::string html_;
    bool loading_ = false;
};

}  // namespace platform

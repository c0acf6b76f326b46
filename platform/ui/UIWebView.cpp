#include "platform/ui/UIWebView.h"

namespace platform {

void UIWebView::loadRequest(const std::string& url) {
    auto keep = shared_from_this();
    if (auto d = delegate(); d && !d->shouldStartLoadWithRequest(*this, url)) return;
    requests_.push_back(url);
    history_.push_back(url);
    current_ = url;
    loading_ = true;
    if (auto d = delegate()) d->webViewDidStartLoad(*this);
}

void UIWebView::loadHTMLString(const std::string& html, const std::string& baseURL) {
    html_ = html;
    loadRequest(baseURL.empty() ? "about:blank" : baseURL);
}

void UIWebView::goBack() {
    if (!canGoBack()) return;
    history_.pop_back();
    std::string previous = history_.back();
    history_.pop_back();
    loadRequest(previous);
}

void UIWebView::reload() {
    if (current_.empty()) return;
    loading_ = true;
    if (auto d = delegate()) d->webViewDidStartLoad(*this);
}

void UIWebView::finishLoading() {
    if (!loading_) return;
    loading_ = false;
    if (auto d = delegate()) d->webViewDidFinishLoad(*this);
}

void UIWebView::failLoading(const std::string& error) {
    if (!loading_) return;
    loading_ = false;
    if (auto d = delegate()) d->didFailLoadWithError(*this, error);
}

}  // namespace platform

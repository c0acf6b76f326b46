/*
 * Keeps the state of a web page view (address, history, HTML and loading flag) and turns the HTML
 * into plain text for the screen. A load normally starts in loadRequest, which loadHTMLString and
 * goBack also go through, and ends when finishLoading or failLoading clears loading_. That flag
 * decides whether an outcome counts, so a report that comes with no load under way changes nothing
 * and reaches no delegate.
 */
#include "platform/ui/UIWebView.h"

#include <cctype>
#include <string>
#include <utility>

namespace platform {

namespace {

// The text a page shows: its tags and what its head, scripts and styles hold
// left out, runs of white space as one blank, the common entities decoded.
std::string textOfPage(const std::string& html) {
    std::string text;
    // Adds nothing at the start or after another blank, so tags and white space fold together:
    // "a</p> <p>b" gives "a b".
    auto blank = [&text] {
        if (!text.empty() && text.back() != ' ') text += ' ';
    };
    for (std::size_t i = 0; i < html.size();) {
        const char c = html[i];
        if (c == '<') {
            const std::size_t close = html.find('>', i);
            // A '<' that is never closed ends the scan; the text before it is kept.
            if (close == std::string::npos) break;
            std::string name;
            // The name stops at the first non-letter, so a closing tag has an empty name and
            // counts only as a blank.
            for (std::size_t j = i + 1; j < close && std::isalpha(static_cast<unsigned char>(html[j])); ++j)
                name += static_cast<char>(std::tolower(static_cast<unsigned char>(html[j])));
            i = close + 1;
            if (name == "head" || name == "script" || name == "style") {
                const std::size_t end = html.find("</" + name, i);
                const std::size_t after = end == std::string::npos ? end : html.find('>', end);
                i = after == std::string::npos ? html.size() : after + 1;
            }
            blank();
            continue;
        }
        if (c == '&') {
            bool decoded = false;
            for (const auto& [entity, character] : {std::pair{"&amp;", '&'}, std::pair{"&lt;", '<'},
                                                    std::pair{"&gt;", '>'}, std::pair{"&quot;", '"'},
                                                    std::pair{"&#39;", '\''}, std::pair{"&nbsp;", ' '}}) {
                const std::size_t length = std::char_traits<char>::length(entity);
                // Decoding is a single pass, since i moves past the whole entity: "&amp;lt;"
                // becomes "&lt;" and not "<".
                if (html.compare(i, length, entity) == 0) {
                    text += character;
                    i += length;
                    decoded = true;
                    break;
                }
            }
            if (decoded) continue;
        }
        if (c == ' ' || c == '\n' || c == '\r' || c == '\t')
            blank();
        else
            text += c;
        ++i;
    }
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

}  // namespace

std::string UIWebView::pageText() const { return textOfPage(html_); }

std::string UIWebView::screenText() const {
    const std::string text = pageText();
    return text.empty() ? current_ : current_ + " " + text;
}

void UIWebView::loadRequest(const std::string& url) {
    // A delegate may let go of the last owner during a callback; this keeps the view alive until
    // the method returns. The view must already be held by a shared_ptr.
    auto keep = shared_from_this();
    if (auto d = delegate(); d && !d->shouldStartLoadWithRequest(*this, url)) return;
    requests_.push_back(url);
    history_.push_back(url);
    current_ = url;
    html_.clear();
    loading_ = true;
    if (auto d = delegate()) d->webViewDidStartLoad(*this);
}

void UIWebView::loadHTMLString(const std::string& html, const std::string& baseURL) {
    loadRequest(baseURL.empty() ? "about:blank" : baseURL);
    // Set after loadRequest, which empties html_ and would wipe out a page stored earlier.
    if (loading_) html_ = html;
}

void UIWebView::goBack() {
    if (!canGoBack()) return;
    // Both the current address and the one before it come off, because loadRequest pushes the
    // latter again: a, b, c shrinks to a, then grows to a, b. The address is copied before its
    // entry is popped.
    history_.pop_back();
    std::string previous = history_.back();
    history_.pop_back();
    loadRequest(previous);
}

// Starts a load of the same address without asking the delegate or recording a request. The old
// HTML stays until finishLoading brings another.
void UIWebView::reload() {
    if (current_.empty()) return;
    loading_ = true;
    if (auto d = delegate()) d->webViewDidStartLoad(*this);
}

void UIWebView::finishLoading(const std::string& html) {
    if (!loading_) return;
    // Cleared before the delegate is told, so that a new load started from the callback keeps its
    // own flag.
    loading_ = false;
    // An empty page leaves html_ as it is, which preserves what loadHTMLString stored.
    if (!html.empty()) html_ = html;
    if (auto d = delegate()) d->webViewDidFinishLoad(*this);
}

void UIWebView::failLoading(const std::string& error) {
    if (!loading_) return;
    loading_ = false;
    if (auto d = delegate()) d->didFailLoadWithError(*this, error);
}

}  // namespace platform

/*
 * Checks the address, lets the view accept the request, then fetches the page and passes the
 * result back to the view.
 */
#include "app/ui/WebPageLoad.h"

#include "platform/net/HTTPClient.h"

namespace webpage {

namespace {

bool isWebAddress(const std::string& address) {
    for (const std::string scheme : {"http://", "https://"}) {
        if (address.size() > scheme.size() && address.compare(0, scheme.size(), scheme) == 0) return true;
    }
    return false;
}

}  // namespace

void load(const std::shared_ptr<platform::UIWebView>& web, const std::string& address) {
    if (!isWebAddress(address)) return;
    web->loadRequest(address);
    // Not loading right after loadRequest means the request was turned down, so nothing is
    // fetched.
    if (!web->isLoading()) return;
    platform::HTTPRequest request;
    request.method = platform::HTTPMethod::GET;
    request.url = address;
    std::weak_ptr<platform::UIWebView> weakWeb = web;
    platform::HTTPClient::shared().enqueue(platform::HTTPOperation::make(
        std::move(request),
        [weakWeb](const platform::HTTPResponse& response) {
            if (auto view = weakWeb.lock()) view->finishLoading(response.body);
        },
        [weakWeb](const platform::HTTPError& error) {
            auto view = weakWeb.lock();
            if (!view) return;
            // An error status still came with a reply, whose body is shown as the page.
            if (error.kind == platform::HTTPError::Kind::HTTPStatus)
                view->finishLoading(error.body);
            else
                view->failLoading(error.description);
        }));
}

}  // namespace webpage

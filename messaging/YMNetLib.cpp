/*
 * Sends the messaging side's requests and hands each parsed reply or error to the current
 * delegate. connectWithAction turns the method name into an HTTP method, puts the common keys into
 * either the query or the form, and has the base engine build the request, whose query it then
 * replaces. The replies run later through callbacks that look up the client and its delegate
 * afresh. YMNetDataUtil reads the state fields of a parsed reply.
 */
#include "messaging/YMNetLib.h"

#include "app/ui/LoadingView.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/ThreadCheck.h"
#include "platform/net/HTTPClient.h"
#include "platform/ui/UIAlertView.h"
#include "restcodes/ErrorCode.h"

#include <algorithm>
#include <string_view>

namespace {

constexpr std::string_view kNull = "<null>";

// The match is exact and in capitals; for another name the result is empty and connectWithAction
// sends nothing.
std::optional<platform::HTTPMethod> methodOf(const std::string& name) {
    if (name == "GET") return platform::HTTPMethod::GET;
    if (name == "POST") return platform::HTTPMethod::POST;
    if (name == "PUT") return platform::HTTPMethod::PUT;
    if (name == "DELETE") return platform::HTTPMethod::DELETE;
    return std::nullopt;
}

// versionType, platform and versionCode (the bundle's short version).
platform::QueryItems commonKeys() {
    auto version = platform::NSBundle::mainBundle().objectForInfoDictionaryKey("CFBundleShortVersionString");
    // A version that is missing or not a text is sent as an empty value.
    const std::string* text = version ? version->string() : nullptr;
    return {{"versionType", "personal"}, {"platform", "ios"}, {"versionCode", text ? *text : ""}};
}

// The content's items, each key and value percent-encoded on its own; an
// item without "=" (the reminder texts' bare store id) is sent without one.
std::string encodedContent(std::string_view content) {
    std::string query;
    while (!content.empty()) {
        const std::string_view item = content.substr(0, content.find('&'));
        // Drops the item and the "&" after it. The last item has no "&", so the count is capped:
        // for "b=2" it is 3, not 4, and the loop ends on an empty view.
        content.remove_prefix(std::min(item.size() + 1, content.size()));
        // Empty items, as in "a=1&&b=2", add nothing to the query.
        if (item.empty()) continue;
        const auto [key, value] = platform::URLQuery::parse(item).front();
        if (!query.empty()) query += '&';
        query += platform::URLQuery::encodeComponent(key);
        if (item.find('=') != std::string_view::npos) query += "=" + platform::URLQuery::encodeComponent(value);
    }
    return query;
}

}  // namespace

const std::shared_ptr<YMNetLib>& YMNetLib::getInstance() {
    // Owned by a shared_ptr because connectWithAction calls shared_from_this, which throws on an
    // object that no shared_ptr owns.
    static const std::shared_ptr<YMNetLib> instance = std::make_shared<YMNetLib>();
    return instance;
}

YMNetLib::YMNetLib() { setUsesResponseCache(false); }

// Works on the raw text in one pass, before parsing: {"a":"<null>"} becomes {"a":""}. Near the end
// substr gives a shorter piece, which cannot match, so the remaining characters are copied as they
// are.
JsonValue YMNetLib::parseReply(std::string_view text) {
    std::string json;
    json.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        if (text.substr(at, kNull.size()) == kNull) {
            at += kNull.size();
        } else {
            json += text[at++];
        }
    }
    return JsonValue::parse(json);
}

void YMNetLib::connectWithAction(const std::string& action, const std::string& method,
                                 const std::optional<std::string>& content, const platform::QueryItems& body,
                                 const std::weak_ptr<YMNetLibDelegate>& delegate) {
    VELTRONA_ASSERT_MAIN_THREAD();
    LoadingView::shareInstance()->hideView();
    // Set before the method is checked, so a call with an unknown method still changes the
    // delegate.
    delegate_ = delegate;
    const auto httpMethod = methodOf(method);
    if (!httpMethod) return;
    if (!platform::HTTPClient::shared().reachability().isReachable()) {
        std::make_shared<platform::UIAlertView>("网络提示", "无网络连接", nullptr, "知道了")->show();
    }
    const bool inBody = *httpMethod == platform::HTTPMethod::POST || *httpMethod == platform::HTTPMethod::PUT;
    std::string query = content ? encodedContent(*content) : std::string();
    platform::QueryItems form = body;
    const platform::QueryItems common = commonKeys();
    if (inBody) {
        form.insert(form.end(), common.begin(), common.end());
    } else if (content) {
        // The "&" goes in only after existing items; an empty but present content gives a query of
        // the common keys alone.
        query += (query.empty() ? "" : "&") + platform::URLQuery::build(common);
    }

    std::string path = action;
    // The "?" is added again below, and only when there is a query to follow it.
    if (path.ends_with('?')) path.pop_back();
    platform::HTTPRequest request = getOperation(path, {}, form, *httpMethod);
    // The messaging side's own query replaces the common keys of the engines.
    request.url.erase(std::min(request.url.find('?'), request.url.size()));
    if (!query.empty()) request.url += "?" + query;

    // The callbacks hold the client weakly, so a request under way does not keep it alive.
    std::weak_ptr<YMNetLib> weakSelf = std::static_pointer_cast<YMNetLib>(shared_from_this());
    auto replied = [weakSelf](const platform::HTTPResponse& response) {
        auto self = weakSelf.lock();
        if (!self) return;
        // The delegate is looked up when the reply comes, not when the request is sent. If it has
        // gone by then, the reply is dropped.
        if (auto target = self->delegate()) target->NetDoOverSuccess(parseReply(response.body));
    };
    auto failed = [weakSelf](const platform::HTTPError& error) {
        auto self = weakSelf.lock();
        if (!self) return;
        if (auto target = self->delegate()) target->NetDoOverFaild(error);
    };
    platform::HTTPClient::shared().enqueue(
        platform::HTTPOperation::make(std::move(request), std::move(replied), std::move(failed)));
}

std::int64_t YMNetDataUtil::getSuccessState(const JsonValue& reply) { return reply["success"].integerValue(); }

bool YMNetDataUtil::isNoDataState(const JsonValue& reply) {
    return reply["error"].integerValue() == ErrorCode::upToDateData;
}

bool YMNetDataUtil::isLatestVersion(const JsonValue& reply) {
    return reply["error"].integerValue() == ErrorCode::upToDateVersion;
}

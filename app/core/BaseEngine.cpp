#include "app/core/BaseEngine.h"

#include "app/core/BuildSettings.h"
#include "app/core/UserInfo.h"
#include "app/ui/AlertView.h"
#include "app/ui/LoadingView.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/Redaction.h"
#include "platform/net/HTTPClient.h"
#include "platform/net/URLQuery.h"

#include <array>
#include <utility>

namespace {

struct ErrorEntry {
    std::int64_t code;
    std::string_view text;
};

constexpr std::array<ErrorEntry, 15> kErrorTable = {{
    {203, "消息格式错误"},
    {204, "没有内容"},
    {400, "错误的请求"},
    {401, "未授权"},
    {402, "签名不一致"},
    {403, "禁止访问"},
    {404, "资源不存在"},
    {410, "资源已被删除"},
    {429, "请求次数过多"},
    {500, "服务器内部错误"},
    {4210, "已经是最新版本"},
    {4220, "版本过期"},
    {4230, "已同步为最新数据"},
    {4410, "设备不存在"},
    {4420, "设备已绑定"},
}};

// Each segment of the path encoded once; the "/" between them kept.
std::string encodePath(const std::string& path) {
    std::string encoded;
    std::size_t start = 0;
    while (true) {
        std::size_t slash = path.find('/', start);
        encoded += platform::URLQuery::encodeComponent(std::string_view(path).substr(start, slash - start));
        if (slash == std::string::npos) break;
        encoded += '/';
        start = slash + 1;
    }
    return encoded;
}

void showToast(std::string_view text) { AlertView::showMessage(std::string(text)); }

}  // namespace

const std::string& BaseEngine::HOST_NAME() {
    static const std::string host = IS_DEBUG() ? HOST_TEST() : HOST_RELEASE();
    return host;
}

BaseEngine::BaseEngine(std::string hostName, platform::HTTPHeaders customHeaderFields, std::string apiPath,
                       std::optional<int> portNumber)
    : hostName_(std::move(hostName)),
      customHeaderFields_(std::move(customHeaderFields)),
      apiPath_(std::move(apiPath)),
      portNumber_(portNumber) {}

void BaseEngine::get(const std::string& path, const platform::QueryItems& query, Success success) {
    platform::HTTPRequest request = getOperation(path, query, {}, platform::HTTPMethod::GET);
    const std::string url = request.url;
    platform::HTTPClient::shared().cancelOperations([&url](const platform::HTTPOperation& operation) {
        return operation.request().method == platform::HTTPMethod::GET && operation.request().url == url;
    });
    send(std::move(request), std::move(success));
}

void BaseEngine::post(const std::string& path, const platform::QueryItems& params, Success success) {
    send(getOperation(path, {}, params, platform::HTTPMethod::POST), std::move(success));
}

void BaseEngine::put(const std::string& path, const platform::QueryItems& params, Success success) {
    send(getOperation(path, {}, params, platform::HTTPMethod::PUT), std::move(success));
}

void BaseEngine::delete_(const std::string& path, const platform::QueryItems& query, Success success) {
    send(getOperation(path, query, {}, platform::HTTPMethod::DELETE), std::move(success));
}

std::string BaseEngine::baseURL() const {
    std::string url = IS_DEBUG() ? "http://" : "https://";
    std::string host = hostName_;
    std::string prefix;
    if (auto slash = host.find('/'); slash != std::string::npos) {
        prefix = host.substr(slash);
        host.resize(slash);
    }
    url += host;
    if (portNumber_) {
        url += ':';
        url += std::to_string(*portNumber_);
    }
    url += prefix;
    if (!apiPath_.empty()) {
        if (apiPath_.front() != '/') url += '/';
        url += apiPath_;
    }
    return url;
}

platform::HTTPRequest BaseEngine::getOperation(const std::string& path, const platform::QueryItems& query,
                                               const platform::QueryItems& params, platform::HTTPMethod method) const {
    platform::HTTPRequest request;
    request.method = method;
    std::string decorated = formatPath(path, query);
    request.url = baseURL();
    if (!decorated.starts_with('/')) request.url += '/';
    request.url += decorated;
    request.headers = customHeaderFields_;
    if (method == platform::HTTPMethod::POST || method == platform::HTTPMethod::PUT) request.setFormBody(params);
    request.usesResponseCache = method == platform::HTTPMethod::GET && usesResponseCache_;
    if (!IS_DEBUG()) {
        auto certificate = platform::NSBundle::mainBundle().pathForResource("certs/client", "p12");
        if (certificate)
            request.clientCertificate = platform::ClientCertificate{*certificate, CLIENT_CERT_PASSWORD()};
        else
            platform::Log::warning("client certificate certs/client.p12 is missing from the bundle");
    }
    return request;
}

std::string BaseEngine::formatPath(const std::string& path, const platform::QueryItems& query) const {
    platform::QueryItems items = query;
    items.emplace_back("versionType", VERSION_TYPE());
    items.emplace_back("versionCode", VERSION_CODE());
    items.emplace_back("platform", PLATFORM());
    UserInfo& session = UserInfo::sharedInstance();
    if (auto userId = session.userId()) {
        items.emplace_back("branchStoreId", session.branchStoreId().value_or(""));
        items.emplace_back("employeeUserId", *userId);
    }
    return platform::URLQuery::appendToURL(encodePath(path), items);
}

void BaseEngine::send(platform::HTTPRequest request, Success success) {
    std::weak_ptr<const BaseEngine> engine = weak_from_this();
    auto operation = platform::HTTPOperation::make(std::move(request), std::move(success),
                                                   [engine](const platform::HTTPError& error) {
                                                       if (auto alive = engine.lock()) alive->onRequestFailed(error);
                                                   });
    platform::HTTPClient::shared().enqueue(std::move(operation));
}

void BaseEngine::onRequestFailed(const platform::HTTPError& error) const {
    platform::Log::error("request failed: " + error.description);
    showError();
}

bool BaseEngine::filterBuffer(const platform::HTTPResponse& response) const {
    if (!response.fromCache) return true;
    return !platform::HTTPClient::shared().reachability().isReachable();
}

bool BaseEngine::checkSuccess(const JsonValue& reply) const {
    if (reply["success"].boolValue()) {
        platform::Log::info("reply: " + platform::redactSecrets(reply.dump()));
        return true;
    }
    showErrorMessage(reply["error"].integerValue());
    return false;
}

bool BaseEngine::checkSuccessPassingErrors(const JsonValue& reply) const {
    checkSuccess(reply);
    return true;
}

void BaseEngine::showError() const { showToast(kNetworkErrorText); }

void BaseEngine::showErrorMessage(std::int64_t code) const {
    LoadingView::shareInstance()->hideView();
    if (auto text = errorText(code)) showToast(*text);
}

std::optional<std::string_view> BaseEngine::errorText(std::int64_t code) {
    for (const ErrorEntry& entry : kErrorTable)
        if (entry.code == code) return entry.text;
    return std::nullopt;
}

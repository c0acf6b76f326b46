/*
 * Turns an EngineRequest into an HTTP operation and sorts what comes back. sendRequest builds the
 * request through getOperation and formatPath, cancels engine operations that a GET replaces, then
 * enqueues the new one. A reply passes the cache filter and then the envelope check before it
 * reaches the caller; a lost connection takes the other handler. Toasts go through one feedback
 * object shared by all engines, and the list of unfinished operations is shared as well.
 */
#include "app/core/BaseEngine.h"

#include "app/core/BuildSettings.h"
#include "app/core/UserInfo.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/Redaction.h"
#include "platform/foundation/ThreadCheck.h"
#include "platform/net/HTTPClient.h"
#include "platform/net/URLQuery.h"

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

namespace {

struct ErrorEntry {
    std::int64_t code;
    std::string_view text;
};

// The size must match the number of rows: a spare row would be zero-filled and answer code 0 with
// an empty text.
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
        // For "/users/loginInfo" the segments are "", "users" and "loginInfo". After the last
        // slash the count is far too large, and substr cuts it to the rest of the path.
        encoded += platform::URLQuery::encodeComponent(std::string_view(path).substr(start, slash - start));
        if (slash == std::string::npos) break;
        encoded += '/';
        start = slash + 1;
    }
    return encoded;
}

// The unfinished requests the engines sent (main thread): a GET cancels
// only among them, not the requests of the client's other users.
std::vector<std::weak_ptr<platform::HTTPOperation>>& engineOperations() {
    static std::vector<std::weak_ptr<platform::HTTPOperation>> operations;
    return operations;
}

void keepEngineOperation(const std::shared_ptr<platform::HTTPOperation>& operation) {
    auto& operations = engineOperations();
    // Finished operations are swept out at each send, so the list does not grow with the number of
    // requests made.
    std::erase_if(operations, [](const std::weak_ptr<platform::HTTPOperation>& kept) { return kept.expired(); });
    operations.push_back(operation);
}

bool isEngineOperation(const platform::HTTPOperation& operation) {
    return std::ranges::any_of(engineOperations(), [&operation](const std::weak_ptr<platform::HTTPOperation>& kept) {
        // Compares identity, not address text. An expired entry locks to null and so matches
        // nothing.
        return kept.lock().get() == &operation;
    });
}

// Null until setFeedback is called, so those who use it test it first and otherwise show nothing.
std::shared_ptr<EngineFeedback>& installedFeedback() {
    static std::shared_ptr<EngineFeedback> feedback;
    return feedback;
}

void showToast(std::string_view text) {
    if (const auto& feedback = installedFeedback()) feedback->showMessage(text);
}

bool carriesQuery(platform::HTTPMethod method) {
    return method == platform::HTTPMethod::GET || method == platform::HTTPMethod::DELETE;
}

// A failed connection and a status from 400 to 599 are failures; a reply
// with any other status that is not 2xx reaches nobody.
bool reportsFailure(const platform::HTTPError& error) {
    if (error.kind != platform::HTTPError::Kind::HTTPStatus) return true;
    return error.statusCode >= 400 && error.statusCode <= 599;
}

}  // namespace

const std::string& BaseEngine::HOST_NAME() {
    // Chosen at the first call and kept for the rest of the run.
    static const std::string host = IS_DEBUG() ? HOST_TEST() : HOST_RELEASE();
    return host;
}

void BaseEngine::setFeedback(std::shared_ptr<EngineFeedback> feedback) { installedFeedback() = std::move(feedback); }

BaseEngine::BaseEngine(std::string hostName, platform::HTTPHeaders customHeaderFields, std::string apiPath,
                       std::optional<int> portNumber)
    : hostName_(std::move(hostName)),
      customHeaderFields_(std::move(customHeaderFields)),
      apiPath_(std::move(apiPath)),
      portNumber_(portNumber) {}

void BaseEngine::sendRequest(const EngineRequest& request, Accepted accepted, Failed failed) {
    VELTRONA_ASSERT_MAIN_THREAD();
    // The parameters travel in one place only, the query or the form, and the other argument stays
    // empty.
    const bool inQuery = carriesQuery(request.method);
    platform::HTTPRequest http = getOperation(request.path, inQuery ? request.parameters : platform::QueryItems{},
                                              inQuery ? platform::QueryItems{} : request.parameters, request.method);
    if (request.method == platform::HTTPMethod::GET) {
        // The engines' unfinished requests, of any method, whose address
        // holds the path as asked (its own query, without the common
        // parameters): a reload, or a longer path that begins with it.
        const std::string asked = platform::URLQuery::appendToURL(encodePath(request.path), request.parameters);
        // Runs before the new operation is listed and enqueued, so a request cannot cancel itself.
        // The match relies on formatPath putting the common parameters last: "/a?id=5" is found at
        // the start of the path and query in "/a?id=5&versionType=...".
        platform::HTTPClient::shared().cancelOperations([&asked](const platform::HTTPOperation& operation) {
            return operation.request().url.find(asked) != std::string::npos && isEngineOperation(operation);
        });
    }
    std::weak_ptr<const BaseEngine> weakSelf = weak_from_this();
    // accepted is moved because only this handler needs it; failed is copied because the handler
    // for a lost connection uses it too.
    auto replied = [weakSelf, check = request.envelope, path = request.path, accepted = std::move(accepted),
                    failed](const platform::HTTPResponse& response) {
        // The handlers hold the engine weakly, so a pending request does not keep it alive. The
        // locked pointer then keeps it alive until the caller's handler returns.
        auto self = weakSelf.lock();
        if (!self || !self->filterBuffer(response)) return;
        JsonValue reply = JsonValue::parse(response.body);
        if (self->passesEnvelope(reply, check)) {
            if (accepted) accepted(reply);
        } else if (failed) {
            failed({ReplyFailure::Kind::Refused, path, reply["error"].integerValue(), reply["msg"].stringValue()});
        }
    };
    auto lost = [weakSelf, path = request.path, failed](const platform::HTTPError& error) {
        auto self = weakSelf.lock();
        if (!self || !reportsFailure(error)) return;
        // The toast comes before the caller's handler, the same order as for a refused reply,
        // where the envelope check has already shown it.
        self->onRequestFailed(error);
        if (failed) failed({ReplyFailure::Kind::Network, path, 0, error.description});
    };
    auto operation = platform::HTTPOperation::make(std::move(http), std::move(replied), std::move(lost));
    // The list keeps only a weak pointer, so the local one must hold the operation until the
    // client has it.
    keepEngineOperation(operation);
    platform::HTTPClient::shared().enqueue(operation);
}

// Not a pure test: the first two cases may also log the reply, hide the overlay and show a toast.
bool BaseEngine::passesEnvelope(const JsonValue& reply, EnvelopeCheck check) const {
    switch (check) {
    case EnvelopeCheck::Required: return checkSuccess(reply);
    case EnvelopeCheck::ToastOnly: return checkSuccessPassingErrors(reply);
    case EnvelopeCheck::None: return true;
    }
    return false;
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
    // baseURL adds no closing slash of its own, so a path given without a leading one gets it
    // here.
    if (!decorated.starts_with('/')) request.url += '/';
    request.url += decorated;
    request.headers = customHeaderFields_;
    if (method == platform::HTTPMethod::POST || method == platform::HTTPMethod::PUT) request.setFormBody(params);
    // Needs both a GET and the engine's own switch; other methods bypass the response cache
    // whatever the switch says.
    request.usesResponseCache = method == platform::HTTPMethod::GET && usesResponseCache_;
    if (!IS_DEBUG()) {
        auto certificate = platform::NSBundle::mainBundle().pathForResource("certs/client", "p12");
        // Looked up for each request. When the file is absent, a warning is logged and the request
        // is returned without a certificate.
        if (certificate)
            request.clientCertificate = platform::ClientCertificate{*certificate, CLIENT_CERT_PASSWORD()};
        else
            platform::Log::warning("client certificate certs/client.p12 is missing from the bundle");
    }
    return request;
}

std::string BaseEngine::formatPath(const std::string& path, const platform::QueryItems& query) const {
    platform::QueryItems items = query;
    // Appended after the request's own items; sendRequest relies on this order to recognise a
    // repeated GET.
    items.emplace_back("versionType", VERSION_TYPE());
    items.emplace_back("versionCode", VERSION_CODE());
    items.emplace_back("platform", PLATFORM());
    UserInfo& session = UserInfo::sharedInstance();
    // The user id decides whether someone is signed in. A session with an id but no branch store
    // still sends branchStoreId, as an empty value.
    if (auto userId = session.userId()) {
        items.emplace_back("branchStoreId", session.branchStoreId().value_or(""));
        items.emplace_back("employeeUserId", *userId);
    }
    return platform::URLQuery::appendToURL(encodePath(path), items);
}

// Unlike showErrorMessage, this leaves the loading overlay alone.
void BaseEngine::onRequestFailed(const platform::HTTPError& error) const {
    platform::Log::error("request failed: " + error.description);
    showError();
}

bool BaseEngine::filterBuffer(const platform::HTTPResponse& response) const {
    if (!response.fromCache) return true;
    // Reachability is read when the reply arrives, not when the request was sent.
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
    // Called for its log and toast; the result is dropped on purpose.
    checkSuccess(reply);
    return true;
}

void BaseEngine::showError() const { showToast(kNetworkErrorText); }

void BaseEngine::showErrorMessage(std::int64_t code) const {
    // The overlay goes even when the code has no text. Code 4420 then shows a toast, while 4110 is
    // not in the table and shows none, which leaves the message to the screen.
    if (const auto& feedback = installedFeedback()) feedback->hideLoading();
    if (auto text = errorText(code)) showToast(*text);
}

std::optional<std::string_view> BaseEngine::errorText(std::int64_t code) {
    for (const ErrorEntry& entry : kErrorTable)
        if (entry.code == code) return entry.text;
    return std::nullopt;
}

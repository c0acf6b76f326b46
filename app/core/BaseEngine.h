#pragma once
// The base of every REST engine. It adds what all requests of the application
// have in common: the server base, the common query parameters, HTTPS with the
// application's client certificate, the cancellation of repeated GETs, the
// filter for cached replies, the envelope check with its error toasts, and
// the toast for a failed connection.
//
// An engine states a request as an EngineRequest (method, path, parameters,
// how the envelope is checked) and sends it with sendRequest, usually through
// DelegatingEngine::send, which also parses the reply and hands the result or
// the failure to the engine's delegate. Paths are plain paths
// ("/users/loginInfo"); parameters travel as items and are percent-encoded one
// by one, so a value holding "&", "=" or "+" stays one value. Engines are used
// on the main thread (checked); every handler runs there. A GET cancels the
// engines' unfinished requests of any method whose address holds its path
// and query (the same request, or one for a longer path that begins with it;
// the requests of the HTTP client's other users are not the engines'); a
// cancelled request calls neither handler. A reply whose status is neither
// 2xx nor 400 to 599 reaches nobody.

#include "app/core/EngineFeedback.h"
#include "app/core/ReplyFailure.h"
#include "app/core/RequestFailureDelegate.h"
#include "app/core/parsers/JsonValue.h"
#include "platform/net/HTTPOperation.h"
#include "platform/net/HTTPRequest.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

// How the envelope ("success", "error", "msg") of a reply decides what
// becomes of it.
enum class EnvelopeCheck {
    // A reply without "success" true hides the loading overlay, shows the
    // error table's toast for its code and reaches the caller as a failure.
    Required,
    // The same hiding and toast, but every reply reaches the caller, which
    // reads the envelope itself (the login, the verification code).
    ToastOnly,
    // Every reply reaches the caller as it came, without a toast (quick use).
    None,
};

// One request as an engine states it, e.g.
//   {.method = platform::HTTPMethod::POST, .path = "/users/loginInfo", .parameters = {{"userName", name}}}
struct EngineRequest {
    platform::HTTPMethod method = platform::HTTPMethod::GET;
    std::string path;
    // The query of a GET or DELETE, the form of a POST or PUT.
    platform::QueryItems parameters;
    EnvelopeCheck envelope = EnvelopeCheck::Required;
};

// The parser of an engine that hands the whole reply on.
inline const JsonValue& wholeReply(const JsonValue& reply) { return reply; }

class BaseEngine : public std::enable_shared_from_this<BaseEngine> {
public:
    using Accepted = std::function<void(const JsonValue& reply)>;
    using Failed = std::function<void(const ReplyFailure& failure)>;

    // The server base: HOST_TEST when IS_DEBUG, else HOST_RELEASE.
    static const std::string& HOST_NAME();
    // What the engines show; installed by the screen layer.
    static void setFeedback(std::shared_ptr<EngineFeedback> feedback);

    // The host name may carry a path prefix ("host/hollowmere/api"); a port
    // and a further path prefix may be given on their own.
    explicit BaseEngine(std::string hostName = HOST_NAME(), platform::HTTPHeaders customHeaderFields = {},
                        std::string apiPath = {}, std::optional<int> portNumber = {});
    virtual ~BaseEngine() = default;
    BaseEngine(const BaseEngine&) = delete;
    BaseEngine& operator=(const BaseEngine&) = delete;

    // The one way a request is sent. A reply that passes the cache filter and
    // the envelope check goes to `accepted`; a failed connection (or a status
    // from 400 to 599) or a refused reply goes to `failed` (when given) after
    // its toast. A cached reply dropped by the
    // filter goes nowhere (the network's reply follows). Neither handler runs
    // once the engine is gone, and the engine is alive while one runs.
    void sendRequest(const EngineRequest& request, Accepted accepted, Failed failed);
    // The same for one asker (held weakly): `onReply(asker, reply)` for an
    // accepted reply, a failure to the asker's requestFailed when the asker
    // is a RequestFailureDelegate, nothing once the asker is gone. Engines
    // whose callers ask at the same time use it so that each reply reaches
    // the object that asked for it.
    template <class Asker, class OnReply>
    void sendTo(const EngineRequest& request, std::weak_ptr<Asker> asker, OnReply onReply) {
        sendRequest(
            request,
            [asker, onReply = std::move(onReply)](const JsonValue& reply) {
                if (auto target = asker.lock()) onReply(*target, reply);
            },
            failureTo(asker));
    }

    // The failure handler that tells the object (held weakly) of a failed
    // request: none for an object that is no RequestFailureDelegate.
    template <class Target>
    static Failed failureTo(std::weak_ptr<Target> target) {
        if constexpr (std::is_base_of_v<RequestFailureDelegate, Target>) {
            return [target = std::move(target)](const ReplyFailure& failure) {
                if (auto listener = target.lock()) listener->requestFailed(failure);
            };
        } else {
            return nullptr;
        }
    }

    // The request, not yet sent: decorated URL, form body for POST and PUT,
    // the client certificate (plain and without one when IS_DEBUG).
    platform::HTTPRequest getOperation(const std::string& path, const platform::QueryItems& query,
                                       const platform::QueryItems& params, platform::HTTPMethod method) const;
    // The path (encoded once) and the query items followed by the common
    // parameters: versionType, versionCode, platform and, once signed in,
    // branchStoreId and employeeUserId.
    std::string formatPath(const std::string& path, const platform::QueryItems& query) const;

    // Whether a delivered reply may be used: a cached one only while the
    // network cannot be reached.
    bool filterBuffer(const platform::HTTPResponse& response) const;
    // "success" true: logs the reply (secrets masked) and answers true.
    // Otherwise showErrorMessage with its "error" and answers false.
    bool checkSuccess(const JsonValue& reply) const;
    // The same, but answers true in both cases.
    bool checkSuccessPassingErrors(const JsonValue& reply) const;
    // The toast "网络错误".
    void showError() const;
    // Hides the loading overlay, then the error table's toast for the code.
    void showErrorMessage(std::int64_t code) const;

    // The error table's text for an envelope code; none for other codes.
    static std::optional<std::string_view> errorText(std::int64_t code);
    static constexpr std::string_view kNetworkErrorText = "网络错误";

    // Whether GETs are answered from the response cache first (on for every
    // engine from construction).
    bool usesResponseCache() const { return usesResponseCache_; }
    void setUsesResponseCache(bool uses) { usesResponseCache_ = uses; }

private:
    bool passesEnvelope(const JsonValue& reply, EnvelopeCheck check) const;
    void onRequestFailed(const platform::HTTPError& error) const;
    std::string baseURL() const;

    std::string hostName_;
    platform::HTTPHeaders customHeaderFields_;
    std::string apiPath_;
    std::optional<int> portNumber_;
    bool usesResponseCache_ = true;
};

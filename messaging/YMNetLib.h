#pragma once
// The messaging side's REST client, over the application's one HTTP client
// and server base. One delegate at a time, held weakly: every request makes
// its caller the delegate, and a reply goes to the delegate of the moment
// (a screen checks which request a reply answers). Replies arrive on the
// main thread.

#include "app/core/BaseEngine.h"
#include "app/core/parsers/JsonValue.h"
#include "platform/net/HTTPResponse.h"
#include "platform/net/URLQuery.h"

#include <memory>
#include <optional>
#include <string>

class YMNetLibDelegate {
public:
    virtual ~YMNetLibDelegate() = default;
    // The reply, parsed once every "<null>" of its text was taken out.
    virtual void NetDoOverSuccess(const JsonValue& reply) = 0;
    virtual void NetDoOverFaild(const platform::HTTPError&) {}
};

class YMNetLib : public BaseEngine {
public:
    static const std::shared_ptr<YMNetLib>& getInstance();

    // action: a path, ending in "?" for a query; method "GET", "POST", "PUT"
    // or "DELETE"; content: the query text ("a=1&b=2"), each key and value
    // sent percent-encoded on its own, an item without "=" ("1001") as it
    // is, nothing added or left out; body: the form of a POST or PUT. The keys
    // versionType, platform and versionCode are added to the query of a GET
    // or DELETE with a content (one without goes to the action alone) and to
    // the body of a POST or PUT. Without network the alert "无网络连接" shows
    // and the request goes all the same.
    void connectWithAction(const std::string& action, const std::string& method,
                           const std::optional<std::string>& content, const platform::QueryItems& body,
                           const std::weak_ptr<YMNetLibDelegate>& delegate);

    std::shared_ptr<YMNetLibDelegate> delegate() const { return delegate_.lock(); }

    // The reply text as JSON once every "<null>" in it is replaced by an
    // empty text: a "<null>" value becomes "", as does one inside a text.
    static JsonValue parseReply(std::string_view text);

    YMNetLib();

private:
    std::weak_ptr<YMNetLibDelegate> delegate_;
};

// Reading the messaging replies' envelope.
class YMNetDataUtil {
public:
    // The reply's "success" (1 on success).
    static std::int64_t getSuccessState(const JsonValue& reply);
    // "error" 4230: there is no newer data.
    static bool isNoDataState(const JsonValue& reply);
    // "error" 4210: the version is the newest.
    static bool isLatestVersion(const JsonValue& reply);
};

// The REST client base over real HTTPS to the fixture server: decoration of
// requests, envelope checks and their toasts, network failures (reaching
// only a delegate that listens), the cache filter and the cancellation of
// repeated GETs.

#include "app/core/BaseEngine.h"
#include "app/core/BuildSettings.h"
#include "app/core/CaptchaEngine.h"
#include "app/core/DelegatingEngine.h"
#include "app/core/LoginBL.h"
#include "app/core/UserInfo.h"
#include "app/core/parsers/ResponseParser.h"
#include "platform/net/HTTPClient.h"
#include "tests/core/EngineRecorders.h"
#include "tests/core/EngineTestSupport.h"

#include <gmock/gmock.h>

#include <thread>

using coretest::apiPath;
using coretest::CaptchaRecorder;
using coretest::LoginRecorder;
using coretest::server;
using platform::QueryItems;
using testing::ElementsAre;
using testing::Pair;
using testsupport::CannedReply;

namespace {

const std::string kJson = "application/json";
// The status is that of HTTP and stands apart from the "success" and "error" of the body, which
// lets a test set one against the other.
CannedReply json(const std::string& body, int status = 200) {
    return CannedReply(status, body, {{"Content-Type", kJson}});
}

// Gives each test a fresh LoginBL and two recorders that note what the engines deliver.
// CaptchaEngine is a shared instance that outlives a test, so its delegate is set anew each time.
class BaseEngineTest : public coretest::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        bl = LoginBL::make();
        bl->setDelegate(recorder);
        CaptchaEngine::sharedInstance()->setDelegate(captchaRecorder);
    }

    std::shared_ptr<LoginRecorder> recorder = std::make_shared<LoginRecorder>();
    // The fixture holds the recorder for the engine's sake: once this pointer is reset, replies
    // meant for it are dropped, as a test below relies on.
    std::shared_ptr<CaptchaRecorder> captchaRecorder = std::make_shared<CaptchaRecorder>();
    std::shared_ptr<LoginBL> bl;
};

TEST_F(BaseEngineTest, GetBeforeSignInCarriesTheFixedParametersAndKeepsEachValueWhole) {
    server().route("GET", apiPath("/system/captchas"), json(R"({"success":true,"captcha":"4711"})"));
    // The value holds a plus, a space, an ampersand, an equals sign and a character outside ASCII.
    // Left unescaped, its "&type=9" would reach the server as a parameter of its own.
    CaptchaEngine::sharedInstance()->getCaptcha("+86 138&type=9 张", 2);
    ASSERT_TRUE(waitFor([&] { return captchaRecorder->calls.size() == 1; }));

    auto requests = server().requestsTo(apiPath("/system/captchas"));
    ASSERT_EQ(requests.size(), 1u);
    // The order counts: the request's own parameters come first, then the fixed ones. Nobody is
    // signed in, so neither branchStoreId nor employeeUserId follows.
    EXPECT_THAT(requests[0].query,
                ElementsAre(Pair("userName", "+86 138&type=9 张"), Pair("type", "2"), Pair("versionType", "enterprise"),
                            Pair("versionCode", "100"), Pair("platform", "ios")));
    EXPECT_TRUE(requests[0].clientCertificatePresented);
    EXPECT_EQ(captchaRecorder->calls[0].captcha, "4711");
    EXPECT_EQ(captchaRecorder->calls[0].type, 2);
}

TEST_F(BaseEngineTest, GetAfterSignInAddsTheBranchStoreThenTheStaffMember) {
    signIn("u-17", "");
    server().route("GET", apiPath("/friends/bigV"), json(R"({"success":true,"bigVList":["a","b"]})"));
    bl->listBigV();
    ASSERT_TRUE(waitFor([&] { return recorder->bigVLists.size() == 1; }));

    auto requests = server().requestsTo(apiPath("/friends/bigV"));
    ASSERT_EQ(requests.size(), 1u);
    // branchStoreId appears twice: the first is the request's own parameter, the second belongs to
    // the common ones added after sign-in. An empty value is sent too, not left out.
    EXPECT_THAT(requests[0].query,
                ElementsAre(Pair("branchStoreId", ""), Pair("versionType", "enterprise"), Pair("versionCode", "100"),
                            Pair("platform", "ios"), Pair("branchStoreId", ""), Pair("employeeUserId", "u-17")));
    EXPECT_THAT(recorder->bigVLists[0], ElementsAre("a", "b"));
}

TEST_F(BaseEngineTest, PostSendsItsParametersAsAFormAndTheCommonOnesInTheQuery) {
    // A refused reply is enough here, as the login's delegate is given the whole envelope whether
    // it succeeded or not. 4120 has no text in the error table.
    server().route("POST", apiPath("/users/loginInfo"), json(R"({"success":false,"error":4120})"));
    struct Case {
        std::optional<std::string> userId;
        QueryItems query;
    };
    const QueryItems fixed = {{"versionType", "enterprise"}, {"versionCode", "100"}, {"platform", "ios"}};
    QueryItems signedIn = fixed;
    // Both values hold a character that separates query parameters, so they arrive intact only if
    // they are escaped one by one.
    signedIn.insert(signedIn.end(), {{"branchStoreId", "b&9"}, {"employeeUserId", "u=1"}});
    // The signed-out case has to come first, because nothing in the loop signs out again.
    const std::vector<Case> cases = {{std::nullopt, fixed}, {"u=1", signedIn}};

    for (const Case& c : cases) {
        SCOPED_TRACE(c.userId.value_or("signed out"));
        // Requests and envelopes are cleared for each case, so that both can be counted from one
        // again.
        server().clearRequests();
        recorder->envelopes.clear();
        if (c.userId) signIn(*c.userId, "b&9");
        bl->getLoginInfo("13800000000", "ABC+=&");
        ASSERT_TRUE(waitFor([&] { return recorder->envelopes.size() == 1; }));
        auto requests = server().requestsTo(apiPath("/users/loginInfo"));
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0].query, c.query);
        // platform and versionType travel in the form as well as in the query, while versionCode
        // and the ids of the signed-in user are in the query alone.
        EXPECT_THAT(requests[0].form, ElementsAre(Pair("userName", "13800000000"), Pair("password", "ABC+=&"),
                                                  Pair("platform", "ios"), Pair("versionType", "enterprise")));
        EXPECT_TRUE(requests[0].clientCertificatePresented);
    }
}

TEST_F(BaseEngineTest, PathIsEncodedOnceAndQueryValuesOnTheirOwn) {
    auto engine = std::make_shared<BaseEngine>(BaseEngine::HOST_NAME());
    // The path is taken as unescaped text: its "%" becomes "%25", so a path that was already
    // encoded would be encoded twice. Its slashes stay. In the value "a&b=c+d" the three signs
    // become %26, %3D and %2B, which keeps them apart from the separators of the query.
    EXPECT_EQ(engine->formatPath("/tags/药 A%", {{"name", "a&b=c+d"}}),
              "/tags/%E8%8D%AF%20A%25?name=a%26b%3Dc%2Bd&versionType=enterprise&versionCode=100&platform=ios");
}

TEST_F(BaseEngineTest, FailedEnvelopeShowsTheTableTextAndStopsTheReply) {
    signIn("u-1", "b-1");
    struct Case {
        std::string body;
        std::optional<std::string> toast;
    };
    // The first two codes have a text in the table and show it, while 4110 has none and stays
    // silent. A body without "success" counts as failed, as does one that is not JSON. In none of
    // the cases does the delegate get a list.
    const std::vector<Case> cases = {
        {R"({"success":false,"error":404})", "资源不存在"},
        {R"({"success":false,"error":4420})", "设备已绑定"},
        {R"({"success":false,"error":4110})", std::nullopt},
        {R"({"bigVList":["x"]})", std::nullopt},
        {"not json", std::nullopt},
    };
    // Counts over the whole loop, not per case: settleAfterAnswers is given the total of answers
    // so far.
    std::size_t answers = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        server().route("GET", apiPath("/friends/bigV"), json(c.body));
        // Starts the case without the toasts of the one before, so that toasts() below holds this
        // case's alone.
        freshWindow();
        bl->listBigV();
        settleAfterAnswers(++answers);
        EXPECT_TRUE(recorder->bigVLists.empty());
        if (c.toast)
            EXPECT_THAT(toasts(), ElementsAre(*c.toast));
        else
            EXPECT_TRUE(toasts().empty());
    }
}

TEST_F(BaseEngineTest, ErrorTableCoversExactlyTheGeneralCodes) {
    // Codes without an entry give no text at all, not a general one: 405 lies between known codes
    // and still yields nullopt, and so does 0.
    const std::vector<std::pair<std::int64_t, std::optional<std::string_view>>> cases = {
        {203, "消息格式错误"},      {204, "没有内容"},       {400, "错误的请求"},      {401, "未授权"},
        {402, "签名不一致"},        {403, "禁止访问"},       {404, "资源不存在"},      {410, "资源已被删除"},
        {429, "请求次数过多"},      {500, "服务器内部错误"}, {4210, "已经是最新版本"}, {4220, "版本过期"},
        {4230, "已同步为最新数据"}, {4410, "设备不存在"},    {4420, "设备已绑定"},     {0, std::nullopt},
        {4110, std::nullopt},       {4120, std::nullopt},    {405, std::nullopt}};
    for (const auto& [code, text] : cases) EXPECT_EQ(BaseEngine::errorText(code), text) << code;
}

TEST_F(BaseEngineTest, NetworkFailureShowsNetworkErrorAndNoDelegateCall) {
    signIn("u-1", "b-1");
    // The body carries error 500 as well, whose table text differs from the toast expected below.
    // The HTTP status is therefore judged first, and the envelope of such a reply is not used for
    // the toast.
    server().route("GET", apiPath("/friends/bigV"), json(R"({"success":false,"error":500})", 500));
    bl->listBigV();
    ASSERT_TRUE(waitFor([&] { return toastShown("网络错误"); }));
    EXPECT_THAT(toasts(), ElementsAre("网络错误"));
    EXPECT_TRUE(recorder->bigVLists.empty());
}

// Neither a success nor a failure: a status outside 2xx and 400 to 599.
TEST_F(BaseEngineTest, AReplyOfAnotherStatusReachesNobody) {
    signIn("u-1", "b-1");
    server().route("GET", apiPath("/friends/bigV"), json(R"({"success":true,"bigVList":["x"]})", 302));
    bl->listBigV();
    // Nothing visible is expected, so there is no event to wait for. The test waits until the
    // answer has been dealt with and only then looks for what must be absent.
    settleAfterAnswers(1);
    EXPECT_TRUE(toasts().empty());
    EXPECT_TRUE(recorder->bigVLists.empty());
}

// An engine of the test whose delegate wants to know of failed requests, as
// the few delegates that need it do; the login's delegate does not.
struct ListeningDelegate : RequestFailureDelegate {
    void listed(const std::vector<std::string>& list) { lists.push_back(list); }
    void requestFailed(const ReplyFailure& failure) override { failures.push_back(failure); }

    std::vector<std::vector<std::string>> lists;
    std::vector<ReplyFailure> failures;
};

// Sends the same GET in the two ways an engine can: to the delegate set on it, or to an asker
// named for the one request. Both parse the list alike, so the cases below differ only in who is
// told of a failure.
class ListeningEngine : public DelegatingEngine<ListeningDelegate> {
public:
    using DelegatingEngine::DelegatingEngine;
    // The parser turns the reply into the argument of the delegate's method, so listed is handed a
    // finished list and never sees the JSON.
    void listBigV() { send({.path = "/friends/bigV"}, ResponseParser::parseBigVList, &ListeningDelegate::listed); }
    // The same request for one asker.
    void listBigVFor(std::weak_ptr<ListeningDelegate> asker) {
        // The asker is passed as a weak pointer, so the request does not keep it alive. The
        // handler works on the target it is given and captures nothing.
        sendTo({.path = "/friends/bigV"}, std::move(asker), [](ListeningDelegate& target, const JsonValue& reply) {
            target.listed(ResponseParser::parseBigVList(reply));
        });
    }
};

TEST_F(BaseEngineTest, FailuresReachOnlyADelegateThatListensAfterTheirToast) {
    signIn("u-1", "b-1");
    using Kind = ReplyFailure::Kind;
    auto engine = std::make_shared<ListeningEngine>(BaseEngine::HOST_NAME());
    auto listener = std::make_shared<ListeningDelegate>();
    engine->setDelegate(listener);
    // Says who sends the case's request: the engine for its delegate, the engine for a single
    // asker, or the login through LoginBL.
    enum class Asks { Delegate, Asker, Login };
    struct Case {
        std::string name;
        Asks asks;
        CannedReply reply;
        std::optional<ReplyFailure> failure;
        std::string toast;
        bool loginReplied = false;
    };
    // A refused request reports the code and message of its envelope. A lost one reports code 0
    // whatever the HTTP status was, even when its body was a valid envelope. The path is the one
    // the engine was given, without host or query.
    const std::vector<Case> cases = {
        {"refused", Asks::Delegate, json(R"({"success":false,"error":404,"msg":"无此门店"})"),
         ReplyFailure{Kind::Refused, "/friends/bigV", 404, "无此门店"}, "资源不存在"},
        {"lost", Asks::Delegate, json(R"({"success":true})", 500), ReplyFailure{Kind::Network, "/friends/bigV", 0, ""},
         "网络错误"},
        {"lost, for its asker", Asks::Asker, CannedReply(503, "down"),
         ReplyFailure{Kind::Network, "/friends/bigV", 0, ""}, "网络错误"},
        // The login's delegate does not listen: the toast alone.
        {"lost login", Asks::Login, CannedReply(503, "down"), std::nullopt, "网络错误"},
        // It reads the envelope itself: a refused reply reaches it as a reply.
        {"refused login", Asks::Login, json(R"({"success":false,"error":500})"), std::nullopt, "服务器内部错误", true},
    };
    std::size_t answers = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        listener->failures.clear();
        recorder->envelopes.clear();
        freshWindow();
        const bool login = c.asks == Asks::Login;
        server().route(login ? "POST" : "GET", apiPath(login ? "/users/loginInfo" : "/friends/bigV"), c.reply);
        if (c.asks == Asks::Delegate)
            engine->listBigV();
        else if (c.asks == Asks::Asker)
            engine->listBigVFor(listener);
        else
            bl->getLoginInfo("13800000000", "PW");
        settleAfterAnswers(++answers);
        // The toast appears in each case, also when a delegate is told of the failure: listening
        // adds to the toast and does not replace it.
        EXPECT_THAT(toasts(), ElementsAre(c.toast));
        EXPECT_TRUE(listener->lists.empty());
        if (c.failure) {
            ASSERT_EQ(listener->failures.size(), 1u);
            EXPECT_EQ(listener->failures[0].kind, c.failure->kind);
            EXPECT_EQ(listener->failures[0].path, c.failure->path);
            EXPECT_EQ(listener->failures[0].code, c.failure->code);
            // The message is compared for refused requests only, where it comes from the envelope.
            // For a lost connection its wording is left open.
            if (c.failure->kind == Kind::Refused) {
                EXPECT_EQ(listener->failures[0].message, c.failure->message);
            }
        } else {
            EXPECT_TRUE(listener->failures.empty());
            // The login's delegate gets the envelope of a refusal that came with status 200, but
            // nothing when the status itself was a failure.
            EXPECT_EQ(recorder->envelopes.size(), c.loginReplied ? 1u : 0u);
        }
    }
}

TEST_F(BaseEngineTest, AnEngineCalledOffTheMainThreadStopsTheProgram) {
    // This style runs the statement in a newly started copy of the test program. The default only
    // forks, which is unreliable in a process that has other threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Should the call return, the worker is joined, the statement ends normally and the test
    // fails. The text must also match, so a crash for another reason does not pass.
    EXPECT_DEATH(
        {
            std::thread worker([] { CaptchaEngine::sharedInstance()->getCaptcha("13800000000", 1); });
            worker.join();
        },
        "sendRequest called off the main thread");
}

// A user-writable settings file that asks for the debug mode and names a
// test host where nothing listens, read before the first request.
class DebugSettingTest : public coretest::EngineTest {
protected:
    // The two hosts tell the outcomes apart: obeying IS_DEBUG would lead to port 1 and a network
    // error, while the release host is the fixture server, whose port is known only at run time.
    std::string settings() const override {
        return R"({"IS_DEBUG": true, "HOST_TEST": "127.0.0.1:1", "HOST_RELEASE": "127.0.0.1:)" +
               std::to_string(server().port()) + R"("})";
    }
};

TEST_F(DebugSettingTest, NeverSwitchesTheApplicationToPlainHTTP) {
    // The build alone decides: the requests still go over HTTPS, with the
    // client certificate, to the release host.
    EXPECT_FALSE(IS_DEBUG());
    auto recorder = std::make_shared<CaptchaRecorder>();
    CaptchaEngine::sharedInstance()->setDelegate(recorder);
    server().route("GET", apiPath("/system/captchas"), json(R"({"success":true,"captcha":"2468"})"));
    CaptchaEngine::sharedInstance()->getCaptcha("13800000000", 1);
    // Waits for either outcome, so a request sent to the wrong host fails at the next line instead
    // of using up the whole waiting time.
    ASSERT_TRUE(waitFor([&] { return !recorder->calls.empty() || toastShown("网络错误"); }));
    ASSERT_EQ(recorder->calls.size(), 1u);
    EXPECT_EQ(recorder->calls[0].captcha, "2468");
    auto requests = server().requestsTo(apiPath("/system/captchas"));
    ASSERT_EQ(requests.size(), 1u);
    // A client certificate is presented only in a TLS handshake, so this also shows that the
    // request did not go out as plain HTTP.
    EXPECT_TRUE(requests[0].clientCertificatePresented);
}

TEST_F(BaseEngineTest, CachedReplyPassesTheFilterOnlyWhileUnreachable) {
    // These ids become part of the query, so the address differs from the one the tests signed in
    // as "u-1" ask for.
    signIn("u-cache", "b-cache");
    server().route("GET", apiPath("/friends/bigV"), json(R"({"success":true,"bigVList":["fresh"]})"));
    bl->listBigV();  // fills the cache
    ASSERT_TRUE(waitFor([&] { return recorder->bigVLists.size() == 1; }));

    // Holding the live answer back leaves a gap in which only a cached reply could arrive. The
    // list count staying at one shows that it was dropped.
    server().route("GET", apiPath("/friends/bigV"),
                   json(R"({"success":true,"bigVList":["second"]})").heldUntilReleased());
    bl->listBigV();  // online: the cached reply is dropped
    ASSERT_TRUE(waitFor([&] { return server().heldCount() == 1; }));
    settleAfterAnswers(1);
    EXPECT_EQ(recorder->bigVLists.size(), 1u);
    server().releaseHeld();
    ASSERT_TRUE(waitFor([&] { return recorder->bigVLists.size() == 2; }));
    EXPECT_THAT(recorder->bigVLists[1], ElementsAre("second"));

    // Changes only what the client believes about the network; the server still answers. One call
    // therefore delivers twice: first the cached "second", which has replaced "fresh" in the
    // cache, then the live reply once it is released.
    platform::HTTPClient::shared().reachability().setReachable(false);
    bl->listBigV();  // offline: the cached reply stands in
    ASSERT_TRUE(waitFor([&] { return recorder->bigVLists.size() == 3; }));
    EXPECT_THAT(recorder->bigVLists[2], ElementsAre("second"));
    ASSERT_TRUE(waitFor([&] { return server().heldCount() == 1; }));
    server().releaseHeld();
    ASSERT_TRUE(waitFor([&] { return recorder->bigVLists.size() == 4; }));
}

TEST_F(BaseEngineTest, AGetCancelsTheEnginesRequestsOfAnyMethodItsPathAndQueryStandIn) {
    auto engine = std::make_shared<BaseEngine>(BaseEngine::HOST_NAME());
    // Without the cache each delivery below stems from a live answer, so the names in delivered
    // can be counted against the requests.
    engine->setUsesResponseCache(false);
    server().route("DELETE", apiPath("/members/tags"), json(R"({"success":true})").heldUntilReleased());
    server().route("GET", apiPath("/members/tags"), json(R"({"success":true})").heldUntilReleased());
    std::vector<std::string> delivered;
    // Sends one request and notes its name on delivery. The name is captured by value because the
    // handler runs long after this call has returned.
    const auto send = [&](platform::HTTPMethod method, const std::string& tag, const std::string& name) {
        engine->sendRequest({.method = method, .path = "/members/tags", .parameters = {{"tagId", tag}}},
                            [&delivered, name](const JsonValue&) { delivered.push_back(name); }, {});
    };
    // A pending DELETE of tag 8 and of tag 7.
    send(platform::HTTPMethod::DELETE, "8", "delete tag 8");
    send(platform::HTTPMethod::DELETE, "7", "delete tag 7");
    // Waits until the requests have reached the server, so that they are truly pending when the
    // next GET looks for something to cancel. Their order of arrival does not matter.
    ASSERT_TRUE(waitFor([&] { return server().heldCount() == 2; }));
    // Each GET cancels the DELETE of its own tag.
    send(platform::HTTPMethod::GET, "7", "get tag 7, first");
    send(platform::HTTPMethod::GET, "8", "get tag 8");
    send(platform::HTTPMethod::GET, "70", "get tag 70");
    // The count goes from 2 to 5 although two DELETEs have just been cancelled: the server goes on
    // holding a request whose client no longer wants it.
    ASSERT_TRUE(waitFor([&] { return server().heldCount() == 5; }));
    // Its address holds "tagId=7" of the first and of tag 70, not tag 8's.
    send(platform::HTTPMethod::GET, "7", "get tag 7, again");
    ASSERT_TRUE(waitFor([&] { return server().heldCount() == 6; }));
    // A longer one leaves the shorter one alone.
    send(platform::HTTPMethod::GET, "71", "get tag 71");
    // "tagId=71" does not occur in the address of the pending tag 7 request, so that one survives.
    // The match runs one way: the new request's path and own parameters are looked for in the
    // pending address.
    ASSERT_TRUE(waitFor([&] { return server().heldCount() == 7; }));

    server().releaseHeld();
    // Three of the seven remain. The two DELETEs, the first GET of tag 7 and the GET of tag 70
    // were cancelled and must stay silent.
    ASSERT_TRUE(waitFor([&] { return delivered.size() == 3; }));
    // Waits for the answers to all seven, so that a delivery from a cancelled request would have
    // had time to show up.
    settleAfterAnswers(7);
    EXPECT_THAT(delivered, testing::UnorderedElementsAre("get tag 8", "get tag 7, again", "get tag 71"));
    EXPECT_EQ(server().requestsTo(apiPath("/members/tags")).size(), 7u);

    // Another user of the HTTP client (the messaging side's own client) asks
    // for the same address: an engine's GET leaves its request alone.
    delivered.clear();
    // Built by the engine's own getOperation, so that the address is the same, but queued directly
    // on the shared client. Cancelling is limited to the requests an engine sent itself, however
    // well the address matches.
    platform::HTTPClient::shared().enqueue(platform::HTTPOperation::make(
        engine->getOperation("/members/tags", {{"tagId", "7"}}, {}, platform::HTTPMethod::GET),
        [&delivered](const platform::HTTPResponse&) { delivered.push_back("other client's tag 7"); }));
    // Releasing emptied the server's hold, so the count starts from zero again.
    ASSERT_TRUE(waitFor([&] { return server().heldCount() == 1; }));
    send(platform::HTTPMethod::GET, "7", "get tag 7");
    ASSERT_TRUE(waitFor([&] { return server().heldCount() == 2; }));
    server().releaseHeld();
    ASSERT_TRUE(waitFor([&] { return delivered.size() == 2; }));
    EXPECT_THAT(delivered, testing::UnorderedElementsAre("other client's tag 7", "get tag 7"));
}

TEST_F(BaseEngineTest, ReplyForADelegateThatIsGoneIsDropped) {
    server().route("GET", apiPath("/system/captchas"), json(R"({"success":true,"captcha":"1"})"));
    CaptchaEngine::sharedInstance()->getCaptcha("13800000000", 1);
    // Drops the recorder while its request is still under way. The reply itself is a success, so
    // what is tested is the missing receiver: no call and no toast.
    captchaRecorder.reset();
    settleAfterAnswers(1);
    EXPECT_TRUE(toasts().empty());
}

TEST_F(BaseEngineTest, ConsoleLogOfARepliesMasksItsSecrets) {
    server().route("GET", apiPath("/system/captchas"),
                   json(R"({"success":true,"captcha":"8642","password":"pw-1","voipPwd":"vp-2","uptoken":"ut-3"})"));
    CaptchaEngine::sharedInstance()->getCaptcha("13800000000", 1);
    ASSERT_TRUE(waitFor([&] { return captchaRecorder->calls.size() == 1; }));
    std::string all;
    for (const auto& line : logLines) all += line + "\n";
    // Shows that the reply was logged at all; without a logged reply the checks for the secrets
    // below would pass for nothing.
    EXPECT_THAT(all, testing::HasSubstr("reply: "));
    for (const char* secret : {"8642", "pw-1", "vp-2", "ut-3"})
        EXPECT_THAT(all, testing::Not(testing::HasSubstr(secret)));
}

}  // namespace

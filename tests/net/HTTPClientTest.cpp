// The HTTP client against the HTTPS fixture server: certificates both ways,
// encoding, the response cache, cancellation and failures.

#include "platform/foundation/MainLoop.h"
#include "platform/net/HTTPClient.h"
#include "tests/support/HTTPSFixtureServer.h"
#include "tests/support/MainLoopWait.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <thread>

using platform::HTTPClient;
using platform::HTTPError;
using platform::HTTPMethod;
using platform::HTTPOperation;
using platform::HTTPRequest;
using platform::HTTPResponse;
using platform::MainLoop;
using platform::QueryItems;
using platform::Reachability;
using platform::URLQuery;
using testsupport::CannedReply;
using testsupport::HTTPSFixtureServer;
using testsupport::runMainLoopUntil;

namespace {

// What reached the handlers of one operation.
struct Outcome {
    std::vector<HTTPResponse> responses;
    std::vector<HTTPError> errors;
    int offMainThread = 0;
    std::size_t deliveries() const { return responses.size() + errors.size(); }
};

// A port on 127.0.0.1 where nothing listens.
int closedPort() {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(fd);
    return ntohs(address.sin_port);
}

class HTTPClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        loop.setVirtualClock(false);
        loop.reset();
        client.setCertificateAuthorityFile(HTTPSFixtureServer::authorityFile());
    }
    void TearDown() override { loop.reset(); }

    HTTPRequest request(HTTPMethod method, const std::string& pathAndQuery) {
        HTTPRequest r;
        r.method = method;
        r.url = server.url(pathAndQuery);
        r.clientCertificate = HTTPSFixtureServer::clientCertificate();
        r.timeout = 10;
        return r;
    }

    std::shared_ptr<HTTPOperation> send(HTTPRequest r, Outcome& outcome, HTTPClient* through = nullptr) {
        const auto mainThread = std::this_thread::get_id();
        auto operation = HTTPOperation::make(
            std::move(r),
            [&outcome, mainThread](const HTTPResponse& response) {
                if (std::this_thread::get_id() != mainThread) ++outcome.offMainThread;
                outcome.responses.push_back(response);
            },
            [&outcome, mainThread](const HTTPError& error) {
                if (std::this_thread::get_id() != mainThread) ++outcome.offMainThread;
                outcome.errors.push_back(error);
            });
        return (through ? *through : client).enqueue(operation);
    }

    // Waits for the final delivery, then for the client to hold nothing more,
    // so that a second delivery would have been posted by then.
    void finish(Outcome& outcome, HTTPClient* through = nullptr) {
        HTTPClient& c = through ? *through : client;
        ASSERT_TRUE(runMainLoopUntil([&] { return !outcome.errors.empty() || !outcome.responses.empty(); }));
        ASSERT_TRUE(runMainLoopUntil([&] { return c.operationCount() == 0; }));
        loop.runUntilIdle();
    }

    MainLoop& loop = MainLoop::shared();
    std::shared_ptr<Reachability> reachability = std::make_shared<Reachability>();
    HTTPSFixtureServer server;  // outlives the client
    HTTPClient client{reachability};
};

TEST_F(HTTPClientTest, PresentsTheClientCertificateAndDeliversOnTheMainLoop) {
    server.route("GET", "/hello",
                 CannedReply(200, "你好", {{"Content-Type", "text/plain; charset=utf-8"}, {"X-Reply", "yes"}}));
    HTTPRequest r = request(HTTPMethod::GET, "/hello");
    r.headers.emplace_back("X-Client", "veltrona");
    Outcome outcome;
    send(r, outcome);

    // The reply waits on the main loop until the loop runs it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (loop.pendingCount() == 0 && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
    ASSERT_GT(loop.pendingCount(), 0u);
    EXPECT_EQ(outcome.deliveries(), 0u);

    finish(outcome);
    ASSERT_EQ(outcome.responses.size(), 1u);
    EXPECT_TRUE(outcome.errors.empty());
    EXPECT_EQ(outcome.offMainThread, 0);
    const HTTPResponse& response = outcome.responses[0];
    EXPECT_EQ(response.statusCode, 200);
    EXPECT_EQ(response.body, "你好");
    EXPECT_FALSE(response.fromCache);
    bool sawReplyHeader = false;
    for (const auto& [name, value] : response.headers) sawReplyHeader |= (name == "X-Reply" && value == "yes");
    EXPECT_TRUE(sawReplyHeader);

    auto seen = server.requestsTo("/hello");
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_TRUE(seen[0].clientCertificatePresented);
    EXPECT_EQ(seen[0].clientCertificateSubject, "Veltrona Client");
    EXPECT_EQ(seen[0].header("X-Client"), "veltrona");
    EXPECT_TRUE(reachability->isReachable());
}

TEST_F(HTTPClientTest, SequentialRequestsShareOneConnection) {
    server.route("GET", "/ping", CannedReply(200, "pong"));
    for (int i = 0; i < 10; ++i) {
        Outcome outcome;
        send(request(HTTPMethod::GET, "/ping"), outcome);
        finish(outcome);
        ASSERT_EQ(outcome.responses.size(), 1u);
    }
    auto pings = server.requestsTo("/ping");
    ASSERT_EQ(pings.size(), 10u);
    for (const auto& ping : pings) EXPECT_EQ(ping.remotePort, pings[0].remotePort);
}

TEST_F(HTTPClientTest, RefusesConnectionsThatDoNotVerify) {
    struct Case {
        const char* name;
        std::filesystem::path authority;  // empty: the system's store
        std::optional<platform::ClientCertificate> certificate;
        bool refusedByClient;  // the client refuses the server, before any request
    };
    const Case cases[] = {
        {"server certificate of an unrelated authority", HTTPSFixtureServer::otherAuthorityFile(),
         HTTPSFixtureServer::clientCertificate(), true},
        {"local authority not in the system store", {}, HTTPSFixtureServer::clientCertificate(), true},
        {"no client certificate", HTTPSFixtureServer::authorityFile(), std::nullopt, false},
        {"client certificate of an unrelated authority", HTTPSFixtureServer::authorityFile(),
         HTTPSFixtureServer::otherClientCertificate(), false},
    };
    server.route("GET", "/secret", CannedReply(200, "secret"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HTTPClient refusing(reachability);
        refusing.setCertificateAuthorityFile(c.authority);
        HTTPRequest r = request(HTTPMethod::GET, "/secret");
        r.clientCertificate = c.certificate;
        Outcome outcome;
        send(r, outcome, &refusing);
        finish(outcome, &refusing);
        EXPECT_TRUE(outcome.responses.empty());
        ASSERT_EQ(outcome.errors.size(), 1u);
        if (c.refusedByClient) {
            EXPECT_EQ(outcome.errors[0].kind, HTTPError::Kind::Certificate);
        }
        EXPECT_TRUE(server.requestsTo("/secret").empty());
    }
}

TEST_F(HTTPClientTest, QueryAndFormValuesArriveExactlyAsGiven) {
    const QueryItems items{
        {"phone", "+86 138 0013 8000"}, {"name", "a&b=c"}, {"姓名", "王小明"}, {"note", "50% off; #1?"}, {"empty", ""}};
    server.route("GET", "/search", CannedReply(200, "found"));
    for (HTTPMethod method : {HTTPMethod::POST, HTTPMethod::PUT}) {
        server.route(std::string(platform::methodName(method)), "/form", CannedReply(200, "stored"));
    }

    Outcome get;
    send(request(HTTPMethod::GET, URLQuery::appendToURL("/search", items)), get);
    finish(get);
    ASSERT_EQ(get.responses.size(), 1u);
    auto searches = server.requestsTo("/search");
    ASSERT_EQ(searches.size(), 1u);
    EXPECT_EQ(searches[0].query, items);

    for (HTTPMethod method : {HTTPMethod::POST, HTTPMethod::PUT}) {
        SCOPED_TRACE(std::string(platform::methodName(method)));
        server.clearRequests();
        HTTPRequest r = request(method, "/form");
        r.setFormBody(items);
        Outcome outcome;
        send(r, outcome);
        finish(outcome);
        ASSERT_EQ(outcome.responses.size(), 1u);
        auto forms = server.requestsTo("/form");
        ASSERT_EQ(forms.size(), 1u);
        EXPECT_EQ(forms[0].method, platform::methodName(method));
        EXPECT_EQ(forms[0].form, items);
        EXPECT_TRUE(forms[0].query.empty());
        EXPECT_EQ(forms[0].header("Content-Type"), "application/x-www-form-urlencoded; charset=utf-8");
    }
}

TEST_F(HTTPClientTest, DeleteReachesTheServer) {
    server.route("DELETE", "/items/7", CannedReply(204, ""));
    Outcome outcome;
    send(request(HTTPMethod::DELETE, "/items/7"), outcome);
    finish(outcome);
    ASSERT_EQ(outcome.responses.size(), 1u);
    EXPECT_EQ(outcome.responses[0].statusCode, 204);
    EXPECT_EQ(server.requestsTo("/items/7").at(0).method, "DELETE");
}

TEST_F(HTTPClientTest, CachedGetCompletesFirstFromTheCacheThenFromTheNetwork) {
    server.route("GET", "/list", CannedReply(200, "first"));
    HTTPRequest r = request(HTTPMethod::GET, "/list?page=1");
    r.usesResponseCache = true;

    Outcome cold;
    send(r, cold);
    finish(cold);
    ASSERT_EQ(cold.responses.size(), 1u);
    EXPECT_FALSE(cold.responses[0].fromCache);

    server.route("GET", "/list", CannedReply(200, "second"));
    Outcome warm;
    send(r, warm);
    ASSERT_TRUE(runMainLoopUntil([&] { return warm.responses.size() == 2; }));
    EXPECT_TRUE(warm.responses[0].fromCache);
    EXPECT_EQ(warm.responses[0].body, "first");
    EXPECT_FALSE(warm.responses[1].fromCache);
    EXPECT_EQ(warm.responses[1].body, "second");

    // Without the cache flag, or for another URL, only the network answers.
    for (auto [uses, url] :
         {std::pair{false, std::string("/list?page=1")}, std::pair{true, std::string("/list?page=2")}}) {
        HTTPRequest other = request(HTTPMethod::GET, url);
        other.usesResponseCache = uses;
        Outcome outcome;
        send(other, outcome);
        finish(outcome);
        ASSERT_EQ(outcome.responses.size(), 1u) << url;
        EXPECT_FALSE(outcome.responses[0].fromCache);
    }
}

TEST_F(HTTPClientTest, WritesAndFailedRepliesAreNeverCached) {
    server.route("POST", "/save", CannedReply(200, "saved"));
    server.route("GET", "/broken", CannedReply(500, "down"));
    for (int round = 0; round < 2; ++round) {
        HTTPRequest post = request(HTTPMethod::POST, "/save");
        post.usesResponseCache = true;
        post.setFormBody({{"k", "v"}});
        Outcome posted;
        send(post, posted);
        finish(posted);
        ASSERT_EQ(posted.responses.size(), 1u);
        EXPECT_FALSE(posted.responses[0].fromCache);

        HTTPRequest get = request(HTTPMethod::GET, "/broken");
        get.usesResponseCache = true;
        Outcome failed;
        send(get, failed);
        finish(failed);
        EXPECT_TRUE(failed.responses.empty());
        EXPECT_EQ(failed.errors.size(), 1u);
    }
    EXPECT_EQ(client.responseCache().sizeInBytes(), 0u);
}

TEST_F(HTTPClientTest, CancelledOperationsCallNoHandler) {
    HTTPClient oneAtATime(reachability, 1);
    oneAtATime.setCertificateAuthorityFile(HTTPSFixtureServer::authorityFile());
    server.route("GET", "/slow", CannedReply(200, "slow").heldUntilReleased());
    server.route("GET", "/other", CannedReply(200, "other"));

    Outcome running, queued, kept;
    send(request(HTTPMethod::GET, "/slow?page=1"), running, &oneAtATime);
    send(request(HTTPMethod::GET, "/slow?page=2"), queued, &oneAtATime);
    auto keptOperation = send(request(HTTPMethod::GET, "/other"), kept, &oneAtATime);
    ASSERT_TRUE(runMainLoopUntil([&] { return server.heldCount() == 1; }));

    std::size_t cancelled = oneAtATime.cancelOperations(
        [](const HTTPOperation& operation) { return operation.request().url.find("/slow") != std::string::npos; });
    EXPECT_EQ(cancelled, 2u);
    server.releaseHeld();

    finish(kept, &oneAtATime);
    EXPECT_EQ(kept.responses.size(), 1u);
    EXPECT_TRUE(keptOperation->isFinished());
    EXPECT_EQ(running.deliveries(), 0u);
    EXPECT_EQ(queued.deliveries(), 0u);
    EXPECT_EQ(server.requestsTo("/slow").size(), 1u) << "the queued one never left";
}

TEST_F(HTTPClientTest, AReplyAlreadyOnTheMainLoopIsNotDeliveredAfterCancel) {
    server.route("GET", "/fast", CannedReply(200, "fast"));
    Outcome outcome;
    auto operation = send(request(HTTPMethod::GET, "/fast"), outcome);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (loop.pendingCount() == 0 && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
    ASSERT_GT(loop.pendingCount(), 0u);

    operation->cancel();
    loop.runUntilIdle();
    EXPECT_EQ(outcome.deliveries(), 0u);
    EXPECT_TRUE(operation->isCancelled());
    EXPECT_FALSE(operation->isFinished());
    EXPECT_EQ(client.operationCount(), 0u);
}

TEST_F(HTTPClientTest, DestroyingTheClientCallsNoHandler) {
    server.route("GET", "/slow", CannedReply(200, "slow").heldUntilReleased());
    Outcome outcome;
    {
        HTTPClient shortLived(reachability);
        shortLived.setCertificateAuthorityFile(HTTPSFixtureServer::authorityFile());
        send(request(HTTPMethod::GET, "/slow"), outcome, &shortLived);
        ASSERT_TRUE(runMainLoopUntil([&] { return server.heldCount() == 1; }));
    }
    server.releaseHeld();
    loop.runUntilIdle();
    EXPECT_EQ(outcome.deliveries(), 0u);
}

TEST_F(HTTPClientTest, EveryFailureReachesTheFailureHandlerOnce) {
    enum class Target { Fixture, ClosedPort, Malformed, OtherScheme };
    struct Case {
        const char* name;
        CannedReply reply;
        Target target;
        double timeout;
        HTTPError::Kind kind;
        long status;
        bool reachableBefore;
        bool reachableAfter;
    };
    using K = HTTPError::Kind;
    const Case cases[] = {
        {"server error", CannedReply(500, "boom"), Target::Fixture, 10, K::HTTPStatus, 500, false, true},
        {"not found", CannedReply(404, "none"), Target::Fixture, 10, K::HTTPStatus, 404, false, true},
        {"redirect", CannedReply(302, "", {{"Location", "/elsewhere"}}), Target::Fixture, 10, K::HTTPStatus, 302, false,
         true},
        {"not modified", CannedReply(304, ""), Target::Fixture, 10, K::HTTPStatus, 304, false, true},
        {"refused connection", CannedReply(), Target::ClosedPort, 10, K::Connection, 0, true, false},
        {"time-out", CannedReply(200, "late").delayedBy(5), Target::Fixture, 0.3, K::TimedOut, 0, true, false},
        {"malformed URL", CannedReply(), Target::Malformed, 10, K::InvalidURL, 0, true, true},
        {"scheme other than http", CannedReply(), Target::OtherScheme, 10, K::InvalidURL, 0, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server.route("GET", "/case", c.reply);
        HTTPRequest r = request(HTTPMethod::GET, "/case");
        if (c.target == Target::ClosedPort) r.url = "https://127.0.0.1:" + std::to_string(closedPort()) + "/case";
        if (c.target == Target::Malformed) r.url = "https://127.0.0.1:99999999/case";
        if (c.target == Target::OtherScheme) r.url = "file:///etc/passwd";
        r.timeout = c.timeout;
        reachability->setReachable(c.reachableBefore);
        Outcome outcome;
        send(r, outcome);
        finish(outcome);
        EXPECT_TRUE(outcome.responses.empty());
        ASSERT_EQ(outcome.errors.size(), 1u);
        EXPECT_EQ(outcome.errors[0].kind, c.kind);
        EXPECT_EQ(outcome.errors[0].statusCode, c.status);
        if (c.kind == K::HTTPStatus) {
            EXPECT_EQ(outcome.errors[0].body, c.reply.body);
        }
        EXPECT_EQ(outcome.offMainThread, 0);
        EXPECT_EQ(reachability->isReachable(), c.reachableAfter);
    }
}

}  // namespace

// What the sandbox does against clients that misbehave at the connection
// level: bodies over the limit are refused from their announced length,
// idle connections do not hold up other clients, and are dropped after the
// read time-out; a client trickling its head loses its worker (or, on the
// plain web pages' port, its connection) at the head deadline.

#include "app/core/parsers/ResponseParser.h"
#include "platform/foundation/MainLoop.h"
#include "tests/support/HTTPSFixtureServer.h"
#include "tests/support/imclient/WireClient.h"
#include "tests/tools/DescriptorLimit.h"
#include "tests/tools/RawConnection.h"
#include "tests/tools/SandboxClient.h"
#include "tools/https/ConnectionWorkers.h"
#include "tools/sandbox/SandboxServer.h"
#include "tools/sandbox/files/FileServer.h"
#include "tools/sandbox/files/ProbeServer.h"
#include "tools/sandbox/im/ImService.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using platform::HTTPMethod;
using sandbox::SandboxServer;
using sandboxtest::RawConnection;

namespace {

const std::string kCommonQuery = "?versionType=enterprise&versionCode=210&platform=ios";

// Sends a head a byte at a time to every connection, one round every 100 ms
// (well within the read time-outs), on a thread of its own, until the server
// has closed every connection or the head is all sent.
class HeadTrickle {
public:
    HeadTrickle(const std::vector<std::unique_ptr<RawConnection>>& connections, std::string head)
        : thread_([this, &connections, head = std::move(head)] { run(connections, head); }) {}
    ~HeadTrickle() { cutWhileTrickling(); }

    // Waits for the end: whether the server closed every connection while its head was still trickling.
    bool cutWhileTrickling() {
        if (thread_.joinable()) thread_.join();
        return cut_;
    }

private:
    void run(const std::vector<std::unique_ptr<RawConnection>>& connections, const std::string& head) {
        const double share = 0.1 / static_cast<double>(connections.size());
        for (std::size_t at = 0; at < head.size(); ++at) {
            for (const auto& connection : connections) connection->send(head.substr(at, 1));
            // The round's pause is the wait for the connections to be closed.
            bool all = true;
            for (const auto& connection : connections) all = connection->closedByPeer(share) && all;
            if (all) {
                cut_ = true;
                return;
            }
        }
    }

    bool cut_ = false;
    std::thread thread_;
};

class SandboxLimitsTest : public ::testing::Test {
protected:
    void SetUp() override {
        loop.setVirtualClock(false);
        loop.reset();
    }
    void TearDown() override {
        server.reset();
        loop.reset();
    }

    void start() {
        SandboxServer::Options options = sandboxtest::sandboxOptions(directory.path());
        options.limits = limits;
        server = std::make_unique<SandboxServer>(options);
    }

    // A well-behaved client: the application's sign-in of the "try it" account.
    bool demonstrationSignInSucceeds() {
        sandboxtest::SandboxClient client(server->baseURL());
        auto reply = client.send(HTTPMethod::POST, "/users/loginInfo",
                                 {{"userName", "13800138000"},
                                  {"password", sandboxtest::passwordDigest("27935184")},
                                  {"platform", "ios"},
                                  {"versionType", "enterprise"}});
        return ResponseParser::parsePublicResponseParams(reply.json)->success.value_or(false);
    }

    std::unique_ptr<RawConnection> signedConnection() {
        auto connection = std::make_unique<RawConnection>(server->port());
        if (!connection->startTLS(testsupport::HTTPSFixtureServer::certificateDirectory(), 10)) return nullptr;
        return connection;
    }

    platform::MainLoop& loop = platform::MainLoop::shared();
    sandboxtest::TemporaryDirectory directory;
    localhttps::RequestLimits limits;
    std::unique_ptr<SandboxServer> server;
};

TEST_F(SandboxLimitsTest, BodiesOverTheLimitAreRefusedBeforeTheyAreSent) {
    start();
    struct Case {
        const char* name;
        std::string headers;
        const char* status;
    };
    const Case cases[] = {
        {"300 MB announced", "Content-Length: 300000000\r\n", "HTTP/1.1 413"},
        {"a chunked body of unknown size", "Transfer-Encoding: chunked\r\n", "HTTP/1.1 411"},
        {"a body without any length", "", "HTTP/1.1 411"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto connection = signedConnection();
        ASSERT_TRUE(connection);
        ASSERT_TRUE(connection->send("POST /hollowmere/api/users/loginInfo" + kCommonQuery +
                                     " HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                                     "Content-Type: application/x-www-form-urlencoded\r\n" +
                                     c.headers + "\r\n"));
        // Nothing of the body is sent: the answer comes from the headers alone,
        // and the connection ends with it.
        const std::string reply = connection->receive(10);
        EXPECT_TRUE(reply.starts_with(c.status)) << reply;
        EXPECT_TRUE(connection->closedByPeer(0));
    }
}

TEST_F(SandboxLimitsTest, IdleConnectionsDoNotHoldUpOtherClients) {
    start();
    std::vector<std::unique_ptr<RawConnection>> idle;
    for (int i = 0; i < 40; ++i) idle.push_back(std::make_unique<RawConnection>(server->port()));

    EXPECT_TRUE(demonstrationSignInSucceeds());
    // The answer did not wait for the idle connections to be dropped.
    for (const auto& connection : idle) EXPECT_FALSE(connection->closedByPeer(0));
}

TEST_F(SandboxLimitsTest, AnIdleConnectionIsDroppedAfterTheReadTimeOut) {
    limits.readTimeout = std::chrono::milliseconds(300);
    start();
    RawConnection beforeHandshake(server->port());
    EXPECT_TRUE(beforeHandshake.closedByPeer(10));
    auto afterHeaders = signedConnection();
    ASSERT_TRUE(afterHeaders);
    ASSERT_TRUE(afterHeaders->send("POST /hollowmere/api/users/loginInfo" + kCommonQuery +
                                   " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 10\r\n\r\nuser"));
    EXPECT_TRUE(afterHeaders->closedByPeer(10));
}

TEST_F(SandboxLimitsTest, ClientsTricklingTheirHeadsLoseTheirWorkersAndARealClientIsServed) {
    limits.maxConnections = 4;
    limits.headDeadline = std::chrono::milliseconds(1000);
    start();
    std::vector<std::unique_ptr<RawConnection>> tricklers;
    for (int i = 0; i < 4; ++i) {
        tricklers.push_back(signedConnection());
        ASSERT_TRUE(tricklers.back());
    }
    HeadTrickle trickle(tricklers, "POST /hollowmere/api/users/loginInfo" + kCommonQuery + " HTTP/1.1\r\nHost: x\r\n");
    EXPECT_TRUE(demonstrationSignInSucceeds());
    EXPECT_TRUE(trickle.cutWhileTrickling());
    EXPECT_GE(server->workers().connectionsCut(), 4u);
}

TEST_F(SandboxLimitsTest, ClientsTricklingTheirHeadsToThePlainWebPagesAreCutAndAPageIsServed) {
    limits.maxConnections = 4;
    limits.headDeadline = std::chrono::milliseconds(1000);
    start();
    std::vector<std::unique_ptr<RawConnection>> tricklers;
    for (int i = 0; i < 4; ++i) tricklers.push_back(std::make_unique<RawConnection>(server->webPort()));
    HeadTrickle trickle(tricklers, "GET /hcms/wechat/nutrition.do?patientId=30002 HTTP/1.1\r\nHost: x\r\nX-Pad: " +
                                       std::string(300, 'p') + "\r\n");
    RawConnection reader(server->webPort());
    ASSERT_TRUE(reader.send("GET /hcms/wechat/nutrition.do?patientId=30002 HTTP/1.1\r\nHost: x\r\n\r\n"));
    const std::string page = reader.receive(10);
    EXPECT_TRUE(page.starts_with("HTTP/1.1 200")) << page;
    EXPECT_TRUE(trickle.cutWhileTrickling());
}

TEST_F(SandboxLimitsTest, IdleConnectionsToThePlainServersLeaveDescriptorsForTheOthers) {
    start();
    sandbox::im::ImOptions imOptions;
    imOptions.limits.replyDelayMs = 20;
    sandbox::im::ImService im(server->database(), imOptions);
    sandbox::FileServerOptions fileOptions;
    fileOptions.dataDirectory = directory.path() / "files";
    fileOptions.limits.maxConnections = 8;
    sandbox::FileServer files(fileOptions);
    sandbox::ProbeServer probe(0, sandbox::ProbeLimits{8, std::chrono::minutes(5)});
    sandboxtest::DescriptorLimit limit(200);
    // 120 descriptors here; the two servers hold at most 16 of the other ends.
    std::vector<std::unique_ptr<RawConnection>> idle;
    for (int i = 0; i < 60; ++i) {
        idle.push_back(std::make_unique<RawConnection>(files.port()));
        idle.push_back(std::make_unique<RawConnection>(probe.port()));
    }
    EXPECT_TRUE(demonstrationSignInSucceeds());
    imtest::WireClient imClient(im.port());
    EXPECT_EQ(imClient.loginWithSignature("810001", imOptions.appKey, imOptions.appToken).code, 200u);
    RawConnection fileClient(files.port());
    ASSERT_TRUE(fileClient.send("GET /files/attach/nothing HTTP/1.1\r\n\r\n"));
    EXPECT_TRUE(fileClient.receive(10).starts_with("HTTP/1.1 404"));
    EXPECT_LE(files.http().connectionCount(), 8u);
    EXPECT_LE(probe.connectionCount(), 8u);
}

TEST_F(SandboxLimitsTest, ASecondServerCannotTakeTheSamePort) {
    start();
    sandboxtest::TemporaryDirectory another;
    SandboxServer::Options options = sandboxtest::sandboxOptions(another.path());
    options.port = server->port();
    EXPECT_THROW(SandboxServer{options}, std::runtime_error);
}

}  // namespace

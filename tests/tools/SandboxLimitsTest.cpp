// What the sandbox does against clients that misbehave at the connection
// level: bodies over the limit are refused from their announced length,
// idle connections do not hold up other clients, and are dropped after the
// read time-out.

#include "app/core/parsers/ResponseParser.h"
#include "platform/foundation/MainLoop.h"
#include "tests/support/HTTPSFixtureServer.h"
#include "tests/tools/RawConnection.h"
#include "tests/tools/SandboxClient.h"
#include "tools/sandbox/SandboxServer.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using platform::HTTPMethod;
using sandbox::SandboxServer;
using sandboxtest::RawConnection;

namespace {

const std::string kCommonQuery = "?versionType=enterprise&versionCode=210&platform=ios";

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

    sandboxtest::SandboxClient client(server->baseURL());
    auto reply = client.send(HTTPMethod::POST, "/users/loginInfo",
                             {{"userName", "13800138000"},
                              {"password", sandboxtest::passwordDigest("27935184")},
                              {"platform", "ios"},
                              {"versionType", "enterprise"}});
    EXPECT_TRUE(*ResponseParser::parsePublicResponseParams(reply.json)->success);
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

TEST_F(SandboxLimitsTest, ASecondServerCannotTakeTheSamePort) {
    start();
    sandboxtest::TemporaryDirectory another;
    SandboxServer::Options options = sandboxtest::sandboxOptions(another.path());
    options.port = server->port();
    EXPECT_THROW(SandboxServer{options}, std::runtime_error);
}

}  // namespace

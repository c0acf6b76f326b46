/*
 * Gives each test its own server and client and the requests that several tests share. SetUp
 * resets the shared main loop and calls start(), which builds the server from the fixture's
 * members and then the client from the server's address. Request helpers hand back the raw Reply,
 * which succeeded() and errorOf() judge by its envelope, and signIn() turns a login into the
 * Session that signed-in paths take. A test that restarts the server releases the client, then the
 * server, and calls start() again; the directory stays, and the database with it.
 */
#pragma once
// A sandbox server in the test process on a temporary database, driven over
// real HTTPS with the client certificate, on a clock the test sets. The
// verification codes it "sends" are kept for the test to read.

#include "app/core/parsers/ResponseParser.h"
#include "platform/foundation/MainLoop.h"
#include "restcodes/ErrorCode.h"
#include "tests/tools/SandboxClient.h"
#include "tools/sandbox/SandboxServer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace sandboxtest {

inline const char* const kDemoPhone = "13800138000";
inline const char* const kDemoPassword = "27935184";
inline const char* const kStaffPassword = "123";
inline const char* const kNewPhone = "13712345678";

// Reads the envelope's error, not the HTTP status: a refusal can arrive with status 200 and an
// error here. The reply must hold an envelope, since the parsed value is dereferenced directly.
inline std::int64_t errorOf(const Reply& reply) {
    return *ResponseParser::parsePublicResponseParams(reply.json)->error;
}
// The failed flag is tested first, so the envelope is not read for a request that got no reply.
inline bool succeeded(const Reply& reply) {
    return !reply.failed && *ResponseParser::parsePublicResponseParams(reply.json)->success;
}

class SandboxServerFixture : public ::testing::Test {
protected:
    void SetUp() override {
        // The loop is shared by the whole process, so a clock mode left by an earlier test would
        // carry over into this one.
        loop.setVirtualClock(false);
        loop.reset();
        start();
    }
    void TearDown() override {
        client.reset();
        server.reset();
        loop.reset();
    }

    void start() {
        sandbox::SandboxServer::Options options = sandboxtest::sandboxOptions(directory.path());
        // Reads now at each call, so a test moves the sandbox's time by storing a new value, with
        // no restart.
        options.clock = [this] { return now.load(); };
        options.fixedVerificationCode = fixedVerificationCode;
        // Keeps the latest code for each phone; a second request overwrites the first. The mutex
        // is shared with sentCode.
        options.sendVerificationCode = [this](const std::string& phone, const std::string& code) {
            std::lock_guard lock(codesMutex);
            codes[phone] = code;
        };
        server = std::make_unique<sandbox::SandboxServer>(options);
        client = std::make_unique<SandboxClient>(server->baseURL());
    }

    // Looking up a phone that was sent nothing adds an empty entry, so don't call this before
    // checking that codes is empty.
    std::string sentCode(const std::string& phone) {
        std::lock_guard lock(codesMutex);
        return codes[phone];
    }

    // Sends the digest of the typed password, as the login path compares digests.
    Reply login(const std::string& phone, const std::string& typedPassword) {
        return client->send(platform::HTTPMethod::POST, "/users/loginInfo",
                            {{"userName", phone},
                             {"password", passwordDigest(typedPassword)},
                             {"platform", "ios"},
                             {"versionType", "enterprise"}});
    }
    // Signs in and answers the session the application would keep.
    Session signIn(const std::string& phone, const std::string& typedPassword) {
        Reply reply = login(phone, typedPassword);
        // EXPECT and not ASSERT, because ASSERT can't be used in a function that returns a value.
        // After a failed login the test goes on with an unusable session.
        EXPECT_TRUE(succeeded(reply)) << reply.body;
        return {reply.json["userId"].stringValue(), reply.json["branchStoreId"].stringValue()};
    }
    Session demo() { return signIn(kDemoPhone, kDemoPassword); }
    // Type 1 asks for a registration code, type 2 for a password reset code.
    Reply askForCode(const std::string& phone, int type) {
        return client->send(platform::HTTPMethod::GET,
                            "/system/captchas?userName=" + phone + "&type=" + std::to_string(type));
    }
    Reply registerAccount(const std::string& phone, const std::string& typedPassword, const std::string& code) {
        return client->send(platform::HTTPMethod::POST, "/users/user",
                            {{"userName", phone}, {"password", passwordDigest(typedPassword)}, {"captcha", code}});
    }
    Reply resetPassword(const std::string& phone, const std::string& typedPassword, const std::string& code) {
        return client->send(platform::HTTPMethod::PUT, "/users/userInfo/password",
                            {{"userName", phone}, {"password", passwordDigest(typedPassword)}, {"captcha", code}});
    }
    Reply auditRecord(const Session& session, const std::string& userId) {
        return client->send(platform::HTTPMethod::GET, "/employees/auditInfo?userId=" + userId, {}, session);
    }
    Reply submitAudit(const Session& session, const std::string& createDate = "20261216093000") {
        return client->send(platform::HTTPMethod::POST, "/employees/auditInfo",
                            {{"userId", session.userId},
                             {"realName", "赵新名"},
                             {"mainStoreName", "康宁大药房"},
                             {"branchStoreName", "滨江店"},
                             {"createDate", createDate},
                             {"certificateImgUrl", ""}},
                            session);
    }
    // The store is given apart from the session's own so that the two can disagree, and the size
    // is text so that a test can send a word.
    Reply employees(const Session& session, const std::string& pathStore, const std::string& size = "5") {
        return client->send(platform::HTTPMethod::GET,
                            "/employees/infos/base?branchStoreId=" + pathStore + "&mostUsedSize=" + size, {}, session);
    }

    platform::MainLoop& loop = platform::MainLoop::shared();
    sandboxtest::TemporaryDirectory directory;
    std::atomic<std::int64_t> now{1'800'000'000};  // the sandbox's clock, in seconds
    std::string fixedVerificationCode;             // every code the sandbox issues, when set
    std::mutex codesMutex;
    std::map<std::string, std::string> codes;
    // Declared after the directory, the clock and the codes, so it is destroyed before them: its
    // callbacks capture this and use those members.
    std::unique_ptr<sandbox::SandboxServer> server;
    std::unique_ptr<SandboxClient> client;
};

}  // namespace sandboxtest

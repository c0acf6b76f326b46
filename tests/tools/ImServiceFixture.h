#pragma once
// The sandbox's IM service in the test process, on a temporary database with
// the demonstration data, with its answers after 20 ms instead of seconds.
// The accounts: staff members 810001 (the demonstration account) to 810007,
// members 920001 to 920003 (demonstration members that answer), the desk
// 80000; the members' group g8000 of 810001 with 920001 and 920002, and the
// staff group g8001 of the first store's staff, 810001 to 810006.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "wire/PayloadScrambler.h"
#include "tests/support/imclient/WireClient.h"
#include "tests/tools/SandboxClient.h"
#include "tools/sandbox/SandboxDatabase.h"
#include "tools/sandbox/SandboxSeeds.h"
#include "tools/sandbox/im/ImService.h"

namespace imtest {

inline const char* const kStaffA = "810001";
inline const char* const kStaffB = "810002";
inline const char* const kStaffC = "810003";
inline const char* const kMember = "920001";
inline const char* const kMemberPassword = "123";

class ImServiceFixture : public ::testing::Test {
protected:
    void SetUp() override {
        database = std::make_unique<sandbox::SandboxDatabase>(directory.path() / "sandbox.sqlite");
        sandbox::applySeeds(*database, sandbox::registeredSeeds(), sandbox::DemoAccount{});
        options.limits.replyDelayMs = 20;
        options.limits.signatureWindowSeconds = 300;
    }
    void TearDown() override {
        service.reset();
        database.reset();
    }

    // Starts the service with the options as the test has set them.
    void start() { service = std::make_unique<sandbox::im::ImService>(*database, options); }
    int port() const { return service->port(); }

    // A bare client signed in with the application's signature.
    std::unique_ptr<WireClient> signedIn(const std::string& account) {
        auto client = std::make_unique<WireClient>(port());
        EXPECT_EQ(client->loginWithSignature(account, options.appKey, options.appToken).code, 200u) << account;
        return client;
    }

    // A staff member's VoIP password, as the REST sign-in hands it out.
    std::string voipPassword(const std::string& account) {
        return database->query("SELECT voip_pwd FROM employees WHERE voip_account = ?1", {account})[0].text("voip_pwd");
    }

    // The payload key both ends use.
    std::string key() const {
        return options.payloadKey.empty() ? std::string(kDefaultPayloadKey) : options.payloadKey;
    }

    sandboxtest::TemporaryDirectory directory;
    std::unique_ptr<sandbox::SandboxDatabase> database;
    sandbox::im::ImOptions options;
    std::unique_ptr<sandbox::im::ImService> service;
};

}  // namespace imtest

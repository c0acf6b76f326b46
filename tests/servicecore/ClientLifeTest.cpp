// The life of the library as a whole: many initialisations in one process,
// calls racing unInitialize, and a process that ends without it.

#include <gtest/gtest.h>

#include <unistd.h>
#include <atomic>
#include <cstdlib>
#include <thread>
#include <vector>

#include "servicecore/source/KWBClient.h"
#include "servicecore/source/RVErrorCode.h"
#include "servicecore/source/servicecore.h"
#include "tests/servicecore/ClientHarness.h"
#include "tests/support/ProcessThreads.h"
#include "tests/support/fakeim/FakeLoginService.h"

namespace {

constexpr const char* kUser = "clerk01";
constexpr const char* kPassword = "pass-word";
constexpr const char* kAppId = "pharmacy-app";

SlotRecorder& recorder() { return SlotRecorder::shared(); }

// Initialises against the service, logs in, sends one message and places
// one call, which is still ringing when the life ends.
void liveOnce(const KWBCallbackInterface& table, fakeim::FakeImService& fake, int port) {
    recorder().clear();
    ASSERT_EQ(KWBClient::initialize(&table), 0);
    ASSERT_EQ(KWBClient::setServiceAddress("test-1.0", "127.0.0.1", port, "", 0), 0);
    std::uint32_t login = 0;
    ASSERT_EQ(KWBClient::login(&login, kUser, kPassword, kAppId, 1, "device-0001", NETWORK_WIFI, 1, 3, nullptr), 0);
    ASSERT_EQ(recorder().waitFor("onConnect", login).reason, 200u);
    std::uint32_t message = 0;
    ASSERT_EQ(KWBClient::sendTextMessage(&message, 1, "peer01", "hello", nullptr, nullptr), 0);
    ASSERT_EQ(recorder().waitFor("onSendMessage", message).reason, 200u);
    const std::size_t frames = fake.requestCount();
    const char* callId = nullptr;
    ASSERT_EQ(KWBClient::makeCall(&callId, 0, "peer01"), 0);
    ASSERT_TRUE(fake.waitForRequests(frames + 1, 5000)) << "the invite";
}

class ClientLifeTest : public ::testing::Test {
protected:
    void SetUp() override {
        port = fake.start();
        logins.addAccount(kUser, {kPassword, "app-token", kAppId});
        logins.install(fake);
    }
    void TearDown() override {
        KWBClient::unInitialize();
        fake.stop();
    }

    fakeim::FakeImService fake;
    fakeim::FakeLoginService logins;
    KWBCallbackInterface table = SlotRecorder::table();
    int port = 0;
};

// Initialise, use, call and uninitialise a thousand times: every thread of a
// core and its call layer ends with it (and the leak check at exit finds
// nothing of them).
TEST_F(ClientLifeTest, AThousandLivesLeaveNoThreadBehind) {
    const std::size_t before = testsupport::threadsOfThisProcess();
    for (int life = 0; life < 1000; ++life) {
        liveOnce(table, fake, port);
        if (HasFatalFailure()) return;
        ASSERT_EQ(KWBClient::unInitialize(), 0) << "life " << life;
    }
    EXPECT_EQ(testsupport::threadsOfThisProcessOnceDownTo(before), before);
}

// Calls of the flat interface on other threads while the library is
// uninitialised and initialised again: each finds a live core or none.
TEST_F(ClientLifeTest, CallsRacingUninitialiseFindACoreOrNone) {
    std::atomic<bool> done{false};
    std::atomic<int> unexpected{0};
    std::vector<std::thread> callers;
    for (int t = 0; t < 4; ++t) {
        callers.emplace_back([&] {
            while (!done.load()) {
                std::uint32_t clientNo = 0;
                int sent = KWBClient::sendTextMessage(&clientNo, 1, "peer01", "racing", nullptr, nullptr);
                if (sent != 0 && sent != static_cast<int>(rvcode::NOT_INITIALIZED)) ++unexpected;
                KWBClient::setNetworkType(NETWORK_WIFI, 0, "10.0.0.5", "shop", 0);
                KWBClient::setEncryptEnabled(1);
            }
        });
    }
    for (int life = 0; life < 50; ++life) {
        EXPECT_EQ(KWBClient::initialize(&table), 0);
        KWBClient::setServiceAddress("test-1.0", "127.0.0.1", port, "", 0);
        EXPECT_EQ(KWBClient::unInitialize(), 0);
    }
    done = true;
    for (std::thread& caller : callers) caller.join();
    EXPECT_EQ(unexpected.load(), 0);
}

// A process that ends without unInitialize ends, its core's threads still
// waiting.
TEST_F(ClientLifeTest, AProcessThatEndsWithoutUninitialiseEnds) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            alarm(30);  // a hang ends the child with SIGALRM
            liveOnce(table, fake, port);
            std::exit(HasFailure() ? 1 : 0);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace

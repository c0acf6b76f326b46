// Who may touch what in the facade: its entry points belong to the main
// thread, the kept requests and the sign-in's, sync's and inbox's fields to
// its queue, its delegate to the main thread. A touch from elsewhere stops
// the program with a message naming the entry.

#include "clientlib/FacadeContext.h"
#include "platform/foundation/MainLoop.h"
#include "tests/clientlib/FacadeFixture.h"

#include <thread>

namespace {

class ThreadOwnershipDeathTest : public FacadeTest {
protected:
    void SetUp() override {
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        FacadeTest::SetUp();
    }
};

TEST_F(ThreadOwnershipDeathTest, TheEntryPointsBelongToTheMainThread) {
    EXPECT_DEATH(std::thread([this] { device->login(loginInfo(1), nullptr); }).join(),
                 "login called off the main thread");
    EXPECT_DEATH(std::thread([this] { device->logout(nullptr); }).join(), "logout called off the main thread");
    EXPECT_DEATH(std::thread([this] { device->setDelegate(delegate); }).join(),
                 "setDelegate called off the main thread");
    EXPECT_DEATH(std::thread([this] { device->getPersonInfo(kAccount, nullptr); }).join(),
                 "getPersonInfo called off the main thread");
}

TEST_F(ThreadOwnershipDeathTest, TheSignInSyncAndInboxBelongToTheQueue) {
    EXPECT_DEATH(device->onConnect(0, 200, "{}"), "onConnect called off the queue RVDeviceQueue");
    EXPECT_DEATH(device->onMessage(7, "{}"), "onMessage called off the queue RVDeviceQueue");
    EXPECT_DEATH(device->onMessageVersion(7), "syncUpTo called off the queue RVDeviceQueue");
}

TEST(FacadeContextDeathTest, KeptRequestsBelongToTheQueueAndTheDelegateToTheMainThread) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    platform::MainLoop::shared().reset();
    FacadeContext context;
    auto send = [](std::uint32_t* clientNo) {
        *clientNo = 1;
        return 0;
    };
    context.queue().sync([&] { context.request(send, [](const SlotResult&) {}, [](int) {}); });
    EXPECT_DEATH(context.request(send, [](const SlotResult&) {}, [](int) {}),
                 "request called off the queue RVDeviceQueue");
    EXPECT_DEATH(context.complete(1, {}), "complete called off the queue RVDeviceQueue");
    EXPECT_DEATH(context.answerAll({}), "answerAll called off the queue RVDeviceQueue");
    context.setDelegate({});
    EXPECT_DEATH(context.queue().sync([&] { context.delegate(); }), "delegate called off the main thread");
    EXPECT_DEATH(context.queue().sync([&] { context.setDelegate({}); }), "setDelegate called off the main thread");
}

}  // namespace

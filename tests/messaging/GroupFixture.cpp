/*
 * Runs a group screen against an IM service living in the test process. SetUp seeds a temporary
 * database and starts the service on it; signIn logs a device facade in over the service's port
 * and opens the account's local store; open then pushes the screen under test in a window. Answers
 * arrive through the main loop, so waitUntil keeps running it in real time while the application
 * clock is virtual. Outcomes are read from the screen or straight from the service's tables. A
 * test signs in before it opens a screen that talks to the service.
 */
#include "tests/messaging/GroupFixture.h"

#include "app/core/UserInfo.h"
#include "clientlib/RVDevice.h"
#include "messaging/DemoGlobalClass.h"
#include "messaging/DeviceDBHelper.h"
#include "messaging/DeviceDelegateHelper.h"
#include "messaging/MessagingScreens.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/MainLoop.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/ui/UIAlertView.h"
#include "servicecore/source/GroupRequests.h"
#include "servicecore/source/servicecore.h"
#include "tests/support/app/ApplicationReset.h"
#include "tests/support/app/RecordingRVDevice.h"
#include "tools/sandbox/SandboxSeeds.h"

#include <chrono>
#include <thread>

using namespace platform;

void GroupScreenTest::SetUp() {
    testsupport::resetApplication(testsupport::Clock::Virtual);
    Log::setSink([](LogLevel, std::string_view) {});
    // The store and the messaging globals are process-wide, so what an earlier test left in them
    // is dropped before this one starts.
    DeviceDBHelper::sharedInstance().close();
    DemoGlobalClass::sharedInstance().reset();
    DeviceDBHelper::sharedInstance().setJoinGroupArray({});
    database = std::make_unique<sandbox::SandboxDatabase>(serviceDirectory.path() / "sandbox.sqlite");
    sandbox::applySeeds(*database, sandbox::registeredSeeds(), sandbox::DemoAccount{});
    sandbox::im::ImOptions options;
    // Waits here cost real time, so the service answers without an added delay.
    options.limits.replyDelayMs = 0;
    service = std::make_unique<sandbox::im::ImService>(*database, options);
    registerMessagingScreens(NavigationRegistry::shared());
    window = std::make_shared<UIWindow>();
    window->makeKeyAndVisible();
    driver = ScreenDriver(window);
}

// Takes things down in the reverse order of use: screens, then the device, then the service, and
// last the database the service was constructed on.
void GroupScreenTest::TearDown() {
    navigation.reset();
    first.reset();
    window.reset();
    // A recording device becomes the shared one first, so sharedInstance no longer hands out the
    // facade that is let go next.
    RVDevice::setSharedInstance(std::make_shared<RecordingRVDevice>());
    RVDevice::letGo(std::move(device));
    DeviceDBHelper::sharedInstance().close();
    service.reset();
    database.reset();
    testsupport::resetApplication(testsupport::Clock::Virtual);
}

void GroupScreenTest::signIn(const std::string& account) {
    UserInfo::sharedInstance().setVoipAccount(account);
    RVDeviceImplement::Configuration configuration;
    configuration.connectorPort = service->port();
    device = RVDeviceImplement::make(configuration);
    ASSERT_TRUE(device);
    RVDevice::setSharedInstance(device);
    // The delegate is in place before the login, so events that follow the sign-in find it.
    device->setDelegate(DeviceDelegateHelper::sharedInstance());
    RVLoginInfo info;
    info.username = account;
    info.appKey = sandbox::im::kDefaultAppKey;
    info.appToken = sandbox::im::kDefaultAppToken;
    info.authType = 1;
    // Stays empty until the callback has run on the main loop; that tells "no answer yet" apart
    // from an answer with an error code.
    std::optional<RVError> signedIn;
    device->login(info, [&signedIn](const RVError& error) { signedIn = error; });
    ASSERT_TRUE(waitUntil([&] { return signedIn.has_value(); }));
    ASSERT_EQ(signedIn->errorCode, 200);
    // The current IM user, as the console's login makes it.
    DemoGlobalClass::sharedInstance().setUserName(account);
    DeviceDBHelper::sharedInstance().openDataBasePath(account);
}

void GroupScreenTest::open(const std::shared_ptr<UIViewController>& screen) {
    first = std::make_shared<UIViewController>();
    navigation = std::make_shared<UINavigationController>(first);
    window->setRootViewController(navigation);
    navigation->pushViewController(screen, false);
    driver.settle();
}

// Gives up after 10 seconds of steady_clock time, as the virtual clock would never reach a
// deadline here. The condition is tested before the deadline, so one that already holds returns
// without sleeping.
bool GroupScreenTest::waitUntil(const std::function<bool()>& condition) {
    auto& loop = MainLoop::shared();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (;;) {
        loop.runUntilIdle();
        if (condition()) return true;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

std::unique_ptr<imtest::CoreClient> GroupScreenTest::peer(const std::string& account) {
    imtest::CoreClient::Credentials credentials;
    credentials.account = account;
    credentials.appKey = sandbox::im::kDefaultAppKey;
    credentials.secret = sandbox::im::kDefaultAppToken;
    auto client = std::make_unique<imtest::CoreClient>(service->port(), credentials);
    // EXPECT instead of ASSERT, because the function returns a value; the client is handed back
    // even when its login failed.
    EXPECT_TRUE(client->login()) << account;
    return client;
}

void GroupScreenTest::askToJoin(imtest::CoreClient& asking, const std::string& groupId, const std::string& reason) {
    std::uint32_t clientNo = 0;
    ASSERT_EQ(AsynJoinGroup(asking.core().serviceManage(), asking.core().loginSession(), clientNo, groupId.c_str(),
                            reason.c_str()),
              0);
    // A zero result only says that the request went out, so the service's own table is watched
    // until the request is stored.
    ASSERT_TRUE(waitUntil([&] {
        return !database
                    ->query("SELECT 1 FROM im_group_requests WHERE group_id = ?1 AND account = ?2",
                            {groupId, asking.account()})
                    .empty();
    }));
}

bool GroupScreenTest::isMember(const std::string& groupId, const std::string& account) {
    return !database->query("SELECT 1 FROM im_group_members WHERE group_id = ?1 AND account = ?2", {groupId, account})
                .empty();
}

std::string GroupScreenTest::alertMessage() const {
    // Looks at the window's direct subviews and takes the first alert. An alert without a message
    // gives the same empty string as no alert.
    for (const auto& view : window->subviews())
        if (auto alert = std::dynamic_pointer_cast<UIAlertView>(view)) return alert->message();
    return "";
}

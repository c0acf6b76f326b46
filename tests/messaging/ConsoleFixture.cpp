/*
 * Builds and takes down the whole stack behind each console test: a seeded database, the IM
 * service on it, the facade connected to the service's port, and a window showing the login. Each
 * layer needs the one before it, so the setup runs from the database up, and the teardown releases
 * the screens, the facade, the service and the database in that order. The singletons outlive a
 * test, so they are cleared before the next stack is built. The login helpers drive the window by
 * its visible texts and wait until a condition holds or the time is up.
 */
#include "tests/messaging/ConsoleFixture.h"

#include "app/screens/NavigationRegistry.h"
#include "messaging/AddressBookManager.h"
#include "messaging/DemoGlobalClass.h"
#include "messaging/DeviceDBHelper.h"
#include "messaging/DeviceDelegateHelper.h"
#include "messaging/MessagingScreens.h"
#include "messaging/demo/MainViewController.h"
#include "platform/foundation/Log.h"
#include "platform/ui/UIAlertView.h"
#include "platform/ui/UITextField.h"
#include "tests/support/app/ApplicationReset.h"
#include "tests/support/app/RecordingRVDevice.h"
#include "tests/support/app/SettleUntil.h"
#include "tools/sandbox/SandboxSeeds.h"

#include <chrono>
#include <thread>

using namespace platform;

void ConsoleTest::SetUp() {
    testsupport::resetApplication(testsupport::Clock::Real);
    Log::setSink([](LogLevel, std::string_view) {});
    DeviceDBHelper::sharedInstance().close();
    DemoGlobalClass::sharedInstance().reset();
    AddressBookManager::sharedInstance().clearAllData();
    DeviceDelegateHelper::sharedInstance()->setSessionId(std::nullopt);
    DeviceDelegateHelper::sharedInstance()->setConsoleAccount(std::nullopt);
    registerMessagingScreens(NavigationRegistry::shared());

    database = std::make_unique<sandbox::SandboxDatabase>(serviceDirectory.path() / "sandbox.sqlite");
    sandbox::applySeeds(*database, sandbox::registeredSeeds(), sandbox::DemoAccount{});
    // The member the tests sign in with has a profile, so the home is not
    // covered by its forced entry.
    database->execute("INSERT INTO im_profiles (account, nickname, sex, version) VALUES (?1, '陈一', 1, 1)", {kMember});
    sandbox::im::ImOptions options;
    options.limits.replyDelayMs = 20;
    options.limits.callAnswerDelayMs = 20;
    service = std::make_unique<sandbox::im::ImService>(*database, options);

    RVDeviceImplement::Configuration configuration;
    configuration.connectorPort = service->port();
    audio = std::make_shared<StandInAudioDevice>(StandInAudioDevice::Pace::MainLoop);
    configuration.audioDevice = audio;
    device = RVDeviceImplement::make(configuration);
    ASSERT_TRUE(device);
    RVDevice::setSharedInstance(device);

    window = std::make_shared<UIWindow>();
    window->makeKeyAndVisible();
    driver = ScreenDriver(window);
    // The registry makes the login by its key, so registerMessagingScreens has to have run by now.
    navigation = std::make_shared<UINavigationController>(NavigationRegistry::shared().make("LoginViewController"));
    window->setRootViewController(navigation);
    driver.settle();
}

void ConsoleTest::TearDown() {
    navigation.reset();
    window.reset();
    // Another device takes the shared slot, so that this reference to the facade goes away and the
    // facade can end.
    RVDevice::setSharedInstance(std::make_shared<RecordingRVDevice>());
    DeviceDBHelper::sharedInstance().close();
    DeviceDelegateHelper::sharedInstance()->setConsoleAccount(std::nullopt);
    // Work of the facade's queue may hold it a moment longer: the service
    // stops once it is gone.
    std::weak_ptr<RVDeviceImplement> ending = device;
    device.reset();
    // At most 500 rounds of 10 ms, about 5 seconds; after that the teardown goes on even if the
    // facade is still held.
    for (int waited = 0; !ending.expired() && waited < 500; ++waited) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    service.reset();
    database.reset();
    testsupport::resetApplication(testsupport::Clock::Real);
}

bool ConsoleTest::settleUntil(const std::function<bool()>& condition, double seconds) {
    return testsupport::settleUntil(driver, condition, seconds);
}

void ConsoleTest::logIn(const std::string& account, const std::string& password) {
    auto accountField = std::dynamic_pointer_cast<UITextField>(driver.find("请输入手机号"));
    // If the hint finds no text field, the first one on the screen is taken as the account's.
    if (!accountField) accountField = driver.findByType<UITextField>(0);
    driver.clearText(accountField);
    driver.typeText(accountField, account);
    auto passwordField = driver.findByType<UITextField>(1);
    driver.clearText(passwordField);
    driver.typeText(passwordField, password);
    driver.tap("登录");
    // Read right after the tap, because the indicator is gone once the wait below returns.
    loginIndicatorShown = driver.isShowing("正在登录...");
    ASSERT_TRUE(settleUntil([this] { return !driver.isShowing("正在登录..."); }));
}

void ConsoleTest::logInToHome(const std::string& account) {
    logIn(account);
    ASSERT_TRUE(settleUntil([this] { return top<MainViewController>() && driver.isShowing("沟通"); }))
        << driver.screenText();
}

std::vector<std::string> ConsoleTest::alertTexts() const {
    std::vector<std::string> texts;
    // Only direct subviews of the window count, and each alert adds two texts. A match with
    // exactly two elements therefore also shows that a single alert is open.
    for (const auto& view : window->subviews())
        if (auto alert = std::dynamic_pointer_cast<UIAlertView>(view)) {
            texts.push_back(alert->title());
            texts.push_back(alert->message());
        }
    return texts;
}

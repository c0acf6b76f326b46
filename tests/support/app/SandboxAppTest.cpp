/*
 * Builds and clears the stage around each test. SetUp starts the server, writes its address into
 * the settings, signs in there with a plain client, resets the application and only then makes the
 * window and its screens. The tests then push screens through the navigation controller and wait
 * through settleUntil, which keeps the main loop turning while replies arrive.
 */
#include "tests/support/app/SandboxAppTest.h"

#include "launch/ApplicationScreens.h"
#include "app/core/UserInfo.h"
#include "app/screens/LoginManager.h"
#include "platform/foundation/NSDate.h"
#include "platform/net/HTTPClient.h"
#include "tests/support/HTTPSFixtureServer.h"
#include "tests/support/app/ApplicationReset.h"
#include "tests/support/app/SettleUntil.h"
#include "tests/tools/SandboxClient.h"

#include <fstream>

namespace testsupport {

void SandboxAppTest::SetUp() {
    loop.setVirtualClock(false);
    loop.reset();
    // The engines keep the host they were made with, so every test of the
    // program runs its sandbox on the port of the first.
    static int port = 0;
    // The first test passes port 0, for which the system picks a free port; the number read back
    // from the server is kept in the static for the tests that follow.
    auto options = sandboxtest::sandboxOptions(sandboxDirectory.path());
    options.port = port;
    server = std::make_unique<sandbox::SandboxServer>(options);
    port = server->port();
    // The unnamed stream is closed at the end of this statement, so the settings are complete on
    // disk before the code below runs.
    std::ofstream(dataDirectory.path() / "settings.json")
        << R"({"HOST_RELEASE": "127.0.0.1:)" << server->port() << R"("})";
    signInOnSandbox();
    // A failed ASSERT_TRUE leaves only signInOnSandbox, so SetUp has to check for it and stop here
    // itself.
    if (HasFatalFailure()) return;
    resetApplication(Clock::Virtual);
    platform::HTTPClient::shared().setCertificateAuthorityFile(HTTPSFixtureServer::authorityFile());
    registerApplicationScreens();
    UserInfo::sharedInstance().setUserId("10001");
    UserInfo::sharedInstance().setBranchStoreId("1001");

    window = std::make_shared<platform::UIWindow>();
    memberHome = std::make_shared<BaseViewController>();
    navigation = LoginManager::tabNavigation(memberHome);
    window->setRootViewController(navigation);
    window->makeKeyAndVisible();
    driver.settle();
}

void SandboxAppTest::signInOnSandbox() {
    sandboxtest::SandboxClient client(server->baseURL());
    sandboxtest::Reply reply = client.send(platform::HTTPMethod::POST, "/users/loginInfo",
                                           {{"userName", "13800138000"},
                                            {"password", sandboxtest::passwordDigest("27935184")},
                                            {"platform", "ios"},
                                            {"versionType", "enterprise"}});
    ASSERT_TRUE(reply.json["success"].boolValue()) << reply.body;
}

// The screens are released before the application is reset, and the server goes last, so it still
// runs while the other two steps are done.
void SandboxAppTest::TearDown() {
    window.reset();
    navigation.reset();
    memberHome.reset();
    resetApplication(Clock::Virtual);
    platform::NSDate::setNowForTesting(std::nullopt);
    server.reset();
}

void SandboxAppTest::open(const std::shared_ptr<platform::UIViewController>& screen) {
    navigation->pushViewController(screen, true);
    driver.settle();
}

std::shared_ptr<platform::UITabBarController> SandboxAppTest::presentMainTabBar() {
    LoginManager::sharedInstance()->showMainTabBar(navigation);
    driver.settle();
    // The cast gives null when something other than a tab bar controller is on top.
    return std::dynamic_pointer_cast<platform::UITabBarController>(window->topViewController());
}

bool SandboxAppTest::waitFor(const std::function<bool()>& condition) { return settleUntil(driver, condition); }

bool SandboxAppTest::waitForReplies() {
    // The count is read after a settle, so this returns true at once when that settle started no
    // operation.
    return waitFor([] { return platform::HTTPClient::shared().operationCount() == 0; });
}

std::shared_ptr<platform::UIViewController> SandboxAppTest::topScreen() const {
    return navigation->topViewController();
}

std::vector<sandbox::SqlRow> SandboxAppTest::sandboxRows(const std::string& sql) {
    sandbox::SandboxDatabase database(sandboxDirectory.path() / "sandbox.sqlite");
    return database.query(sql);
}

}  // namespace testsupport

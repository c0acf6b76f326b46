/*
 * Prepares the stage on which the tab's tests run and clears it again after a test. SetUp writes
 * the settings, resets the application, signs the staff member in and starts recording
 * notifications; show then puts a screen into the window made there. The sandbox is shared and is
 * changed here by opening its database file, while the rest of the state belongs to the fixture or
 * the application's singletons. staffUserId is filled by SetUp and needed by setSignedIn, so the
 * latter has to come after it.
 */
#include "tests/messaging/TabTestSupport.h"

#include "app/core/UserInfo.h"
#include "messaging/home/TabRouting.h"
#include "platform/foundation/Log.h"
#include "platform/net/HTTPClient.h"
#include "tests/support/HTTPSFixtureServer.h"
#include "tests/support/app/ApplicationReset.h"
#include "tests/support/app/SettleUntil.h"
#include "tests/tools/SandboxClient.h"
#include "tests/tools/SharedSandbox.h"
#include "tools/sandbox/SignedInStaff.h"

#include <ctime>
#include <fstream>

using namespace platform;

std::filesystem::path MessagingTabTest::sandboxDatabase() {
    return sandboxtest::sharedSandbox().directory.path() / "sandbox.sqlite";
}

void MessagingTabTest::setSignedIn(bool signedIn) {
    sandbox::SandboxDatabase database(sandboxDatabase());
    sandbox::RouteContext context{database, {}, {}, [] { return static_cast<std::int64_t>(std::time(nullptr)); }};
    if (signedIn) {
        // std::stoll throws on an empty text, so staffUserId must already hold the id that SetUp
        // read.
        sandbox::recordSignIn(context, std::stoll(staffUserId), sandbox::SignInKind::Password);
    } else {
        sandbox::endSignIn(context, std::stoll(staffUserId));
    }
}

void MessagingTabTest::SetUp() {
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // before the reset below.
    std::ofstream(dataDirectory.path() / "settings.json")
        << R"({"HOST_RELEASE": "127.0.0.1:)" << sandboxtest::sharedSandbox().server.port() << R"("})";
    testsupport::resetApplication(testsupport::Clock::Virtual);
    Log::setSink([](LogLevel, std::string_view) {});
    HTTPClient::shared().setCertificateAuthorityFile(testsupport::HTTPSFixtureServer::authorityFile());

    sandbox::SandboxDatabase database(sandboxtest::sharedSandbox().directory.path() / "sandbox.sqlite");
    auto rows =
        database.query("SELECT user_id, branch_store_id, voip_account FROM employees WHERE user_name = '13800138000'");
    sandbox::RouteContext context{database, {}, {}, [] { return static_cast<std::int64_t>(std::time(nullptr)); }};
    sandbox::recordSignIn(context, rows[0].integer("user_id"), sandbox::SignInKind::Password);
    staffUserId = rows[0].text("user_id");
    UserInfo& user = UserInfo::sharedInstance();
    user.setUserId(staffUserId);
    user.setBranchStoreId(rows[0].text("branch_store_id"));
    user.setVoipAccount(rows[0].text("voip_account"));

    window = std::make_shared<UIWindow>();
    window->makeKeyAndVisible();
    for (const char* name : {tabrouting::kChart, tabrouting::kSelect, tabrouting::kHuanjiao, tabrouting::kGroupChart}) {
        NSNotificationCenter::defaultCenter().addObserver(
            this, name, [this](const NSNotification& notification) { posted.push_back(notification); });
    }
}

void MessagingTabTest::TearDown() {
    // The recording block captures this fixture, so it is removed first: screens released below
    // can then no longer add to posted.
    NSNotificationCenter::defaultCenter().removeObserver(this);
    navigation.reset();
    window.reset();
    testsupport::resetApplication(testsupport::Clock::Virtual);
}

std::shared_ptr<UINavigationController> MessagingTabTest::show(const std::shared_ptr<UIViewController>& screen) {
    navigation = std::make_shared<UINavigationController>(screen);
    window->setRootViewController(navigation);
    settleRequests();
    return navigation;
}

void MessagingTabTest::settleRequests() {
    // A failed ASSERT leaves this function alone, so after a timeout show still returns its
    // navigation controller.
    ASSERT_TRUE(testsupport::settleUntil(
        driver, [] { return HTTPClient::shared().operationCount() == 0; }, 60));
    driver.settle();
}

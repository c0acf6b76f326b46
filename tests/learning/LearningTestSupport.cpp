/*
 * Sets up the application for the learning tests against one shared sandbox server and gives them
 * helpers to sign in, show the main screen and wait for replies. SetUp points the application at
 * the server's port, a test then calls signIn() before showMainScreen(), and settleRequests()
 * follows each step that sends a request. Sign-ins are written straight into the server's
 * database, so tests can change them at any moment. Log lines are collected under a mutex, both to
 * count requests and to be printed when a test fails.
 */
#include "tests/learning/LearningTestSupport.h"

#include "tests/support/app/SettleUntil.h"

#include <gtest/gtest.h>

#include "launch/ApplicationScreens.h"
#include "app/core/UserInfo.h"
#include "app/screens/LoginManager.h"
#include "platform/foundation/Log.h"
#include "platform/net/HTTPClient.h"
#include "platform/ui/UINavigationController.h"
#include "tests/support/HTTPSFixtureServer.h"
#include "tests/support/app/ApplicationReset.h"
#include "tests/tools/SharedSandbox.h"
#include "tools/sandbox/SignedInStaff.h"

#include <chrono>
#include <ctime>
#include <fstream>
#include <iostream>
#include <memory>
#include <thread>

namespace learningtest {

sandbox::SandboxServer& LearningTest::server() { return sandboxtest::sharedSandbox().server; }

void LearningTest::setSignedIn(const std::string& phone, bool signedIn) {
    // This is the running server's own database file, so the change counts from its next request
    // on, with no request sent to make it.
    sandbox::SandboxDatabase database(sandboxtest::sharedSandbox().directory.path() / "sandbox.sqlite");
    auto rows = database.query("SELECT user_id FROM employees WHERE user_name = ?1", {phone});
    // A failed ASSERT leaves only this helper, not the test that called it.
    ASSERT_EQ(rows.size(), 1u) << phone;
    // The sign-in is stamped with the real time, although the screens run on the virtual clock.
    sandbox::RouteContext context{database, {}, {}, [] { return static_cast<std::int64_t>(std::time(nullptr)); }};
    if (signedIn) {
        sandbox::recordSignIn(context, rows[0].integer("user_id"), sandbox::SignInKind::Password);
    } else {
        sandbox::endSignIn(context, rows[0].integer("user_id"));
    }
}

void LearningTest::SetUp() {
    // The stream is a temporary that closes at the end of this statement, so the settings are
    // complete on disk before the application is reset.
    std::ofstream(dataDirectory.path() / "settings.json")
        << R"({"HOST_RELEASE": "127.0.0.1:)" << server().port() << R"("})";
    testsupport::resetApplication(testsupport::Clock::Virtual);
    // The sink holds a pointer to this fixture, so it may be used only while the test lives. The
    // mutex is needed because lines can come from other threads than the test's.
    platform::Log::setSink([this](platform::LogLevel, std::string_view line) {
        std::lock_guard lock(logMutex_);
        logLines_.emplace_back(line);
    });
    // The client has to know the fixture's own authority, or it would refuse the sandbox's HTTPS
    // certificate.
    platform::HTTPClient::shared().setCertificateAuthorityFile(testsupport::HTTPSFixtureServer::authorityFile());
    registerApplicationScreens();
}

void LearningTest::TearDown() {
    if (HasFailure()) {
        std::lock_guard lock(logMutex_);
        for (const std::string& line : logLines_) std::cerr << line << "\n";
    }
    testsupport::resetApplication(testsupport::Clock::Virtual);
}

void LearningTest::signIn(const std::string& phone, int auditStatus) {
    // Signs the user in on both sides: the server's record first, then the application's UserInfo
    // with the ids from the same database. Calling setSignedIn() alone afterwards makes the two
    // disagree, which is how tests provoke a refusal.
    setSignedIn(phone, true);
    sandbox::SandboxDatabase database(sandboxtest::sharedSandbox().directory.path() / "sandbox.sqlite");
    auto rows = database.query("SELECT user_id, branch_store_id FROM employees WHERE user_name = ?1", {phone});
    ASSERT_EQ(rows.size(), 1u) << phone;
    UserInfo& user = UserInfo::sharedInstance();
    user.setUserName(phone);
    user.setUserId(rows[0].text("user_id"));
    user.setBranchStoreId(rows[0].text("branch_store_id"));
    user.setAuditStatus(auditStatus);
}

void LearningTest::showMainScreen() {
    window = std::make_shared<platform::UIWindow>();
    window->makeKeyAndVisible();
    auto root = std::make_shared<platform::UIViewController>();
    window->setRootViewController(root);
    // The main screen is shown from an empty root already in the window, and tabs() later finds it
    // as the window's top controller.
    LoginManager::sharedInstance()->showMainTabBar(root);
    driver.settle();
}

void LearningTest::settleRequests() {
    // A generous bound: a loaded machine answers HTTPS slowly.
    const bool ended = testsupport::settleUntil(
        driver, [] { return platform::HTTPClient::shared().operationCount() == 0; }, 60);
    ASSERT_TRUE(ended) << "requests still in flight";
    // The last reply may still have screen work to do once no operation is open, so the driver
    // settles once more.
    driver.settle();
}

void LearningTest::waitAndSettle(double seconds) {
    driver.wait(seconds);
    settleRequests();
}

std::shared_ptr<platform::UITabBarController> LearningTest::tabs() const {
    return std::dynamic_pointer_cast<platform::UITabBarController>(window->topViewController());
}

std::shared_ptr<platform::UIViewController> LearningTest::topOfSelectedTab() const {
    auto navigation = std::dynamic_pointer_cast<platform::UINavigationController>(tabs()->selectedViewController());
    // Gives null when the selected tab holds no navigation controller, so callers can check the
    // result of their cast.
    return navigation ? navigation->topViewController() : nullptr;
}

std::size_t LearningTest::requestsTo(const std::string& path) const {
    // The sandbox logs each request with its query: "sandbox: GET /path?query -> code".
    const std::string request = "sandbox: GET " + path;
    std::lock_guard lock(logMutex_);
    std::size_t count = 0;
    for (const std::string& line : logLines_) {
        const auto at = line.find(request);
        if (at == std::string::npos) continue;
        // The path has to end where the match ends, followed by a query or the arrow. Otherwise a
        // count for "/a/first" would include "/a/firstClass". A line that stops right after the
        // path is legal to compare and simply does not count.
        const auto next = line.compare(at + request.size(), 1, "?") == 0 || line.compare(at + request.size(), 3, " ->") == 0;
        count += next ? 1 : 0;
    }
    return count;
}

}  // namespace learningtest

#include "tests/devices/DevicesAppTest.h"
#include "tests/support/app/SettleUntil.h"

#include "launch/ApplicationScreens.h"
#include "app/core/UserInfo.h"
#include "app/devices/BGSincoreBLEEngine.h"
#include "platform/foundation/NSDate.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/net/HTTPClient.h"
#include "tests/support/HTTPSFixtureServer.h"
#include "tests/support/app/ApplicationReset.h"
#include "tests/tools/SandboxClient.h"

#include <chrono>
#include <fstream>
#include <thread>

namespace devicestest {

void DevicesAppTest::SetUp() {
    loop.setVirtualClock(false);
    loop.reset();
    // The engines keep the host they were made with, so every test of the
    // program runs its sandbox on the port of the first.
    static int port = 0;
    auto options = sandboxtest::sandboxOptions(sandboxDirectory.path());
    options.port = port;
    server = std::make_unique<sandbox::SandboxServer>(options);
    port = server->port();
    std::ofstream(dataDirectory.path() / "settings.json")
        << R"({"HOST_RELEASE": "127.0.0.1:)" << server->port() << R"("})";
    {
        sandboxtest::SandboxClient client(server->baseURL());
        sandboxtest::Reply reply = client.send(platform::HTTPMethod::POST, "/users/loginInfo",
                                               {{"userName", "13800138000"},
                                                {"password", sandboxtest::passwordDigest("27935184")},
                                                {"platform", "ios"},
                                                {"versionType", "enterprise"}});
        ASSERT_TRUE(reply.json["success"].boolValue()) << reply.body;
    }
    testsupport::resetApplication(testsupport::Clock::Virtual);
    platform::HTTPClient::shared().setCertificateAuthorityFile(testsupport::HTTPSFixtureServer::authorityFile());
    registerApplicationScreens();
    UserInfo::sharedInstance().setUserId("10001");
    UserInfo::sharedInstance().setBranchStoreId("1001");
    auto& defaults = platform::NSUserDefaults::standardUserDefaults();
    defaults.setString("30001", "memberCurrentPatientId");
    defaults.setString("30001", "memberInfoPatientId1");

    window = std::make_shared<platform::UIWindow>();
    memberHome = std::make_shared<BaseViewController>();
    navigation = std::make_shared<platform::UINavigationController>(memberHome);
    window->setRootViewController(navigation);
    window->makeKeyAndVisible();
    driver.settle();
}

void DevicesAppTest::TearDown() {
    window.reset();
    navigation.reset();
    memberHome.reset();
    testsupport::resetApplication(testsupport::Clock::Virtual);
    devices::BGSincoreBLEEngine::resetCentralMaker();
    platform::NSDate::setNowForTesting(std::nullopt);
    server.reset();
}

void DevicesAppTest::open(const std::shared_ptr<platform::UIViewController>& screen) {
    navigation->pushViewController(screen, true);
    driver.settle();
}

bool DevicesAppTest::waitFor(const std::function<bool()>& condition) {
    return testsupport::settleUntil(driver, condition);
}

bool DevicesAppTest::waitForReplies() {
    return waitFor([] { return platform::HTTPClient::shared().operationCount() == 0; });
}

std::shared_ptr<platform::UIViewController> DevicesAppTest::topScreen() const {
    return navigation->topViewController();
}

std::vector<sandbox::SqlRow> DevicesAppTest::sandboxRows(const std::string& sql) {
    sandbox::SandboxDatabase database(sandboxDirectory.path() / "sandbox.sqlite");
    return database.query(sql);
}

}  // namespace devicestest

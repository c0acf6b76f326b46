#include "tests/records/RecordsAppTest.h"

#include "launch/ApplicationScreens.h"
#include "app/core/MemberInfo.h"
#include "app/core/UserInfo.h"
#include "platform/foundation/NSCalendar.h"
#include "platform/foundation/NSDate.h"
#include "platform/net/HTTPClient.h"
#include "tests/support/HTTPSFixtureServer.h"
#include "tests/support/app/ApplicationReset.h"
#include "tests/support/app/SettleUntil.h"
#include "tests/tools/SandboxClient.h"

#include <fstream>

namespace recordstest {

void RecordsAppTest::SetUp() {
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
    setCurrentPatient("30001");

    window = std::make_shared<platform::UIWindow>();
    navigation = std::make_shared<platform::UINavigationController>(std::make_shared<BaseViewController>());
    window->setRootViewController(navigation);
    window->makeKeyAndVisible();
    driver.settle();
}

void RecordsAppTest::TearDown() {
    window.reset();
    navigation.reset();
    testsupport::resetApplication(testsupport::Clock::Virtual);
    platform::NSDate::setNowForTesting(std::nullopt);
    server.reset();
}

void RecordsAppTest::setNow(int year, int month, int day, int hour, int minute, int second) {
    platform::NSDate::setNowForTesting(platform::NSCalendar::dateFromComponents(
        {.year = year, .month = month, .day = day, .hour = hour, .minute = minute, .second = second}));
}

void RecordsAppTest::setCurrentPatient(const std::string& patientId) {
    MemberInfo::sharedMemberInfo().setMemberCurrentPatientId(patientId);
}

void RecordsAppTest::push(const std::shared_ptr<platform::UIViewController>& screen) {
    navigation->pushViewController(screen, true);
    driver.settle();
}

bool RecordsAppTest::waitForReplies() {
    return testsupport::settleUntil(driver, [] { return platform::HTTPClient::shared().operationCount() == 0; });
}

std::vector<sandbox::SqlRow> RecordsAppTest::sandboxRows(const std::string& sql) {
    sandbox::SandboxDatabase database(sandboxDirectory.path() / "sandbox.sqlite");
    return database.query(sql);
}

}  // namespace recordstest

/*
 * Sets the stage for the account tests: a picture storage server, a fixed staff member, a window
 * with the tested screen, and a wait for replies. The storage outlives a single test, so SetUp
 * clears its requests and notes how many it has answered. finishRequests measures against such
 * noted counts and then moves them forward, so each call covers only what came since the last.
 */
#include "tests/account/AccountTestSupport.h"

#include "app/core/UserInfo.h"
#include "app/screens/BaseViewController.h"
#include "app/screens/LoginManager.h"
#include "platform/net/HTTPClient.h"
#include "platform/ui/UIColor.h"
#include "tests/support/UntilTheTestsEnd.h"

namespace accounttest {

using namespace apptest;

testsupport::HTTPSFixtureServer& storage() {
    static std::unique_ptr<testsupport::HTTPSFixtureServer> instance;
    return testsupport::untilTheTestsEnd(instance, [] {
        return std::make_unique<testsupport::HTTPSFixtureServer>(
            testsupport::HTTPSFixtureServer::Options{.requireClientCertificate = false});
    });
}

void AccountTest::SetUp() {
    AppTest::SetUp();
    storage().clearRequests();
    storageAnsweredBefore = storage().answeredCount();
}

// One JSON member without braces, to be placed among other settings. Asking for the port also
// creates the storage when nobody has used it yet.
std::string AccountTest::moreSettings() const {
    return R"("IMAGE_UPLOAD_URL": "https://127.0.0.1:)" + std::to_string(storage().port()) + R"(/upload")";
}

// Only the audit status varies; tests compare sent ids with the fixed values 10005 and P10005.
void AccountTest::signIn(int auditStatus) {
    UserInfo& user = UserInfo::sharedInstance();
    user.setUserName("13800000003");
    user.setUserId("10005");
    user.setRealName("李已审核");
    user.setPatientName("李已审核");
    user.setPatientId("P10005");
    user.setAuditStatus(auditStatus);
    user.setHeadImgUrl("");
    user.setBranchStoreId("1001");
    user.setBranchStoreName("滨江店");
    user.setMainStoreName("康宁大药房");
}

void AccountTest::show(const std::shared_ptr<platform::UIViewController>& screen) {
    firstScreen = std::make_shared<BaseViewController>();
    auto nav = LoginManager::tabNavigation(firstScreen);
    window = std::make_shared<platform::UIWindow>();
    window->setRootViewController(nav);
    window->makeKeyAndVisible();
    // The first screen settles before the push, so the tested screen arrives on a finished stack,
    // as it would in use.
    driver.settle();
    nav->pushViewController(screen, false);
    driver.settle();
}

// Needs a window, so show must have run; the result is null if the root is not a navigation
// controller.
std::shared_ptr<platform::UINavigationController> AccountTest::navigation() const {
    return std::dynamic_pointer_cast<platform::UINavigationController>(window->rootViewController());
}

void AccountTest::storageTakesPictures(bool takes) {
    // The token is granted in both cases and names the same picture address. Only the storage's
    // reply to the POST, 200 or 500, separates success from failure.
    server().route("GET", apiPath("/images/qiniu/upToken"),
                   json(R"({"success":true,"error":0,"uptoken":"T1","imgName":"1-abc.jpg",)"
                        R"("imgUrl":"https://images.example/1-abc.jpg"})"));
    storage().route("POST", "/upload", testsupport::CannedReply(takes ? 200 : 500, "{}"));
}

std::shared_ptr<platform::UIImage> AccountTest::picture() {
    return platform::UIImage::imageWithColor(*platform::UIColor::redColor(), {4, 4});
}

void AccountTest::finishRequests(std::size_t answers, std::size_t storageAnswers) {
    // With 3 answers noted and 1 expected, the wait lasts until the count reaches 4. Requests the
    // server is holding back stay open, so the client may keep that many operations but no more.
    ASSERT_TRUE(waitForServer([&] {
        return server().answeredCount() >= answeredBefore + answers &&
               storage().answeredCount() >= storageAnsweredBefore + storageAnswers &&
               platform::HTTPClient::shared().operationCount() <= server().heldCount();
    }));
    // The counts actually reached are noted, not the ones expected. If the wait fails, the
    // assertion returns before this and the old ones stay.
    answeredBefore = server().answeredCount();
    storageAnsweredBefore = storage().answeredCount();
}

}  // namespace accounttest

/*
 * Gives the screen tests a running application that talks to a local HTTPS server. SetUp writes
 * the settings, resets the application and only then fetches the recording services; a test next
 * routes canned replies, calls launch() and drives the window through driver. Two kinds of time
 * meet here: waits on driver move the virtual clock, while replies arrive in real time and are
 * awaited by letRequestsFinish. The server outlives the single test, so its answers are counted
 * from answeredBefore, a baseline that has to be fresh before each new count.
 */
#include "tests/app/AppTestSupport.h"
#include "tests/support/app/SettleUntil.h"

#include "app/ui/LoadingView.h"
#include "launch/ApplicationScreens.h"
#include "platform/foundation/Log.h"
#include "platform/net/HTTPClient.h"
#include "platform/ui/UIAlertView.h"
#include "platform/ui/UITabBarController.h"
#include "tests/support/UntilTheTestsEnd.h"
#include "tests/support/app/ApplicationLaunch.h"
#include "tests/support/app/ApplicationReset.h"
#include "tests/support/app/OverlayTimeOut.h"

#include <chrono>
#include <fstream>
#include <thread>

namespace apptest {

testsupport::HTTPSFixtureServer& server() {
    static std::unique_ptr<testsupport::HTTPSFixtureServer> instance;
    return testsupport::untilTheTestsEnd(instance, [] { return std::make_unique<testsupport::HTTPSFixtureServer>(); });
}

std::string apiPath(const std::string& path) { return "/hollowmere/api" + path; }

// The HTTP status is 200 even for a refusal, which is told by the body alone; a failure of the
// transport needs its own CannedReply, such as a 503.
testsupport::CannedReply json(const std::string& body) {
    return testsupport::CannedReply(200, body, {{"Content-Type", "application/json"}});
}

// The password is pasted in unescaped, so it must hold no quote or backslash.
std::string sessionReply(int auditStatus, const std::string& password) {
    return R"({"success":true,"error":0,"password":")" + password + R"(","auditStatus":)" +
           std::to_string(auditStatus) +
           R"(,"patientName":"李已审核","realName":"李已审核","patientId1":"P10005","userId":"10005",)"
           R"("headImgUrl":"","branchStoreId":"1001","branchStoreName":"滨江店","mainStoreName":"康宁大药房",)"
           R"("roleId":2,"points":120,"measureTimes":36,"voipAccount":"810005","voipPwd":"vp"})";
}

std::string failureReply(int error) {
    return R"({"success":false,"error":)" + std::to_string(error) + R"(,"msg":"refused"})";
}

void AppTest::SetUp() {
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // reset below. The comma is added only for extra members, which keeps the JSON valid in both
    // cases.
    std::ofstream(dataDirectory.path() / "settings.json")
        << R"({"HOST_RELEASE": "127.0.0.1:)" << server().port() << '"'
        << (moreSettings().empty() ? "" : ", " + moreSettings()) << "}";
    testsupport::resetApplication(testsupport::Clock::Virtual);
    // These casts follow the reset so that they see the instances the test will use; a shared
    // instance of another type would leave the pointer null.
    device = std::dynamic_pointer_cast<RecordingRVDevice>(RVDevice::sharedInstance());
    community = std::dynamic_pointer_cast<RecordingCommunityService>(CommunityService::sharedInstance());
    customerService = std::dynamic_pointer_cast<RecordingCustomerServiceChat>(CustomerServiceChat::sharedInstance());
    platform::HTTPClient::shared().setCertificateAuthorityFile(testsupport::HTTPSFixtureServer::authorityFile());
    server().clearRequests();
    answeredBefore = server().answeredCount();
    registerApplicationScreens();
    platform::Log::setSink([this](platform::LogLevel, std::string_view line) { logLines.emplace_back(line); });
}

void AppTest::TearDown() {
    // Held replies are let go only after the reset, not while the test's screens still stand.
    testsupport::resetApplication(testsupport::Clock::Virtual);
    server().releaseHeld();
}

void AppTest::launch() {
    auto launched = testsupport::launchApplication();
    window = launched.window;
    delegate = launched.delegate;
    driver.settle();
}

bool AppTest::waitForServer(const std::function<bool()>& condition) {
    return testsupport::settleUntil(driver, condition);
}

bool AppTest::waitForOverlayToEnd() {
    auto shown = [] { return LoadingView::shareInstance()->isShowing(); };
    // 22 steps of 0.5 s make 11 s, one more than the time-out, so false means the overlay outlived
    // it. With no overlay the clock does not move.
    for (int step = 0; shown() && step < 22; ++step) driver.wait(0.5);  // its time-out is 10 s
    return !shown();
}

void AppTest::letRequestsFinish(std::size_t answers) {
    driver.wait(0.5);
    // Every request still in flight is one the server holds: the replies
    // counted have crossed to the main loop and were handled.
    ASSERT_TRUE(waitForServer([&] {
        // With a baseline of 7 and one answer expected, the count must reach 8. A failure here
        // returns from this method only; the calling test goes on.
        return server().answeredCount() >= answeredBefore + answers &&
               platform::HTTPClient::shared().operationCount() <= server().heldCount();
    }));
}

std::shared_ptr<platform::UIViewController> AppTest::topScreen() const { return window->topViewController(); }

std::vector<std::string> AppTest::alertTexts() const {
    // With no alert up, this throws ScreenDriverError rather than yielding an empty list.
    auto alert = driver.findByType<platform::UIAlertView>();
    std::vector<std::string> texts = {alert->title(), alert->message()};
    for (int i = 0; i < alert->numberOfButtons(); ++i) texts.push_back(alert->buttonTitleAtIndex(i));
    return texts;
}

bool AppTest::toastShown(const std::string& text) const { return testsupport::toastShown(window, text); }

std::vector<std::string> AppTest::tabTitles() const {
    // An empty list means that the top screen is no tab bar controller, which tests use to show
    // that the main screen did not open.
    auto tabs = std::dynamic_pointer_cast<platform::UITabBarController>(topScreen());
    if (!tabs) return {};
    std::vector<std::string> titles;
    for (const auto& button : tabs->tabBar()->buttons())
        titles.push_back(button->currentTitle() + (button->isSelected() ? " (selected)" : ""));
    return titles;
}

}  // namespace apptest

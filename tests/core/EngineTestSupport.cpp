/*
 * Points the application at a local HTTPS server for each test and waits until its requests are
 * handled. The server outlives single tests and so does its count of answers, so SetUp notes the
 * count and settleAfterAnswers measures from there. Toast checks read label texts from the
 * window's view tree.
 */
#include "tests/core/EngineTestSupport.h"

#include "app/core/UserInfo.h"
#include "platform/net/HTTPClient.h"
#include "platform/ui/UILabel.h"
#include "tests/support/MainLoopWait.h"
#include "tests/support/UntilTheTestsEnd.h"
#include "tests/support/app/ApplicationReset.h"

#include <fstream>

namespace coretest {

testsupport::HTTPSFixtureServer& server() {
    static std::unique_ptr<testsupport::HTTPSFixtureServer> instance;
    return testsupport::untilTheTestsEnd(instance, [] { return std::make_unique<testsupport::HTTPSFixtureServer>(); });
}

std::string apiPath(const std::string& path) { return "/hollowmere/api" + path; }

void EngineTest::SetUp() {
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // reset. Asking for the settings also starts the server if it is not yet running, since they
    // contain its port.
    std::ofstream(dataDirectory.path() / "settings.json") << settings();
    testsupport::resetApplication(testsupport::Clock::Real);
    platform::HTTPClient::shared().setCertificateAuthorityFile(testsupport::HTTPSFixtureServer::authorityFile());
    server().clearRequests();
    answeredBefore = server().answeredCount();
    freshWindow();
    platform::Log::setSink([this](platform::LogLevel, std::string_view line) { logLines.emplace_back(line); });
}

std::string EngineTest::settings() const {
    return R"({"HOST_RELEASE": "127.0.0.1:)" + std::to_string(server().port()) + R"("})";
}

void EngineTest::TearDown() {
    // No handler of this test may run once its state is gone.
    testsupport::resetApplication(testsupport::Clock::Real);
    // Held replies are let go only after the reset, for the reason given above.
    server().releaseHeld();
}

bool EngineTest::waitFor(const std::function<bool()>& condition) { return testsupport::runMainLoopUntil(condition, 5); }

void EngineTest::settleAfterAnswers(std::size_t answers) {
    // Every request still in flight is one the server holds: the replies
    // counted have crossed to the main loop and were handled.
    ASSERT_TRUE(waitFor([&] {
        // With 7 answers noted in SetUp and 2 asked for, this waits for a count of 9. A timeout
        // fails the test but returns only from this helper, so the test body runs on.
        return server().answeredCount() >= answeredBefore + answers &&
               platform::HTTPClient::shared().operationCount() <= server().heldCount();
    }));
}

namespace {

void collectLabels(const std::shared_ptr<platform::UIView>& view, std::vector<std::string>& texts) {
    // A view's own text comes before those of its children. Every label in the window is
    // collected, whatever it belongs to.
    if (auto label = std::dynamic_pointer_cast<platform::UILabel>(view)) texts.push_back(label->text());
    for (const auto& child : view->subviews()) collectLabels(child, texts);
}

}  // namespace

std::vector<std::string> EngineTest::toasts() const {
    std::vector<std::string> texts;
    collectLabels(window, texts);
    return texts;
}

bool EngineTest::toastShown(const std::string& text) const {
    for (const auto& shown : toasts())
        if (shown == text) return true;
    return false;
}

void EngineTest::freshWindow() {
    window = std::make_shared<platform::UIWindow>();
    window->makeKeyAndVisible();
}

void EngineTest::signIn(const std::string& userId, const std::string& branchStoreId) {
    UserInfo::sharedInstance().setUserId(userId);
    UserInfo::sharedInstance().setBranchStoreId(branchStoreId);
}

}  // namespace coretest

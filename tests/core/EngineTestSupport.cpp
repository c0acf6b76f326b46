#include "tests/core/EngineTestSupport.h"

#include "app/core/UserInfo.h"
#include "platform/foundation/KeychainStore.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/foundation/Settings.h"
#include "platform/net/HTTPClient.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIScreen.h"
#include "tests/support/MainLoopWait.h"

#include <fstream>

namespace coretest {

testsupport::HTTPSFixtureServer& server() {
    static testsupport::HTTPSFixtureServer instance;
    return instance;
}

std::string apiPath(const std::string& path) { return "/hollowmere/api" + path; }

void EngineTest::SetUp() {
    std::ofstream(dataDirectory.path() / "settings.json")
        << R"({"HOST_RELEASE": "127.0.0.1:)" << server().port() << R"("})";
    platform::Settings::shared().reload();
    platform::NSUserDefaults::standardUserDefaults().reload();
    platform::KeychainStore::shared().reload();
    UserInfo::sharedInstance().removeAll();

    platform::HTTPClient::shared().setCertificateAuthorityFile(testsupport::HTTPSFixtureServer::authorityFile());
    platform::HTTPClient::shared().reachability().setReachable(true);
    server().clearRequests();
    answeredBefore = server().answeredCount();

    loop.setVirtualClock(false);
    loop.reset();
    platform::UIApplication::sharedApplication().reset();
    platform::UIScreen::mainScreen().setBounds(platform::CGRectMake(0, 0, 375, 667));
    freshWindow();
    platform::Log::setSink([this](platform::LogLevel, std::string_view line) { logLines.emplace_back(line); });
}

void EngineTest::TearDown() {
    // No handler of this test may run once its state is gone.
    platform::HTTPClient::shared().cancelOperations([](const platform::HTTPOperation&) { return true; });
    server().releaseHeld();
    platform::Log::setSink({});
    platform::UIApplication::sharedApplication().reset();
    loop.reset();
}

bool EngineTest::waitFor(const std::function<bool()>& condition) { return testsupport::runMainLoopUntil(condition, 5); }

void EngineTest::settleAfterAnswers(std::size_t answers) {
    waitFor([&] { return server().answeredCount() >= answeredBefore + answers; });
    // Let the replies cross to the main loop and their handlers run.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
    testsupport::runMainLoopUntil([&] { return std::chrono::steady_clock::now() >= until; }, 1);
}

namespace {

void collectLabels(const std::shared_ptr<platform::UIView>& view, std::vector<std::string>& texts) {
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

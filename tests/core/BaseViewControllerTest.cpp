// The base screen in a real navigation stack on the key window: going back,
// the loading overlay and the audit gate.

#include "app/screens/BaseViewController.h"
#include "app/screens/NavigationRegistry.h"
#include "app/ui/ColorConstants.h"
#include "app/ui/LoadingView.h"
#include "platform/foundation/Log.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UINavigationController.h"
#include "tests/foundation/TemporaryDirectory.h"
#include "tests/support/app/ApplicationReset.h"
#include "tests/ui/UiTestSupport.h"

#include <gmock/gmock.h>

namespace {

// The test screens add nothing to the base class. They differ only in type, which is what a pop
// class, or the cast after a push, tells apart.
class RootScreen : public BaseViewController {};
class MiddleScreen : public BaseViewController {};
class OtherScreen : public BaseViewController {};
class AuditInfoScreen : public BaseViewController {};

class BaseViewControllerTest : public uitest::UiTest {
protected:
    // The application reset sits inside the base fixture's set-up and tear-down, so the base
    // fixture is up during both resets. Keep the two orders mirrored.
    void SetUp() override {
        UiTest::SetUp();
        testsupport::resetApplication(testsupport::Clock::Virtual);
    }
    void TearDown() override {
        testsupport::resetApplication(testsupport::Clock::Virtual);
        UiTest::TearDown();
    }

    // A navigation stack of the screens, root first, shown on the window.
    std::shared_ptr<platform::UINavigationController> stack(
        const std::vector<std::shared_ptr<BaseViewController>>& screens) {
        // The first screen becomes the root, so the list must hold at least one: front() on an
        // empty vector is undefined.
        auto navigation = std::make_shared<platform::UINavigationController>(screens.front());
        show(navigation);
        // Counting starts at 1 because screen 0 is already in the stack as its root.
        for (std::size_t i = 1; i < screens.size(); ++i) navigation->pushViewController(screens[i], false);
        driver.settle();
        return navigation;
    }
    // The overlay is one shared instance, whichever screen it is shown over. That is why
    // overlayShown() needs no screen to ask about.
    void showOverlay(const std::shared_ptr<BaseViewController>& screen) {
        LoadingView::shareInstance()->showInView(screen->view());
        driver.settle();
    }
    bool overlayShown() const { return LoadingView::shareInstance()->isShowing(); }

    foundation_test::DataDirectory dir;
};

// Each case starts from three screens with the overlay up on the top one. The expected depth is
// what back() leaves, so 3 means that nothing was popped.
TEST_F(BaseViewControllerTest, BackGoesToTheFirstScreenOfTheClassFromTheRoot) {
    struct Case {
        std::string name;
        BaseViewController::ScreenClass popVCClass;
        // Puts a second RootScreen at index 1, which makes the direction of the search visible. In
        // the stack Root, Root, Other a search from the root leaves 1 screen, while one from the
        // top would leave 2.
        bool middleIsRootClass;
        std::size_t expectedDepth;
    };
    // An empty class means one step back, from 3 to 2. The base class matches every screen here,
    // so the first match is the root and the depth is 1. A class that no screen has leaves all 3
    // in place.
    const std::vector<Case> cases = {
        {"one back", {}, false, 2},
        {"to the root", BaseViewController::screenClass<RootScreen>(), false, 1},
        {"first match from the root", BaseViewController::screenClass<RootScreen>(), true, 1},
        {"base class matches subclasses", BaseViewController::screenClass<BaseViewController>(), false, 1},
        {"not in the stack", BaseViewController::screenClass<AuditInfoScreen>(), false, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The explicit conversion gives the conditional operator a common type, since pointers to
        // RootScreen and MiddleScreen do not convert to each other.
        std::shared_ptr<BaseViewController> middle =
            c.middleIsRootClass ? std::shared_ptr<BaseViewController>(std::make_shared<RootScreen>())
                                : std::make_shared<MiddleScreen>();
        auto top = std::make_shared<OtherScreen>();
        auto navigation = stack({std::make_shared<RootScreen>(), middle, top});
        // The overlay is up even in the case that pops nothing, so the last check shows that
        // back() takes it down whether or not a screen goes.
        showOverlay(top);
        top->setPopVCClass(c.popVCClass);
        top->back();
        driver.settle();
        EXPECT_EQ(navigation->viewControllers().size(), c.expectedDepth);
        EXPECT_FALSE(overlayShown());
    }
}

TEST_F(BaseViewControllerTest, TheBackButtonGoesBackAndTheBackgroundIsThePalettes) {
    auto root = std::make_shared<RootScreen>();
    auto top = std::make_shared<OtherScreen>();
    auto navigation = stack({root, top});
    EXPECT_EQ(top->view()->backgroundColor(), ColorConstants::colorBg());
    // This goes through the driver instead of calling back() on the screen. No pop class is set,
    // so one screen goes and the depth falls from 2 to 1.
    driver.back();
    driver.settle();
    EXPECT_EQ(navigation->viewControllers().size(), 1u);
}

TEST_F(BaseViewControllerTest, OverlayStaysUntilNoRequestIsPending) {
    auto root = std::make_shared<RootScreen>();
    stack({root});
    showOverlay(root);
    std::vector<std::string> console;
    // The sink is set after the stack and the overlay are up, so only lines logged from here on
    // are collected. It holds a reference to the local vector and has to be replaced before that
    // vector goes out of scope. The checks in between are EXPECTs, which do not leave the function
    // when they fail.
    platform::Log::setSink([&console](platform::LogLevel, std::string_view line) { console.emplace_back(line); });
    // The argument is the number of requests still pending. The overlay is checked straight after
    // the calls without settling, so hiding it may not be put off to a later turn of the main
    // loop.
    root->checkRequestDidLoad(2);
    root->checkRequestDidLoad(1);
    EXPECT_TRUE(overlayShown());
    root->checkRequestDidLoad(0);
    EXPECT_FALSE(overlayShown());
    platform::Log::setSink({});
    // Each count is written to the console, and a last line once none is pending.
    EXPECT_THAT(console, testing::ElementsAre("requests pending: 2", "requests pending: 1", "requests pending: 0",
                                              "all requests of the screen are done"));
}

TEST_F(BaseViewControllerTest, AuditGateOpensOnlyForAnApprovedQualification) {
    struct Case {
        std::optional<std::int64_t> status;
        bool open;
        std::string shown;
    };
    const std::vector<Case> cases = {
        {3, true, ""},
        {4, true, ""},
        {1, false, "请您耐心等待，我们将尽快完成审核工作。"},
        {2, false, "您的认证信息未审核通过，请联系Veltrona客服。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status.value_or(-1));
        auto root = std::make_shared<RootScreen>();
        stack({root});
        // The status lives in the shared user record, not in the screen, and must be set before
        // the gate is asked. The gate answers at once, while its message is looked for only after
        // settling.
        UserInfo::sharedInstance().setAuditStatus(c.status);
        EXPECT_EQ(root->isAudit(), c.open);
        driver.settle();
        // An approved status has no message to find or dismiss, so the alert steps apply only to
        // the refused ones.
        if (c.shown.empty()) continue;
        EXPECT_TRUE(driver.isShowing(c.shown));
        driver.chooseAlertButton("知道了");
        driver.settle();
        EXPECT_FALSE(driver.isShowing(c.shown));
    }
}

TEST_F(BaseViewControllerTest, MissingAuditOffersTheAuditScreen) {
    // Registers a factory for the audit screen's key that makes the local class, so the pushed
    // screen can be recognised by its type below.
    NavigationRegistry::shared().add(screenkey::kAuditInfo,
                                     [](const ScreenArguments&) { return std::make_shared<AuditInfoScreen>(); });
    for (const std::string button : {"取消", "马上填写"}) {
        SCOPED_TRACE(button);
        auto root = std::make_shared<RootScreen>();
        auto navigation = stack({root});
        UserInfo::sharedInstance().setAuditStatus(0);
        EXPECT_FALSE(root->isAudit());
        driver.settle();
        EXPECT_TRUE(driver.isShowing("为了确保您正常使用，建议您完善个人信息。"));
        driver.chooseAlertButton(button);
        // Both buttons get the same wait, so the depth of 1 after the refusal is read at the same
        // point where the other button gives 2.
        driver.wait(1);
        const bool pushed = button == "马上填写";
        ASSERT_EQ(navigation->viewControllers().size(), pushed ? 2u : 1u);
        if (pushed) {
            EXPECT_TRUE(std::dynamic_pointer_cast<AuditInfoScreen>(navigation->viewControllers().back()));
        }
    }
}

// Each call sets a pair, a spacer of width 5 and then the button. Two calls must still leave 2
// items, the button being the later one; adding instead of replacing would leave 4.
TEST_F(BaseViewControllerTest, RightItemIsReplacedNotAdded) {
    auto root = std::make_shared<RootScreen>();
    stack({root});
    root->addRightBarButtonItem("保存", [] {});
    root->addRightBarButtonItem("完成", [] {});
    const auto& items = root->navigationItem().rightBarButtonItems;
    // A fatal check, because the lines below index both items.
    ASSERT_EQ(items.size(), 2u);
    EXPECT_TRUE(items[0]->isSpace());
    EXPECT_EQ(items[0]->width, 5);
    EXPECT_EQ(items[1]->title, "完成");
    // The bar shows the title in white, in the 14-point font.
    auto shown = std::dynamic_pointer_cast<platform::UIButton>(platform::UIBarButtonItem::viewForItem(items[1]));
    // The cast gives null if the item is not shown as a UIButton, and the test must stop before
    // using it.
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->titleLabel()->font()->pointSize(), 14);
    EXPECT_EQ(*shown->titleColorForState(platform::UIControlState::Normal), *platform::UIColor::whiteColor());
}

}  // namespace

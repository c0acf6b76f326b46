// The web page screen in a navigation stack on the key window.

#include "app/screens/WebVC.h"
#include "app/ui/LoadingView.h"

#include "platform/net/Reachability.h"
#include "platform/ui/UINavigationController.h"
#include "tests/foundation/TemporaryDirectory.h"
#include "tests/support/app/ApplicationReset.h"
#include "tests/ui/UiTestSupport.h"

using namespace platform;

namespace {

class ListScreen : public BaseViewController {};

class WebVCTest : public uitest::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        testsupport::resetApplication(testsupport::Clock::Virtual);
        navigation = std::make_shared<UINavigationController>(std::make_shared<ListScreen>());
        show(navigation);
    }
    void TearDown() override {
        testsupport::resetApplication(testsupport::Clock::Virtual);
        UiTest::TearDown();
    }

    std::shared_ptr<WebVC> open(const std::optional<std::string>& address) {
        auto page = std::make_shared<WebVC>();
        page->barTitle = "门店公告";
        page->url = address;
        navigation->pushViewController(page, false);
        driver.settle();
        return page;
    }

    foundation_test::DataDirectory dir;
    std::shared_ptr<UINavigationController> navigation;
};

TEST_F(WebVCTest, LoadsThePageUnderItsTitleAndAFastPageNeverShowsTheOverlay) {
    auto page = open("https://notice.example/1.html");
    EXPECT_EQ(page->navigationItem().title, "门店公告");
    EXPECT_EQ(page->web()->requests(), std::vector<std::string>{"https://notice.example/1.html"});
    EXPECT_EQ(page->web()->frame(), page->view()->bounds());
    driver.wait(0.5);
    page->web()->finishLoading();
    driver.wait(2);
    EXPECT_FALSE(LoadingView::shareInstance()->isShowing());
}

TEST_F(WebVCTest, SlowPageShowsTheOverlayAfterASecondUntilItTimesOut) {
    open("https://notice.example/slow.html");
    driver.wait(1.1);
    EXPECT_TRUE(LoadingView::shareInstance()->isShowing());
    driver.wait(9);
    EXPECT_FALSE(LoadingView::shareInstance()->mask());
    EXPECT_TRUE(driver.isShowing("请求超时"));
}

TEST_F(WebVCTest, WithoutNetworkWarnsAndAnInvalidAddressLoadsNothing) {
    Reachability::shared()->setReachable(false);
    auto page = open("notice.example/1.html");
    EXPECT_TRUE(page->web()->requests().empty());
    const auto& overlays = window->subviews();
    bool warned = false;
    for (const auto& view : overlays) {
        for (const auto& child : view->subviews()) {
            if (auto label = std::dynamic_pointer_cast<UILabel>(child))
                warned = warned || label->text() == "网络连接错误";
        }
    }
    EXPECT_TRUE(warned);
    EXPECT_TRUE(open(std::nullopt)->web()->requests().empty());
}

}  // namespace

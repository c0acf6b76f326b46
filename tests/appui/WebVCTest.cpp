// The web page screen in a navigation stack on the key window, its pages
// fetched over HTTPS from the fixture server, and its loading overlay, which
// only a finished load hides.

#include "app/screens/WebVC.h"
#include "app/ui/LoadingView.h"

#include "platform/net/HTTPClient.h"
#include "platform/net/Reachability.h"
#include "platform/ui/UINavigationController.h"
#include "tests/foundation/TemporaryDirectory.h"
#include "tests/support/HTTPSFixtureServer.h"
#include "tests/support/app/ApplicationReset.h"
#include "tests/support/app/SettleUntil.h"
#include "tests/ui/UiTestSupport.h"

using namespace platform;

namespace {

// An empty screen, used as the root under the pages and as the cover that the first test pushes
// over a loaded page so that going back uncovers it.
class ListScreen : public BaseViewController {};

class WebVCTest : public uitest::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        // With the virtual clock, settling lets no seconds pass: the overlay's one-second delay
        // runs out when a test calls driver.wait, however long the real fetch takes.
        testsupport::resetApplication(testsupport::Clock::Virtual);
        HTTPClient::shared().setCertificateAuthorityFile(testsupport::HTTPSFixtureServer::authorityFile());
        // The body holds an entity and the head a title, so the first test can check that &amp; is
        // shown as a plain & and that the text after the address starts with the body, not the
        // title.
        server.route("GET", "/1.html",
                     testsupport::CannedReply(200, "<html><head><title>公告</title></head><body><p>本周&amp;下周"
                                                   " 门店照常营业</p></body></html>"));
        navigation = std::make_shared<UINavigationController>(std::make_shared<ListScreen>());
        show(navigation);
    }
    void TearDown() override {
        testsupport::resetApplication(testsupport::Clock::Virtual);
        UiTest::TearDown();
    }

    // Pushes a page without animation and settles once. The title and address are set before the
    // push, so they are in place when the screen comes up. The load may still be running on
    // return, so a test that needs its end must call pageArrived; std::nullopt gives a page
    // without an address.
    std::shared_ptr<WebVC> open(const std::optional<std::string>& address) {
        auto page = std::make_shared<WebVC>();
        page->barTitle = "门店公告";
        page->url = address;
        navigation->pushViewController(page, false);
        driver.settle();
        return page;
    }

    // Waits for the end of loading, not for success: a load that fails, such as the unreachable
    // address below, passes as well. What the page shows has to be checked separately.
    bool pageArrived(const std::shared_ptr<WebVC>& page) {
        return testsupport::settleUntil(driver, [&] { return !page->web()->isLoading(); });
    }

    foundation_test::DataDirectory dir;
    testsupport::HTTPSFixtureServer server{{.requireClientCertificate = false}};
    std::shared_ptr<UINavigationController> navigation;
};

TEST_F(WebVCTest, AFastPageShowsNoOverlayButComingBackToItShowsTheOverlayUntilItsTimeOut) {
    const std::string address = server.url("/1.html");
    auto page = open(address);
    EXPECT_EQ(page->navigationItem().title, "门店公告");
    EXPECT_EQ(page->web()->requests(), std::vector<std::string>{address});
    EXPECT_EQ(page->web()->frame(), page->view()->bounds());
    ASSERT_TRUE(pageArrived(page));
    EXPECT_TRUE(driver.isShowing(address + " 本周&下周 门店照常营业"));
    // Two seconds are well past the one-second delay, so an overlay that the finished load had
    // failed to call off would be showing by now.
    driver.wait(2);
    EXPECT_FALSE(LoadingView::shareInstance()->isShowing());
    // Coming back to the loaded page: no load hides the overlay any more.
    navigation->pushViewController(std::make_shared<ListScreen>(), false);
    driver.back();
    driver.wait(1.1);
    EXPECT_TRUE(LoadingView::shareInstance()->isShowing());
    // The list of requests covers the page's whole life, so a count still at one means that going
    // back fetched nothing.
    EXPECT_EQ(page->web()->requests().size(), 1u) << "the page is not loaded again";
    // Together with the 1.1 s above this makes 10.1 s since the return, by which time the overlay
    // has given up and the time-out message has taken its place.
    driver.wait(9);
    EXPECT_FALSE(LoadingView::shareInstance()->mask());
    EXPECT_TRUE(driver.isShowing("请求超时"));
}

TEST_F(WebVCTest, SlowPageShowsTheOverlayAfterASecondUntilItTimesOut) {
    server.route("GET", "/slow.html", testsupport::CannedReply(200, "<p>慢</p>").heldUntilReleased());
    auto page = open(server.url("/slow.html"));
    // The clock is virtual: the request must be at the server, held, before
    // the seconds pass, or the release below would come before it.
    ASSERT_TRUE(testsupport::settleUntil(driver, [&] { return server.heldCount() == 1; }));
    driver.wait(1.1);
    EXPECT_TRUE(LoadingView::shareInstance()->isShowing());
    driver.wait(9);
    EXPECT_FALSE(LoadingView::shareInstance()->mask());
    EXPECT_TRUE(driver.isShowing("请求超时"));
    // The reply was held throughout, so the load ends only here, after the overlay has already
    // gone.
    server.releaseHeld();
    ASSERT_TRUE(pageArrived(page));
}

TEST_F(WebVCTest, APageOfAnyStatusIsShownAndOneThatCannotBeReachedLeavesTheOverlayToItsTimeOut) {
    server.route("GET", "/gone.html", testsupport::CannedReply(404, "<h1>没有这个页面</h1>"));
    auto gone = open(server.url("/gone.html"));
    ASSERT_TRUE(pageArrived(gone));
    EXPECT_TRUE(driver.isShowing("没有这个页面"));
    // The 404 reply counts as a finished load, so it keeps the overlay away just as a 200 does.
    driver.wait(2);
    EXPECT_FALSE(LoadingView::shareInstance()->isShowing());
    driver.back();

    auto unreachable = open("https://127.0.0.1:1/notice.html");
    // Passes because the connection fails and loading stops; no page has come. The overlay is then
    // checked at 1.1 s and again at 10.1 s, since a failed load does not hide it.
    ASSERT_TRUE(pageArrived(unreachable));
    EXPECT_FALSE(driver.isShowing("网络连接错误")) << "the failed load is not answered";
    driver.wait(1.1);
    EXPECT_TRUE(LoadingView::shareInstance()->isShowing());
    driver.wait(9);
    EXPECT_FALSE(LoadingView::shareInstance()->mask());
    EXPECT_TRUE(driver.isShowing("请求超时"));
}

TEST_F(WebVCTest, WithoutNetworkWarnsAndAnInvalidOrLocalAddressLoadsNothing) {
    // Must come before the page is opened, because the warning is looked for right after the push.
    Reachability::shared()->setReachable(false);
    auto page = open("notice.example/1.html");
    EXPECT_TRUE(page->web()->requests().empty());
    const auto& overlays = window->subviews();
    bool warned = false;
    // The warning is a label directly inside one of the window's subviews, so the search goes one
    // level down. Once found, warned stays true whatever the later labels say.
    for (const auto& view : overlays) {
        for (const auto& child : view->subviews()) {
            if (auto label = std::dynamic_pointer_cast<UILabel>(child))
                warned = warned || label->text() == "网络连接错误";
        }
    }
    EXPECT_TRUE(warned);
    // Nothing to load: the overlay comes a second later all the same.
    driver.wait(1.1);
    EXPECT_TRUE(LoadingView::shareInstance()->isShowing());
    EXPECT_TRUE(open(std::nullopt)->web()->requests().empty());
    // An address from the server that names a local file or a script is not loaded.
    EXPECT_TRUE(open("file:///etc/passwd")->web()->requests().empty());
    EXPECT_TRUE(open("javascript:alert(1)")->web()->requests().empty());
}

}  // namespace

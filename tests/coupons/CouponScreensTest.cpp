// The member's coupons over HTTPS to the sandbox: the empty pocket, the offer
// pop-up cycling through three offers and handing one over (once, even when
// fetching the new coupon failed; closing then sends nothing and the next
// pull-down lists it), no offer, the rows' stamps and grey
// pictures, taps on rows, the detail's validity line and web rows, a verified
// coupon shown used from the next pull-down, paging (a failed pull-up asks
// for its page again, a pull-down empties the list at once, rows are listed
// as the pages bring them), and replies that reach the business logic that
// asked; a failed first load of either list and its loading overlay.

#include "app/coupons/CouponCell.h"
#include "app/coupons/CouponDetailVC.h"
#include "app/coupons/CouponListVC.h"
#include "app/coupons/CouponVerificationVC.h"
#include "app/screens/WebVC.h"
#include "app/ui/ColorConstants.h"
#include "app/ui/LoadingView.h"
#include "app/ui/refresh/ScrollViewRefresh.h"
#include "platform/net/HTTPClient.h"
#include "tests/coupons/CouponsStage.h"
#include "tests/support/app/OverlayTimeOut.h"

#include <set>

namespace couponstest {

namespace {

using coupons::CouponCell;
using coupons::CouponDetailVC;
using coupons::CouponListVC;

class CouponScreensTest : public CouponsStage {
protected:
    std::shared_ptr<CouponListVC> openList() {
        auto list = openByKey<CouponListVC>("CouponListVC");
        EXPECT_TRUE(list);
        EXPECT_TRUE(waitForReplies());
        return list;
    }
    // A failed request leaves the pop-up's own loading indicator over the window until its time-out.
    bool indicatorEndsWithItsTimeOut(const std::shared_ptr<CouponListVC>& list) {
        return testsupport::overlayStaysUntilItsTimeOut(driver, list->couponView->loadingView);
    }
    std::string offered(const std::shared_ptr<CouponListVC>& list) {
        return list->couponView ? list->couponView->labelCouponName->text() : "";
    }
    // Used coupons of the member, listed before the seeded ones (the newest first).
    void addUsedCoupons(int count) {
        for (int n = 0; n < count; ++n)
            sandboxRows(
                "INSERT INTO member_coupons (coupon_id, coupon_lib_id, user_id, branch_store_id, state,"
                " validity_from, validity_to) VALUES ('7" +
                std::to_string(1000 + n) + "', 'L1002', 20001, '1001', 2, '2016-01-01', '2016-02-01')");
    }
    std::int64_t couponsInSandbox() {
        return sandboxRows("SELECT COUNT(*) AS n FROM member_coupons WHERE user_id = 20001").at(0).integer("n");
    }
};

TEST_F(CouponScreensTest, FromTheEmptyPocketAnOfferIsHandedOverAndListedFirst) {
    sandboxRows("DELETE FROM member_coupons WHERE user_id = 20001");
    auto list = openList();
    EXPECT_TRUE(driver.isShowing("口袋空空"));
    EXPECT_TRUE(driver.isShowing("以后有活动第一个想到你"));
    EXPECT_FALSE(list->tableView);

    driver.tap("发现");
    ASSERT_TRUE(waitForReplies());
    std::vector<std::string> names{offered(list)};
    for (int tap = 0; tap < 3; ++tap) {
        driver.tap("换一个");
        ASSERT_TRUE(waitForReplies());
        names.push_back(offered(list));
    }
    EXPECT_EQ(names, (std::vector<std::string>{"维生素满100减20", "口罩8折券", "血糖仪立减50", "维生素满100减20"}));
    EXPECT_TRUE(driver.isShowing("购买维生素类产品满100元可用"));

    driver.tap("立即领取");
    ASSERT_TRUE(waitForReplies());
    auto detail = std::dynamic_pointer_cast<CouponDetailVC>(topScreen());
    ASSERT_TRUE(detail);
    EXPECT_EQ(detail->couponDetail->couponName, "维生素满100减20");
    EXPECT_TRUE(driver.isShowing("维生素满100减20"));
    EXPECT_EQ(couponsInSandbox(), 1);
    EXPECT_TRUE(list->couponView->mask->isHidden());

    driver.back();
    ASSERT_TRUE(list->tableView);
    EXPECT_FALSE(driver.isShowing("口袋空空"));
    auto rows = rowTexts(*list->tableView);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].rfind("维生素满100减20 有效期：", 0), 0u) << rows[0];
    // A pull-down brings the same coupon from the server: it is listed once.
    pullDown(list->tableView);
    EXPECT_EQ(rowTexts(*list->tableView).size(), 1u);
}

TEST_F(CouponScreensTest, ASavedCouponIsNeverSavedTwiceWhenFetchingItFailed) {
    auto list = openList();
    driver.tap("发现");
    ASSERT_TRUE(waitForReplies());
    const std::int64_t before = couponsInSandbox();
    // The server forgets every coupon it issues: fetching the new one fails.
    sandboxRows(
        "CREATE TRIGGER forget AFTER INSERT ON member_coupons BEGIN"
        " UPDATE member_coupons SET coupon_lib_id = 'gone' WHERE id = NEW.id; END");
    driver.tap("立即领取");
    list->couponView->buttonSaveClickAction();  // while the save runs: nothing
    ASSERT_TRUE(waitForReplies());
    EXPECT_EQ(couponsInSandbox(), before + 1);
    EXPECT_TRUE(driver.isShowing("资源不存在"));
    EXPECT_TRUE(indicatorEndsWithItsTimeOut(list));
    EXPECT_TRUE(driver.isShowing("立即领取"));
    driver.wait(2);

    driver.tap("立即领取");  // asks for the coupon again, saves nothing
    ASSERT_TRUE(waitForReplies());
    EXPECT_EQ(couponsInSandbox(), before + 1);
    EXPECT_EQ(topScreen(), list);
    EXPECT_TRUE(indicatorEndsWithItsTimeOut(list));

    // Closing sends nothing and leaves the list as it was; the next pull-down lists the new coupon.
    sandboxRows("DROP TRIGGER forget");
    sandboxRows("UPDATE member_coupons SET coupon_lib_id = 'L1001' WHERE coupon_lib_id = 'gone'");
    const auto listed = rowTexts(*list->tableView);
    driver.tap(list->couponView->buttonClose);
    EXPECT_EQ(platform::HTTPClient::shared().operationCount(), 0u);
    EXPECT_FALSE(list->couponView->superview());
    EXPECT_EQ(rowTexts(*list->tableView), listed);
    pullDown(list->tableView);
    EXPECT_EQ(rowTexts(*list->tableView).size(), static_cast<std::size_t>(before + 1));
}

TEST_F(CouponScreensTest, NoOfferShowsTheAlertAndAFailedFirstRequestLeavesNothingOverTheList) {
    setMember("20002");
    auto list = openList();
    EXPECT_TRUE(driver.isShowing("口袋空空"));
    driver.tap("发现");
    ASSERT_TRUE(waitForReplies());
    EXPECT_TRUE(driver.isShowing("未发现合适的优惠劵"));
    driver.chooseAlertButton("知道了");
    EXPECT_FALSE(list->couponView->superview());
    EXPECT_TRUE(list->couponView->mask->isHidden());

    // A member of another store: the offer is refused.
    setMember("20003");
    driver.tap("发现");
    ASSERT_TRUE(waitForReplies());
    EXPECT_TRUE(driver.isShowing("禁止访问"));
    EXPECT_FALSE(list->couponView->superview());
    EXPECT_TRUE(indicatorEndsWithItsTimeOut(list));
    driver.wait(2);
    driver.tap("发现");  // nothing is left over the list: it still takes taps
    ASSERT_TRUE(waitForReplies());
    EXPECT_TRUE(driver.isShowing("禁止访问"));
}

TEST_F(CouponScreensTest, RowsShowTheirStateAndOnlyUsableOnesOpen) {
    auto list = openList();
    ASSERT_TRUE(list->tableView);
    ASSERT_EQ(list->dataCoupon.size(), 4u);
    ASSERT_TRUE(waitFor([&] { return platform::HTTPClient::shared().operationCount() == 0; }));
    struct Row {
        std::string stamp;
        bool grey;
    };
    // Newest first: not yet valid, expired, used, usable.
    const Row expected[] = {{"", true}, {"IcCouponExpired", true}, {"IcCouponUsed", true}, {"", false}};
    for (int row = 0; row < 4; ++row) {
        auto cell = std::dynamic_pointer_cast<CouponCell>(list->tableView->dataSource()->cellForRowAtIndexPath(
            *list->tableView, platform::NSIndexPath::indexPathForRow(row, 0)));
        ASSERT_TRUE(waitFor([&] { return cell->imageCoupon->image() && cell->imageCoupon->image()->bitmap(); }));
        waitForReplies();
        auto stamp = cell->imageState->image();
        EXPECT_EQ(stamp ? stamp->name() : "", expected[row].stamp) << row;
        const auto& pixels = cell->imageCoupon->image()->bitmap()->rgba;
        const bool grey = pixels[0] == pixels[1] && pixels[1] == pixels[2];
        EXPECT_EQ(grey, expected[row].grey) << row;
        // A coupon not yet valid keeps a black name and no stamp.
        if (row == 0) EXPECT_EQ(*cell->labelCouponName->textColor(), *ColorConstants::color3());
        if (row == 1) EXPECT_EQ(*cell->labelCouponName->textColor(), *ColorConstants::color4());
    }
    for (int row = 0; row < 3; ++row) {
        driver.selectRow(list->tableView, platform::NSIndexPath::indexPathForRow(row, 0));
        EXPECT_EQ(topScreen(), list) << row;
    }
    driver.selectRow(list->tableView, platform::NSIndexPath::indexPathForRow(3, 0));
    auto detail = std::dynamic_pointer_cast<CouponDetailVC>(topScreen());
    ASSERT_TRUE(detail);
    // The detail writes the days with dashes, the list with points.
    EXPECT_TRUE(driver.isShowing("有效期：2016-1-1-2099-12-31"));
    EXPECT_FALSE(driver.isShowing("有效期：2016.1.1-2099.12.31"));

    driver.tap("优惠详情");
    auto web = std::dynamic_pointer_cast<WebVC>(topScreen());
    ASSERT_TRUE(web);
    EXPECT_EQ(web->barTitle, "优惠详情");
    EXPECT_EQ(web->url, server->outsideURL() + "/sandbox-pages/coupons?lib=L1001&part=terms");
    driver.back();
    driver.tap("产品介绍");
    web = std::dynamic_pointer_cast<WebVC>(topScreen());
    ASSERT_TRUE(web);
    EXPECT_EQ(web->barTitle, "产品介绍");
    EXPECT_EQ(web->url, server->outsideURL() + "/sandbox-pages/coupons?lib=L1001&part=products");
    driver.back();

    driver.tap("立即使用");
    auto verification = std::dynamic_pointer_cast<coupons::CouponVerificationVC>(topScreen());
    ASSERT_TRUE(verification);
    EXPECT_EQ(verification->couponDetail, detail->couponDetail);
    EXPECT_TRUE(driver.isShowing("60010000000001"));
    EXPECT_TRUE(driver.isShowing("请在购买时向店员出示该码"));
}

TEST_F(CouponScreensTest, AVerifiedCouponShowsAsUsedOnTheListAtItsNextPullDown) {
    auto list = openList();
    ASSERT_TRUE(list->tableView);
    const auto usedRow = platform::NSIndexPath::indexPathForRow(3, 0);
    auto stampOf = [&] {
        auto cell = std::dynamic_pointer_cast<CouponCell>(list->tableView->cellForRowAtIndexPath(usedRow));
        auto stamp = cell ? cell->imageState->image() : nullptr;
        return stamp ? stamp->name() : "";
    };
    driver.selectRow(list->tableView, usedRow);
    auto detail = std::dynamic_pointer_cast<CouponDetailVC>(topScreen());
    ASSERT_TRUE(detail);
    driver.tap("立即使用");
    auto verification = std::dynamic_pointer_cast<coupons::CouponVerificationVC>(topScreen());
    ASSERT_TRUE(verification);
    driver.tap("购物小票");
    driver.pickImage(platform::UIImage::imageWithColor(*platform::UIColor::blueColor(), {8, 8}));
    ASSERT_TRUE(waitForReplies());
    ASSERT_TRUE(waitFor([&] { return !verification->receiptImgUrl.empty(); }));
    driver.typeText(verification->textFieldSn, "T-9");
    driver.tap("立即核销");
    ASSERT_TRUE(waitForReplies());
    ASSERT_TRUE(driver.isShowing("已使用"));
    // The screen stays open, and the record it shares with the detail and the list keeps its state.
    EXPECT_EQ(topScreen(), verification);
    EXPECT_EQ(detail->couponDetail->state, 1);

    driver.back();
    EXPECT_EQ(topScreen(), detail);
    driver.back();
    ASSERT_EQ(topScreen(), list);
    EXPECT_EQ(stampOf(), "") << "not refreshed on the way back";

    pullDown(list->tableView);
    EXPECT_EQ(stampOf(), "IcCouponUsed");
    // A used coupon opens nothing any more.
    driver.selectRow(list->tableView, usedRow);
    EXPECT_EQ(topScreen(), list);
}

TEST_F(CouponScreensTest, PagingAsksTheSamePageAfterAFailedPullUpAndRepliesReachTheirAsker) {
    addUsedCoupons(21);  // 25 coupons: three pages
    auto list = openList();
    ASSERT_EQ(list->dataCoupon.size(), 10u);
    // The member moves to another store for a moment: the pull-up and the pull-down are refused.
    sandboxRows("UPDATE members SET branch_store_id = '1002' WHERE user_id = 20001");
    pullUp(list->tableView);
    EXPECT_EQ(list->paging->currentPage(), 1);
    EXPECT_EQ(list->dataCoupon.size(), 10u);
    pullDown(list->tableView);
    EXPECT_TRUE(list->dataCoupon.empty()) << "a pull-down empties the list at once";
    EXPECT_TRUE(rowTexts(*list->tableView).empty());
    EXPECT_FALSE(driver.isShowing("口袋空空"));
    EXPECT_EQ(list->paging->currentPage(), 1);
    sandboxRows("UPDATE members SET branch_store_id = '1001' WHERE user_id = 20001");
    driver.wait(2);
    pullDown(list->tableView);
    ASSERT_EQ(list->dataCoupon.size(), 10u);

    // The pop-up's offer and the list's page asked at once: each reaches its asker.
    driver.tap("发现");
    refresh::footerBeginRefreshing(*list->tableView);
    ASSERT_TRUE(waitForReplies());
    driver.wait(1);
    EXPECT_EQ(list->paging->currentPage(), 2);
    EXPECT_EQ(list->dataCoupon.size(), 20u);
    EXPECT_EQ(offered(list), "维生素满100减20");
    driver.tap(list->couponView->buttonClose);
    pullUp(list->tableView);
    EXPECT_EQ(list->paging->currentPage(), 3);
    ASSERT_EQ(list->dataCoupon.size(), 25u);
    std::set<std::string> coupons;
    for (const auto& coupon : list->dataCoupon) coupons.insert(coupon->couponId.value_or(""));
    EXPECT_EQ(coupons.size(), 25u) << "each coupon once";

    // "发现" tapped while the list's first page is on its way: the page still
    // fills the list, instead of leaving "口袋空空" over a member who holds coupons.
    driver.back();
    auto again = openByKey<CouponListVC>("CouponListVC");
    ASSERT_TRUE(again);
    driver.tap("发现");
    ASSERT_TRUE(waitForReplies());
    EXPECT_EQ(again->dataCoupon.size(), 10u);
    EXPECT_EQ(offered(again), "维生素满100减20");
}

TEST_F(CouponScreensTest, AGivenCouponGoesFirstAndALaterPageMayListARowAgain) {
    addUsedCoupons(21);
    auto list = openList();
    ASSERT_EQ(list->dataCoupon.size(), 10u);
    const std::string lastOfPage1 = list->dataCoupon.back()->couponId.value_or("");
    driver.tap("发现");
    ASSERT_TRUE(waitForReplies());
    driver.tap("立即领取");
    ASSERT_TRUE(waitForReplies());
    driver.back();
    ASSERT_EQ(list->dataCoupon.size(), 11u);
    EXPECT_EQ(list->dataCoupon.front()->couponName, "维生素满100减20");

    // The new coupon is first on the server's page 1 too, so page 2 begins
    // with the row that ended page 1: it is listed again.
    pullUp(list->tableView);
    ASSERT_EQ(list->dataCoupon.size(), 21u);
    EXPECT_EQ(list->dataCoupon[10]->couponId, lastOfPage1);
    EXPECT_EQ(list->dataCoupon[11]->couponId, lastOfPage1);
}

// A failed first load of either list: a refused reply ends the loading
// overlay at once with its toast; after a failed connection the overlay
// stays until its own time-out, which ends it with "请求超时".
struct FailedLoad {
    const char* name;
    const char* screenKey;
    // Empty: the connection fails.
    const char* refusingChange;
};

void PrintTo(const FailedLoad& failure, std::ostream* out) { *out << failure.name; }

class FailedFirstLoadTest : public CouponsStage, public testing::WithParamInterface<FailedLoad> {};

TEST_P(FailedFirstLoadTest, OnlyARefusedReplyEndsTheOverlayBeforeItsTimeOut) {
    const FailedLoad& failure = GetParam();
    const bool connectionFails = std::string(failure.refusingChange).empty();
    if (connectionFails)
        server.reset();
    else
        sandboxRows(failure.refusingChange);
    ASSERT_TRUE(openByKey<BaseViewController>(failure.screenKey));
    ASSERT_TRUE(waitForReplies());
    EXPECT_EQ(driver.isShowing("网络错误"), connectionFails);
    driver.wait(1.5);  // past the overlay's delay
    EXPECT_EQ(LoadingView::shareInstance()->isShowing(), connectionFails);
    bool timedOut = false;
    for (int step = 0; step < 20 && !timedOut; ++step) {
        driver.wait(0.5);
        timedOut = driver.isShowing("请求超时");
    }
    EXPECT_EQ(timedOut, connectionFails);
    EXPECT_FALSE(LoadingView::shareInstance()->isShowing());
}

INSTANTIATE_TEST_SUITE_P(
    BothLists, FailedFirstLoadTest,
    testing::Values(
        FailedLoad{"CouponsRefused", "CouponListVC",
                   "UPDATE members SET branch_store_id = '1002' WHERE user_id = 20001"},
        FailedLoad{"CouponsWithoutConnection", "CouponListVC", ""},
        FailedLoad{"HistoryRefused", "VerificationHistoryVC",
                   "UPDATE employees SET branch_store_id = '1002' WHERE user_id = 10001"},
        FailedLoad{"HistoryWithoutConnection", "VerificationHistoryVC", ""}),
    [](const testing::TestParamInfo<FailedLoad>& info) { return std::string(info.param.name); });

}  // namespace

}  // namespace couponstest

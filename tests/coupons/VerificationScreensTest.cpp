// Verifying a coupon and the verification history over HTTPS to the
// sandbox: the receipt and number alerts, a failed upload that keeps the
// earlier receipt, a refused use, a success ("已使用", disabled); the history
// paging 23 records, a failed pull-up followed by one asking the same page, a
// failed pull-down leaving the list empty, and the detail's five lines.

#include "app/coupons/CouponDetailVC.h"
#include "app/coupons/CouponVerificationVC.h"
#include "app/coupons/VerificationDetailVC.h"
#include "app/coupons/VerificationHistoryVC.h"
#include "app/ui/LoadingView.h"
#include "app/ui/refresh/ScrollViewRefresh.h"
#include "platform/foundation/MainLoop.h"
#include "platform/ui/ImageCodec.h"
#include "tests/coupons/CouponsStage.h"

namespace couponstest {

namespace {

using coupons::CouponVerificationVC;

// The storage refuses every picture.
class RefusingUploadClient : public ImageUploadClient {
public:
    // The answer is posted to the main loop, so it arrives after this call has returned, as a
    // network reply would. Key and completion are captured by value because the caller's arguments
    // may be gone by then.
    void putData(std::string, const std::string& key, const std::string&, Completion completion) override {
        platform::MainLoop::shared().post([key, completion] { completion({false, key, "refused"}); });
    }
};

// A 4 by 4 picture has 16 pixels of four bytes, hence 64, all opaque white. Only the first pixel's
// red differs, which is enough to give each picture its own content.
std::shared_ptr<platform::UIImage> picture(std::uint8_t red) {
    platform::Bitmap bitmap{4, 4, std::vector<std::uint8_t>(64, 255)};
    bitmap.rgba[0] = red;
    return platform::UIImage::imageWithBitmap(std::move(bitmap));
}

class VerificationScreensTest : public CouponsStage {
protected:
    // The record is built by hand with just the two ids, and the verification screen is reached
    // through the detail's button. The result is null if another screen is on top, so callers
    // assert it.
    std::shared_ptr<CouponVerificationVC> openVerification(const std::string& couponId, const std::string& libId) {
        auto coupon = std::make_shared<CouponDetailModel>();
        coupon->couponId = couponId;
        coupon->couponLibId = libId;
        auto detail = std::make_shared<coupons::CouponDetailVC>();
        detail->couponDetail = coupon;
        open(detail);
        driver.tap("立即使用");
        return std::dynamic_pointer_cast<CouponVerificationVC>(topScreen());
    }
    // The verification screen must be on top. RefusingUploadClient answers without sending a
    // request, so the end of the loading overlay is awaited as well as the replies. A failed
    // assertion here leaves this helper, not the test that called it.
    void takePhoto(const std::shared_ptr<platform::UIImage>& photo) {
        driver.tap("购物小票");
        driver.pickImage(photo);
        ASSERT_TRUE(waitForReplies());
        ASSERT_TRUE(waitFor([] { return !LoadingView::shareInstance()->isShowing(); }));
    }
    // Reads the state from the sandbox's table, so it shows what the server stored and not what
    // the screen believes. An id with no row makes at(0) throw.
    std::int64_t stateOf(const std::string& couponId) {
        return sandboxRows("SELECT state FROM member_coupons WHERE coupon_id = '" + couponId + "'")
            .at(0)
            .integer("state");
    }
};

// All steps share one screen, and each relies on what the earlier ones left: the typed number, the
// stored receipt and the upload client in use. Moving a step changes which alert or reply comes
// next.
TEST_F(VerificationScreensTest, AReceiptAndANumberAreAskedForAndTheCouponIsUsedOnce) {
    auto screen = openVerification("60010000000001", "L1001");
    ASSERT_TRUE(screen);
    EXPECT_TRUE(driver.isShowing("60010000000001"));
    EXPECT_TRUE(driver.isShowing("请输入流水号"));
    // The number is filled in first, so the missing receipt is all that can hold the use back.
    driver.typeText(screen->textFieldSn, "T-1");
    driver.tap("立即核销");
    EXPECT_TRUE(driver.isShowing("请拍照上传购物小票"));
    driver.chooseAlertButton("确定");

    // A picture the storage refuses: no receipt, the camera icon stays.
    screen->uploadClient = std::make_shared<RefusingUploadClient>();
    takePhoto(picture(10));
    EXPECT_TRUE(driver.isShowing("上传失败"));
    EXPECT_EQ(screen->receiptImgUrl, "");
    EXPECT_EQ(screen->imageReceipt->image() ? screen->imageReceipt->image()->name() : "", "IcCamare");
    driver.wait(2);

    // From here pictures go to the sandbox's storage again, so this upload succeeds and gives the
    // receipt that the later steps need.
    screen->uploadClient = HTTPImageUploadClient::shared();
    auto first = picture(20);
    takePhoto(first);
    const std::string stored = screen->receiptImgUrl;
    // Searching backwards from position 0 can only match at the start, so this checks the prefix
    // and leaves the rest of the stored name open.
    EXPECT_EQ(stored.rfind(server->outsideURL() + "/pictures/5-", 0), 0u) << stored;
    EXPECT_EQ(screen->imageReceipt->image(), first);

    // A second picture that fails keeps the first receipt.
    screen->uploadClient = std::make_shared<RefusingUploadClient>();
    takePhoto(picture(30));
    EXPECT_EQ(screen->receiptImgUrl, stored);
    EXPECT_EQ(screen->imageReceipt->image(), first);
    driver.wait(2);

    // The receipt is in place by now, so the emptied number field is what stops the use.
    driver.clearText(screen->textFieldSn);
    driver.tap("立即核销");
    EXPECT_TRUE(driver.isShowing("请输入流水号"));
    driver.chooseAlertButton("确定");

    // The coupon is moved away from the member for a moment: the use is refused.
    sandboxRows("UPDATE member_coupons SET user_id = 20002 WHERE coupon_id = '60010000000001'");
    // A single space is accepted as a number: it is not trimmed to nothing, and the last check
    // finds it stored unchanged.
    driver.typeText(screen->textFieldSn, " ");
    driver.tap("立即核销");
    ASSERT_TRUE(waitForReplies());
    EXPECT_TRUE(driver.isShowing("资源不存在"));
    // A refused use leaves the button enabled with its first title, so the member can try again
    // with the same receipt and number.
    EXPECT_TRUE(screen->buttonVerification->isEnabled());
    EXPECT_EQ(screen->buttonVerification->titleForState(platform::UIControlState::Normal), "立即核销");
    driver.wait(2);
    sandboxRows("UPDATE member_coupons SET user_id = 20001 WHERE coupon_id = '60010000000001'");

    // Nothing waits between this call and the look at the button, so the use is still running when
    // the overlay is checked.
    screen->buttonVerificationClickAction();
    // While the use runs the overlay covers the screen: the button is out of a finger's reach.
    const platform::CGRect button = screen->buttonVerification->frameInWindow();
    // Asks which view a touch at the button's middle would reach. It must be some view, but
    // neither the button nor anything inside it, such as its title.
    auto reached = driver.viewAt({button.midX(), button.midY()});
    EXPECT_TRUE(reached && reached != screen->buttonVerification &&
                !reached->isDescendantOfView(*screen->buttonVerification));
    ASSERT_TRUE(waitForReplies());
    EXPECT_FALSE(screen->buttonVerification->isEnabled());
    EXPECT_EQ(screen->buttonVerification->titleForState(platform::UIControlState::Normal), "已使用");
    EXPECT_EQ(topScreen(), screen);
    EXPECT_EQ(stateOf("60010000000001"), 2);
    auto history = sandboxRows("SELECT transaction_sn, receipt_img_url FROM coupon_verifications ORDER BY id DESC");
    // The sandbox starts with 23 verifications, so 24 means that the successful use added one row
    // and the refused attempt none.
    ASSERT_EQ(history.size(), 24u);
    EXPECT_EQ(history[0].text("transaction_sn"), " ");
}

class VerificationHistoryTest : public CouponsStage {};

// Pages hold ten records, so the list grows from 10 to 20 to 23. The page number moves only when a
// page arrives: after the refused pull-up it is still 1, and the next pull-up that works brings
// page 2.
TEST_F(VerificationHistoryTest, The23RecordsArePagedAndAFailedPullUpAsksTheSamePageAgain) {
    auto history = openByKey<coupons::VerificationHistoryVC>("VerificationHistoryVC");
    ASSERT_TRUE(history);
    ASSERT_TRUE(waitForReplies());
    EXPECT_TRUE(driver.isShowing("核销记录"));
    EXPECT_TRUE(driver.isShowing("核销次数"));
    // The total covers all the member of staff's records, not the rows loaded so far: it reads 23
    // while ten are listed.
    EXPECT_EQ(history->labelTotalCount->text(), "23");
    EXPECT_EQ(history->dataVerification.size(), 10u);
    auto rows = rowTexts(*history->tableView);
    ASSERT_EQ(rows.size(), 10u);
    // The coupon number appears split after its fourth character here as well.
    EXPECT_EQ(rows[0], "血糖仪立减50 2016-05-23 10:23:00 6001-0000000123");

    // The staff member's store is refused for a moment: the pull-up fails,
    // and so does a pull-down, which has emptied the list; the count stays.
    sandboxRows("UPDATE employees SET branch_store_id = '1002' WHERE user_id = 10001");
    pullUp(history->tableView);
    EXPECT_EQ(history->paging->currentPage(), 1);
    EXPECT_EQ(history->dataVerification.size(), 10u);
    pullDown(history->tableView);
    EXPECT_TRUE(history->dataVerification.empty());
    EXPECT_TRUE(rowTexts(*history->tableView).empty());
    EXPECT_EQ(history->labelTotalCount->text(), "23");
    sandboxRows("UPDATE employees SET branch_store_id = '1001' WHERE user_id = 10001");
    driver.wait(2);
    pullDown(history->tableView);
    ASSERT_EQ(history->dataVerification.size(), 10u);

    pullUp(history->tableView);
    EXPECT_EQ(history->paging->currentPage(), 2);
    EXPECT_EQ(history->dataVerification.size(), 20u);
    // With 20 of 23 records listed there is more to fetch, so the footer stays; once the last
    // three arrive it is hidden.
    EXPECT_FALSE(footerHidden(*history->tableView));
    pullUp(history->tableView);
    EXPECT_EQ(history->dataVerification.size(), 23u);
    EXPECT_EQ(history->paging->currentPage(), 3);
    EXPECT_TRUE(footerHidden(*history->tableView));
    EXPECT_EQ(history->labelTotalCount->text(), "23");

    // A successful pull-down starts over: the 23 rows give way to the first ten and the page
    // number returns to 1.
    pullDown(history->tableView);
    EXPECT_EQ(history->dataVerification.size(), 10u);
    EXPECT_EQ(history->paging->currentPage(), 1);

    // Row 2 is the third newest record, so its number ends in 121 where the first row's ends in
    // 123.
    driver.selectRow(history->tableView, platform::NSIndexPath::indexPathForRow(2, 0));
    auto detail = std::dynamic_pointer_cast<coupons::VerificationDetailVC>(topScreen());
    ASSERT_TRUE(detail);
    EXPECT_EQ(detail->verificationModel, history->dataVerification[2]);
    for (const char* line : {"优惠卷ID：6001-0000000121", "会员：陈一", "优惠卷名称：维生素满100减20",
                             "时间：2016-05-21 10:21:00", "交易流水号：T20160501021"})
        EXPECT_TRUE(driver.isShowing(line)) << line;
    ASSERT_TRUE(waitForReplies());
    ASSERT_TRUE(detail->imageReceipt->image());
    // IcCardPlane is the picture to rule out: an image under any other name shows that the receipt
    // has taken its place.
    EXPECT_NE(detail->imageReceipt->image()->name(), "IcCardPlane");
}

}  // namespace

}  // namespace couponstest

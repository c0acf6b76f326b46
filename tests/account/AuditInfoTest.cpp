// The qualification audit over HTTPS: the empty-field alerts, the
// certificate upload that succeeds or fails, the submission with and without
// a photo, and the audit status after it.

#include "app/account/AuditInfoEngine.h"
#include "app/account/AuditInfoVC.h"
#include "app/account/EmployeeBaseInfoEngine.h"
#include "app/core/UserInfo.h"
#include "tests/account/AccountTestSupport.h"
#include "tests/support/app/OverlayTimeOut.h"

#include <gmock/gmock.h>

using namespace accounttest;
using namespace apptest;
using testing::ElementsAre;

namespace {

// Puts the audit form on top of a first screen for a signed-in staff member and drives it through
// taps and typing. The helpers' fatal assertions end only the helper, not the test that called it.
class AuditInfoTest : public AccountTest {
protected:
    void SetUp() override {
        AccountTest::SetUp();
        // Status 0 is the starting point from which a successful submission is seen to reach 1.
        signIn(0);
        screen = std::make_shared<AuditInfoVC>();
        show(screen);
    }
    void fill(const std::string& name, const std::string& pharmacy, const std::string& store) {
        for (const auto& [field, text] :
             {std::pair{screen->textFieldRealName, name}, std::pair{screen->textFieldMainStoreName, pharmacy},
              std::pair{screen->textFieldBranchStoreName, store}}) {
            // Clearing first lets a test fill the form repeatedly; an empty text leaves the field
            // empty.
            driver.clearText(field);
            if (!text.empty()) driver.typeText(field, text);
        }
    }
    void switchOn() {
        driver.tap(screen->switchLicensed);
        ASSERT_TRUE(screen->switchLicensed->isOn());
    }
    // Picks a picture from the album and lets the token request and the upload finish.
    void uploadPicture(const std::shared_ptr<platform::UIImage>& image) {
        driver.tap(screen->imageViewCamera);
        driver.chooseAlertButton("从相册选择");
        driver.settle();
        driver.pickImage(image);
        // One answer is the upload token from the main server, the other the storage's reply to
        // the picture. A refusal with 500 counts as an answer too.
        finishRequests(1, 1);
    }
    // Expects exactly one request to be waited for, so it suits only forms that are really sent.
    // Tests where nothing may go out tap the button themselves.
    void submit() {
        driver.tap(screen->buttonComplete);
        driver.wait(0.5);
        finishRequests(1);
    }

    std::shared_ptr<AuditInfoVC> screen;
};

TEST_F(AuditInfoTest, EachEmptyFieldIsNamedAndABlankCounts) {
    struct Case {
        std::string name, pharmacy, store, message;
    };
    // Each case fills one field more than the last, so the alert has to name the first empty field
    // in the order name, pharmacy, store.
    const Case cases[] = {
        {"", "", "", "姓名不能为空"},
        {"赵新名", "", "", "药店不能为空"},
        {"赵新名", "康宁大药房", "", "门店不能为空"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        fill(c.name, c.pharmacy, c.store);
        driver.tap(screen->buttonComplete);
        EXPECT_THAT(alertTexts(), ElementsAre("操作信息", c.message, "确定"));
        driver.chooseAlertButton("确定");
    }
    // Gives a request sent by mistake time to arrive before the check that there was none.
    driver.wait(1);
    EXPECT_TRUE(server().requestsTo(apiPath("/employees/auditInfo")).empty());

    server().route("POST", apiPath("/employees/auditInfo"), json(R"({"success":true,"error":0})"));
    // A single space is not empty: the form accepts it and sends it as typed, without trimming.
    fill(" ", "康宁大药房", "滨江店");
    submit();
    auto request = server().requestsTo(apiPath("/employees/auditInfo"));
    // Stops the test before request[0] is read from an empty list.
    ASSERT_EQ(request.size(), 1u);
    EXPECT_EQ(request[0].formValue("realName"), " ");
    EXPECT_EQ(request[0].formValue("userId"), "10005");
    EXPECT_EQ(request[0].formValue("certificateImgUrl"), "");
    // Only the length is compared, since the value depends on the time of the run; 14 matches a
    // yyyyMMddHHmmss stamp.
    EXPECT_EQ(request[0].formValue("createDate").size(), 14u);
}

// Both uploads run on the same screen, so the second also shows that a failure leaves the camera
// usable.
TEST_F(AuditInfoTest, AFailedUploadKeepsTheCameraAndAGoodOneIsSentEvenWithTheSwitchOff) {
    EXPECT_FALSE(driver.isShowing("请上传医师执业证书或手持工牌照"));
    switchOn();
    EXPECT_TRUE(driver.isShowing("请上传医师执业证书或手持工牌照"));
    // The button sits at 303 while the photo part is shown and at 195 once it is hidden, a shift
    // of 108.
    EXPECT_DOUBLE_EQ(screen->buttonComplete->frame().minY(), 303);

    storageTakesPictures(false);
    auto first = picture();
    uploadPicture(first);
    EXPECT_TRUE(toastShown("图片上传失败，请重试"));
    // After the refusal neither the address nor the photo may remain, although the token reply had
    // already supplied an address.
    EXPECT_EQ(screen->certificateImgUrl, "");
    EXPECT_EQ(screen->photo, nullptr);
    EXPECT_NE(screen->imageViewCamera->image(), first);
    auto token = server().requestsTo(apiPath("/images/qiniu/upToken"));
    // Counted before the second upload, which asks for a token of its own.
    ASSERT_EQ(token.size(), 1u);
    EXPECT_EQ(token[0].queryValue("type"), "4");
    EXPECT_EQ(token[0].queryValue("patientId"), "P10005");

    storageTakesPictures(true);
    auto second = picture();
    uploadPicture(second);
    EXPECT_EQ(screen->certificateImgUrl, "https://images.example/1-abc.jpg");
    EXPECT_EQ(screen->imageViewCamera->image(), second);

    // Switching off hides the photo part but does not drop the uploaded address, which the
    // submission below still carries.
    driver.tap(screen->switchLicensed);
    EXPECT_FALSE(driver.isShowing("请上传医师执业证书或手持工牌照"));
    EXPECT_DOUBLE_EQ(screen->buttonComplete->frame().minY(), 195);

    server().route("POST", apiPath("/employees/auditInfo"), json(R"({"success":true,"error":0})"));
    fill("赵新名", "康宁大药房", "滨江店");
    submit();
    EXPECT_EQ(server().requestsTo(apiPath("/employees/auditInfo"))[0].formValue("certificateImgUrl"),
              "https://images.example/1-abc.jpg");
    EXPECT_THAT(alertTexts(), ElementsAre("操作信息", "认证信息提交成功，请耐心等待审核。", "确定"));
    // The status is still 0 while the success alert is open. Confirming the alert sets it to 1 and
    // returns to the first screen.
    EXPECT_EQ(UserInfo::sharedInstance().auditStatus(), 0);
    driver.chooseAlertButton("确定");
    driver.wait(0.5);
    EXPECT_EQ(UserInfo::sharedInstance().auditStatus(), 1);
    EXPECT_EQ(top(), firstScreen);
}

// After a 403 the form stays on top with the typed name, the status remains 0 and the loading text
// is gone, so the staff member can submit again.
TEST_F(AuditInfoTest, ARefusedSubmissionKeepsTheFormForAnotherTry) {
    server().route("POST", apiPath("/employees/auditInfo"), json(failureReply(403)));
    fill("赵新名", "康宁大药房", "滨江店");
    submit();
    EXPECT_EQ(top(), screen);
    EXPECT_EQ(screen->textFieldRealName->text(), "赵新名");
    EXPECT_EQ(UserInfo::sharedInstance().auditStatus(), 0);
    EXPECT_FALSE(driver.isShowing("加载中"));
}

// An empty stored id is a value: the audit record, the staff list and the
// certificate's upload token are asked for with it.
TEST_F(AuditInfoTest, AnEmptyStoredIdIsStillSent) {
    // An empty string differs from no value: here the request goes out with an empty id, while the
    // test with std::nullopt below expects no request.
    UserInfo::sharedInstance().setPatientId("");
    switchOn();
    storageTakesPictures(true);
    uploadPicture(picture());
    auto token = server().requestsTo(apiPath("/images/qiniu/upToken"));
    ASSERT_EQ(token.size(), 1u);
    EXPECT_EQ(token[0].queryValue("patientId"), "");

    UserInfo::sharedInstance().setUserId("");
    UserInfo::sharedInstance().setBranchStoreId("");
    server().route("GET", apiPath("/employees/auditInfo"), json(R"({"success":true})"));
    server().route("GET", apiPath("/employees/infos/base"), json(R"({"success":true})"));
    // Both engines are called directly, without a screen. Their two requests may be answered in
    // either order, so the wait covers them together.
    AuditInfoEngine::sharedInstance()->getAuditInfo();
    EmployeeBaseInfoEngine::sharedInstance()->listEmployeeBaseInfo();
    finishRequests(2);
    auto audits = server().requestsTo(apiPath("/employees/auditInfo"));
    ASSERT_EQ(audits.size(), 1u);
    // The matcher needs the key itself in the query, so leaving the parameter out fails just as a
    // wrong value would.
    EXPECT_THAT(audits[0].query, testing::Contains(testing::Pair("userId", "")));
    auto staff = server().requestsTo(apiPath("/employees/infos/base"));
    ASSERT_EQ(staff.size(), 1u);
    EXPECT_THAT(staff[0].query, testing::Contains(testing::Pair("branchStoreId", "")));
}

TEST_F(AuditInfoTest, NothingIsSentWithoutASignedInStaffMember) {
    // Both ids are removed: the upload depends on the patient id and the submission on the user
    // id.
    UserInfo::sharedInstance().setUserId(std::nullopt);
    UserInfo::sharedInstance().setPatientId(std::nullopt);
    switchOn();
    driver.tap(screen->imageViewCamera);
    driver.chooseAlertButton("拍照");
    driver.settle();
    driver.pickImage(picture());
    // The failure shows without any server reply, so the test does not call uploadPicture, which
    // would wait for answers that never come.
    EXPECT_TRUE(toastShown("图片上传失败，请重试"));
    fill("赵新名", "康宁大药房", "滨江店");
    driver.tap(screen->buttonComplete);
    driver.wait(1);
    // Covers the whole main server, so neither a token request nor a submission may have reached
    // it.
    EXPECT_TRUE(server().requests().empty());
    EXPECT_EQ(top(), screen);
    // With no reply to take the loading overlay down, it has to stay until its own time-out ends
    // it.
    EXPECT_TRUE(testsupport::overlayStaysUntilItsTimeOut(driver)) << "nothing was sent, nothing answers";
}

}  // namespace

// Registration and password reset over HTTPS: the empty-field alerts, the
// code request and its countdown on the virtual clock, and each refusal.

#include "app/account/RegistVC.h"
#include "app/account/ResetPwdVC.h"
#include "app/core/UserInfo.h"
#include "platform/foundation/Digest.h"
#include "tests/account/AccountTestSupport.h"
#include "tests/support/app/OverlayTimeOut.h"

#include <gmock/gmock.h>

using namespace accounttest;
using namespace apptest;
using platform::UIControlState;
using testing::ElementsAre;

namespace {

// Drives two forms that share an account, a code and a password field and a button that requests a
// code, and checks what each sends and where each alert leads. The derived fixtures build their
// own screen and keep it twice: under its own type in screen, and as the shared base in form, so
// the helpers here work on both. The helpers dereference form, so they need a derived SetUp to
// have run. A test routes a reply, taps, lets the request finish, then reads the alert and
// confirms it to let the form move on.
class CaptchaFormTest : public AccountTest {
protected:
    // Clears each field before typing, so a later call in the same test does not build on the text
    // of an earlier one. An empty argument leaves its field blank, which is how the empty-field
    // cases are made.
    void fill(const std::string& account, const std::string& captcha, const std::string& password) {
        for (const auto& [field, text] :
             {std::pair{form->textFieldAccount, account}, std::pair{form->textFieldCaptcha, captcha},
              std::pair{form->textFieldPwd, password}}) {
            driver.clearText(field);
            if (!text.empty()) driver.typeText(field, text);
        }
    }
    // Taps the send button for the number and lets the code request be answered.
    void askForCode(const std::string& phone) {
        // Only the number is filled in: a code request must go out while the code and password are
        // still blank.
        fill(phone, "", "");
        driver.tap(form->buttonSendCaptcha);
        // This half second counts toward the countdown, so a caller that reads the count
        // afterwards has to include it.
        driver.wait(0.5);
        finishRequests(1);
    }
    // Confirms the alert on top and lets its completion run.
    void confirmAlert() {
        driver.chooseAlertButton("确定");
        driver.wait(0.3);
    }
    // Reads the title kept for the disabled state, not the one on display. The two differ once the
    // count is over: this still gives 60 while the enabled button shows its ordinary title.
    std::string countShown() const { return form->buttonSendCaptcha->titleForState(UIControlState::Disabled); }

    // A second owner of the object in screen. A test that expects the screen to be freed has to
    // reset both pointers.
    std::shared_ptr<CaptchaFormVC> form;
};

// Points the shared helpers at the registration screen, whose code requests carry type 1.
class RegistrationTest : public CaptchaFormTest {
protected:
    void SetUp() override {
        CaptchaFormTest::SetUp();
        screen = std::make_shared<RegistVC>();
        form = screen;
        show(screen);
    }
    std::shared_ptr<RegistVC> screen;
};

// Points the shared helpers at the reset screen, whose code requests carry type 2. It submits with
// buttonComplete where registration uses buttonRegist, so each test taps its own submit button.
class PasswordResetTest : public CaptchaFormTest {
protected:
    void SetUp() override {
        CaptchaFormTest::SetUp();
        screen = std::make_shared<ResetPwdVC>();
        form = screen;
        show(screen);
    }
    std::shared_ptr<ResetPwdVC> screen;
};

TEST_F(RegistrationTest, EachEmptyFieldIsNamedInTurnAndNothingIsSent) {
    struct Case {
        std::string account, captcha, password, message;
    };
    // The first empty field in the order account, code, password decides the message. The second
    // row leaves the account blank with the other two filled, and still has to get the account
    // message.
    const Case cases[] = {
        {"", "", "", "账号不能为空"},
        {"", "123456", "pw", "账号不能为空"},
        {"13712345678", "", "", "验证码不能为空"},
        {"13712345678", "123456", "", "密码不能为空"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        fill(c.account, c.captcha, c.password);
        driver.tap(screen->buttonRegist);
        // The texts come as title, message and button, in that order.
        EXPECT_THAT(alertTexts(), ElementsAre("操作信息", c.message, "确定"));
        confirmAlert();
    }
    // The send button wants the number too, and starts no countdown without it.
    fill("", "", "");
    driver.tap(screen->buttonSendCaptcha);
    EXPECT_THAT(alertTexts(), ElementsAre("操作信息", "账号不能为空", "确定"));
    confirmAlert();
    EXPECT_FALSE(screen->isCountingDown());
    EXPECT_TRUE(screen->buttonSendCaptcha->isEnabled());
    // Gives a request that was sent late the time to reach the server before the log is required
    // to be empty.
    driver.wait(2);
    EXPECT_TRUE(server().requests().empty());
}

TEST_F(RegistrationTest, TheButtonCountsDownAMinuteOnTheClockThenOffersItselfAgain) {
    server().route("GET", apiPath("/system/captchas"), json(R"({"success":true,"error":0})"));
    driver.typeText(screen->textFieldAccount, "13712345678");
    driver.tap(screen->buttonSendCaptcha);
    // Checked before the reply is let in: the countdown starts with the tap, not with the answer.
    EXPECT_FALSE(screen->buttonSendCaptcha->isEnabled());
    EXPECT_TRUE(screen->isCountingDown());
    driver.wait(0.5);
    finishRequests(1);
    auto request = server().requestsTo(apiPath("/system/captchas"));
    ASSERT_EQ(request.size(), 1u);
    EXPECT_EQ(request[0].queryValue("userName"), "13712345678");
    EXPECT_EQ(request[0].queryValue("type"), "1");

    driver.wait(0.5);  // one second after the tap
    // The first pass reads 59 one second after the tap, and each pass waits one second more, so 0
    // is read at 60 seconds with the button still disabled. The wait after that reading reaches 61
    // seconds, when the button comes back.
    for (int count = 59; count >= 0; --count) {
        EXPECT_EQ(countShown(), std::to_string(count));
        EXPECT_FALSE(screen->buttonSendCaptcha->isEnabled());
        driver.wait(1);
    }
    EXPECT_EQ(countShown(), "60");
    EXPECT_TRUE(screen->buttonSendCaptcha->isEnabled());
    // The counter is back at its start value too, so another request would count from 60 again.
    EXPECT_EQ(screen->startCount, 60);
    EXPECT_FALSE(screen->isCountingDown());
    EXPECT_EQ(screen->buttonSendCaptcha->currentTitle(), "发送验证码");
}

TEST_F(RegistrationTest, LeavingMidCountEndsTheCountdownWithTheScreen) {
    server().route("GET", apiPath("/system/captchas"), json(R"({"success":true,"error":0})"));
    askForCode("13712345678");
    driver.wait(3);
    // The half second in askForCode and the three here make 3.5 seconds, which is three ticks down
    // from 60.
    EXPECT_EQ(countShown(), "57");
    // Watches the screen without owning it. Both strong pointers of the fixture go before the back
    // tap, so the check fails if anything else, such as the running timer, still holds the screen.
    std::weak_ptr<RegistVC> gone = screen;
    form.reset();
    screen.reset();
    driver.back();
    driver.wait(1);
    EXPECT_TRUE(gone.expired());
    EXPECT_EQ(top(), firstScreen);
    driver.wait(70);  // the timer, had it survived, would tick into a freed screen
    EXPECT_EQ(top(), firstScreen);
}

TEST_F(RegistrationTest, ARegisteredNumberGoesBackAndAWrongNumberStopsTheCount) {
    server().route("GET", apiPath("/system/captchas"), json(failureReply(4160)));
    askForCode("123");
    EXPECT_THAT(alertTexts(), ElementsAre("操作信息", "请输入手机号。", "确定"));
    // The count goes on while the alert is up; it is the completion of the confirmation that stops
    // it. The checks on either side of confirmAlert pin that order.
    EXPECT_TRUE(screen->isCountingDown());
    confirmAlert();
    EXPECT_FALSE(screen->isCountingDown());
    EXPECT_TRUE(screen->buttonSendCaptcha->isEnabled());
    EXPECT_EQ(countShown(), "60");
    EXPECT_TRUE(screen->textFieldAccount->isFirstResponder());

    // The new route answers the next request on the same path. The second tap also depends on the
    // stopped countdown having enabled the button again.
    server().route("GET", apiPath("/system/captchas"), json(failureReply(4140)));
    askForCode("13800000003");
    ASSERT_EQ(alertTexts().size(), 3u);
    // Index 1 is the message, between title and button. Only its opening is compared.
    EXPECT_THAT(alertTexts()[1], testing::StartsWith("您已注册，可尝试使用您所设定的密码或默认密码"));
    confirmAlert();
    EXPECT_EQ(top(), firstScreen);
}

TEST_F(RegistrationTest, AWrongCodeAsksForItAgainAndASuccessGoesBack) {
    server().route("POST", apiPath("/users/user"), json(failureReply(4130)));
    fill("13712345678", "000000", "秘密pw");
    driver.tap(screen->buttonRegist);
    finishRequests(1);
    driver.wait(0.5);
    EXPECT_THAT(alertTexts(), ElementsAre("操作信息", "验证码错误，请重新输入。", "确定"));
    confirmAlert();
    EXPECT_TRUE(screen->textFieldCaptcha->isFirstResponder());
    EXPECT_EQ(top(), screen);
    EXPECT_FALSE(toastShown("验证码错误"));

    server().route("POST", apiPath("/users/user"), json(R"({"success":true,"error":0,"id":"10010"})"));
    // Nothing is typed again, so this second submission also shows that the refused one left all
    // three fields as they were. The same code passes now because the routed reply has changed.
    driver.tap(screen->buttonRegist);
    finishRequests(1);
    driver.wait(0.5);
    EXPECT_THAT(alertTexts(), ElementsAre("操作信息", "注册成功，请登录。", "确定"));
    confirmAlert();
    EXPECT_EQ(top(), firstScreen);

    auto requests = server().requestsTo(apiPath("/users/user"));
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].formValue("userName"), "13712345678");
    EXPECT_EQ(requests[1].formValue("captcha"), "000000");
    // The password travels as the upper-case MD5 hex of its text. The sample mixes Chinese and
    // Latin characters, so the digest must be taken over the same bytes as this literal.
    EXPECT_EQ(requests[1].formValue("password"), platform::md5HexUppercase("秘密pw"));
    EXPECT_FALSE(UserInfo::sharedInstance().userId().has_value());  // registering signs nobody in
}

TEST_F(PasswordResetTest, AnUnknownNumberGoesBackAndAWrongOneStopsTheCount) {
    server().route("GET", apiPath("/system/captchas"), json(failureReply(4160)));
    askForCode("1");
    EXPECT_THAT(alertTexts(), ElementsAre("操作信息", "请输入手机号。", "确定"));
    confirmAlert();
    EXPECT_FALSE(screen->isCountingDown());
    EXPECT_EQ(server().requestsTo(apiPath("/system/captchas"))[0].queryValue("type"), "2");

    // Error 4110 ends the visit: confirming its alert returns to the first screen, where 4160
    // above keeps the form open.
    server().route("GET", apiPath("/system/captchas"), json(failureReply(4110)));
    askForCode("13711112222");
    EXPECT_THAT(alertTexts(), ElementsAre("操作信息", "您未注册，请注册。", "确定"));
    confirmAlert();
    EXPECT_EQ(top(), firstScreen);
}

TEST_F(PasswordResetTest, AWrongCodeStaysAndASuccessGoesBackLeavingTheSession) {
    // A session exists before the reset, so the last check can show that changing the password
    // leaves its user id alone.
    signIn(3);
    EXPECT_EQ(screen->buttonComplete->currentTitle(), "完成");
    EXPECT_TRUE(driver.isShowing("马上登录"));
    server().route("PUT", apiPath("/users/userInfo/password"), json(failureReply(4130)));
    fill("13800000003", "111111", "new");
    driver.tap(screen->buttonComplete);
    finishRequests(1);
    driver.wait(0.5);
    EXPECT_THAT(alertTexts(), ElementsAre("操作信息", "验证码错误，请重新输入。", "确定"));
    confirmAlert();
    EXPECT_TRUE(screen->textFieldCaptcha->isFirstResponder());
    EXPECT_EQ(screen->textFieldPwd->text(), "new");

    server().route("PUT", apiPath("/users/userInfo/password"), json(R"({"success":true,"error":0})"));
    driver.tap(screen->buttonComplete);
    finishRequests(1);
    driver.wait(0.5);
    EXPECT_THAT(alertTexts(), ElementsAre("操作信息", "密码修改成功，请登录。", "确定"));
    confirmAlert();
    EXPECT_EQ(top(), firstScreen);
    // Two submissions are in the log by now, and back() takes the accepted one. The count of three
    // fields means that nothing else is sent along.
    auto request = server().requestsTo(apiPath("/users/userInfo/password")).back();
    EXPECT_EQ(request.form.size(), 3u);
    EXPECT_EQ(request.formValue("password"), platform::md5HexUppercase("new"));
    EXPECT_EQ(UserInfo::sharedInstance().userId(), "10005");
}

TEST_F(PasswordResetTest, ALostReplyLeavesTheOverlayToItsTimeOutAndKeepsTheForm) {
    // A 503 with a plain-text body carries no error number to act on, so it ends in a toast, and
    // the form stays open with its text instead of raising an alert.
    server().route("PUT", apiPath("/users/userInfo/password"), testsupport::CannedReply(503, "down"));
    fill("13800000003", "111111", "new");
    driver.tap(screen->buttonComplete);
    finishRequests(1);
    EXPECT_TRUE(toastShown("网络错误"));
    EXPECT_TRUE(testsupport::overlayStaysUntilItsTimeOut(driver));
    EXPECT_EQ(top(), screen);
    EXPECT_EQ(screen->textFieldCaptcha->text(), "111111");
}

}  // namespace

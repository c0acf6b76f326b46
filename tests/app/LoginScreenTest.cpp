// The login screen over HTTPS: empty fields, the two account codes, other
// failures and success; only a successful reply ("success" true) opens the
// main screen or starts the outside sign-ins.

#include "app/account/LoginVC.h"
#include "app/account/RegistVC.h"
#include "app/account/ResetPwdVC.h"
#include "app/core/UserInfo.h"
#include "app/screens/LoginManager.h"
#include "platform/foundation/Digest.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/ui/UINavigationController.h"
#include "tests/app/AppTestSupport.h"
#include "tests/support/app/OverlayTimeOut.h"

#include <gmock/gmock.h>

using namespace apptest;
using testing::ElementsAre;

namespace {

// Starts each test on the login screen, reached from the start screen as a user would. Tests route
// the reply first, then sign in, then wait for the answer before they look at alerts, screens or
// stored values.
class LoginScreenTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        // Set after the base class's reset and before the launch, so the flag is in place when the
        // application delegate starts.
        platform::NSUserDefaults::standardUserDefaults().setBool(true, AppDelegate::kFirstLaunchKey);
        launch();
        driver.tap("登录/注册");
        driver.wait(1);
        screen = std::dynamic_pointer_cast<LoginVC>(navigation()->topViewController());
        // A fatal failure in SetUp keeps the test body from running, so the tests can use screen
        // without checking it.
        ASSERT_TRUE(screen);
    }
    std::shared_ptr<platform::UINavigationController> navigation() const {
        // Null once something other than a navigation controller is on top, as after a successful
        // login; tests then read tabTitles() instead.
        return std::dynamic_pointer_cast<platform::UINavigationController>(topScreen());
    }
    // Clears both fields first, so a test can call it repeatedly. An empty argument leaves its
    // field blank. It returns without waiting for the reply, which lets a caller see the loading
    // overlay before calling letRequestsFinish.
    void signIn(const std::string& account, const std::string& password) {
        driver.clearText(screen->textFieldAccount);
        driver.clearText(screen->textFieldPwd);
        if (!account.empty()) driver.typeText(screen->textFieldAccount, account);
        if (!password.empty()) driver.typeText(screen->textFieldPwd, password);
        driver.tap(screen->buttonLogin);
    }

    std::shared_ptr<LoginVC> screen;
};

TEST_F(LoginScreenTest, EmptyFieldsAreRefusedBeforeAnyRequest) {
    const std::vector<std::tuple<std::string, std::string, std::string>> cases = {
        {"", "123", "Veltrona账号不能为空"},
        {"13800000003", "", "密码不能为空"},
    };
    for (const auto& [account, password, message] : cases) {
        signIn(account, password);
        EXPECT_THAT(alertTexts(), ElementsAre("操作信息", message, "确定"));
        // The alert has to go before the next case, which types and taps on the screen beneath it.
        driver.chooseAlertButton("确定");
    }
    // One virtual second is longer than the login's half-second delay, so a request merely put off
    // would have been started by now.
    driver.wait(1);
    EXPECT_TRUE(server().requests().empty());
}

TEST_F(LoginScreenTest, ATapBesideTheFieldsEndsTheEditingAndAnotherFieldTakesIt) {
    driver.typeText(screen->textFieldAccount, "13800000001");
    driver.tap(screen->textFieldPwd);
    EXPECT_TRUE(screen->textFieldPwd->isFirstResponder());
    // The line under a field shows the focus: #2ac4fb while it is being edited, #bbbebf otherwise.
    // Both are checked, since the focus must leave one field as it enters the other.
    EXPECT_EQ(screen->textFieldAccount->line->backgroundColor()->description(), "#bbbebf");
    EXPECT_EQ(screen->textFieldPwd->line->backgroundColor()->description(), "#2ac4fb");
    // The empty part of the screen below the form.
    driver.pressAt({187, 500});
    driver.release();
    // No field may hold the focus now, but the typed account has to survive the end of the
    // editing.
    EXPECT_FALSE(platform::UIResponder::currentFirstResponder());
    EXPECT_EQ(screen->textFieldPwd->line->backgroundColor()->description(), "#bbbebf");
    EXPECT_EQ(screen->textFieldAccount->text(), "13800000001");
}

TEST_F(LoginScreenTest, AnUnregisteredAccountLeadsToTheRegistrationAfterTheAlert) {
    server().route("POST", apiPath("/users/loginInfo"), json(failureReply(4110)));
    signIn("13811112222", "123");
    letRequestsFinish(1);
    EXPECT_THAT(alertTexts(), ElementsAre("操作信息", "账号未注册，请先注册。", "确定"));
    // The login screen must still be on top while the alert is up; the registration opens only
    // through the button.
    EXPECT_TRUE(std::dynamic_pointer_cast<LoginVC>(navigation()->topViewController()));
    driver.chooseAlertButton("确定");
    driver.wait(1);
    EXPECT_TRUE(std::dynamic_pointer_cast<RegistVC>(navigation()->topViewController()));
    EXPECT_TRUE(tabTitles().empty());
}

TEST_F(LoginScreenTest, AWrongPasswordAsksForItAgain) {
    server().route("POST", apiPath("/users/loginInfo"), json(failureReply(4120)));
    signIn("13800000003", "124");
    // Checked before the wait, because the handled reply takes the overlay away, as the later
    // check shows.
    EXPECT_TRUE(driver.isShowing("登录中"));
    letRequestsFinish(1);
    EXPECT_THAT(alertTexts(), ElementsAre("操作信息", "密码错误，请重试。", "确定"));
    EXPECT_TRUE(screen->textFieldPwd->isFirstResponder());
    EXPECT_EQ(screen->textFieldAccount->text(), "13800000003");
    EXPECT_FALSE(driver.isShowing("登录中"));
    EXPECT_TRUE(tabTitles().empty());
}

TEST_F(LoginScreenTest, AFailedLoginAfterAnEarlierSessionOpensNothingAndSignsNobodyIn) {
    // An approved staff member's session is still stored from an earlier sign-in.
    UserInfo::sharedInstance().setUserId("10005");
    // Together with the user ID and the voice account, this is the state a sign-in would leave. If
    // the screen went by the stored session instead of the reply, the tab bar or an outside login
    // would show up below.
    UserInfo::sharedInstance().setAuditStatus(4);
    UserInfo::sharedInstance().setVoipAccount("810005");
    const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
        {failureReply(500), {"服务器内部错误"}},
        {R"({"success":false})", {}},  // no code: still not a sign-in
    };
    for (const auto& [reply, toasts] : cases) {
        SCOPED_TRACE(reply);
        // Each pass routes the same path again, so the second case gets its own reply.
        server().route("POST", apiPath("/users/loginInfo"), json(reply));
        // Without a new baseline the second wait would end at once: starting from 5, the first
        // case brings the count to 6, which already satisfies 5 + 1.
        answeredBefore = server().answeredCount();
        signIn("13800000004", "123");
        letRequestsFinish(1);
        EXPECT_TRUE(std::dynamic_pointer_cast<LoginVC>(navigation()->topViewController()));
        EXPECT_TRUE(tabTitles().empty());
        EXPECT_TRUE(device->logins().empty());
        EXPECT_TRUE(community->logins().empty());
        // The case without a code lists no toast, so this loop checks nothing for it; the checks
        // above still apply.
        for (const auto& toast : toasts) EXPECT_TRUE(toastShown(toast)) << toast;
        driver.wait(3);  // the toasts fade
    }
}

// "success" makes the sign-in, whatever code stands beside it.
TEST_F(LoginScreenTest, ASuccessfulReplyWithACodeBesideItSignsInAllTheSame) {
    server().route("POST", apiPath("/users/loginInfo"),
                   json(R"({"success":true,"error":4150,"userId":"10009","auditStatus":4,"voipAccount":"810009"})"));
    server().route("GET", apiPath("/friends/bigV"), json(R"({"success":true,"bigVList":[]})"));
    signIn("13800000009", "123");
    // Two answers are awaited: the login's and that of the /friends/bigV request routed above.
    // Waiting for one could end before the second was handled.
    letRequestsFinish(2);
    EXPECT_THAT(tabTitles(), ElementsAre("首页 (selected)", "会员", "知识", "社区", "我"));
    EXPECT_EQ(UserInfo::sharedInstance().userId(), "10009");
    // Fatal on a mismatch, because the next line reads the first element.
    ASSERT_EQ(device->logins().size(), 1u);
    EXPECT_EQ(device->logins()[0].username, "810009");
    EXPECT_EQ(community->logins().size(), 1u);
}

TEST_F(LoginScreenTest, ASuccessfulLoginSendsTheDigestAndOpensTheMainScreen) {
    // The server's password differs from the typed one, so the check of the stored password can
    // tell which of the two was kept.
    server().route("POST", apiPath("/users/loginInfo"), json(sessionReply(2, "FROMSERVER")));
    signIn("13800000002", "密码123");
    EXPECT_TRUE(driver.isShowing("登录中"));
    letRequestsFinish(1);

    auto requests = server().requestsTo(apiPath("/users/loginInfo"));
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].formValue("userName"), "13800000002");
    // The digest is taken over the bytes of the typed text, Chinese characters included, and sent
    // as upper-case hex; the plain password must not appear in the form.
    EXPECT_EQ(requests[0].formValue("password"), platform::md5HexUppercase("密码123"));
    EXPECT_EQ(requests[0].formValue("platform"), "ios");
    EXPECT_EQ(requests[0].formValue("versionType"), "enterprise");
    EXPECT_THAT(tabTitles(), ElementsAre("首页 (selected)", "会员", "知识", "社区", "我"));
    // The stored password is the server's, kept in the secure store only.
    EXPECT_EQ(UserInfo::sharedInstance().password(), "FROMSERVER");
    EXPECT_FALSE(platform::NSUserDefaults::standardUserDefaults().objectForKey("password"));
    // A rejected audit (status 2) gets no outside sign-in.
    EXPECT_TRUE(device->logins().empty());
    EXPECT_TRUE(community->logins().empty());
}

TEST_F(LoginScreenTest, ANetworkFailureLeavesTheOverlayToItsTimeOutAndTheScreenAsItIs) {
    // A 503 still counts as an answer of the server, so letRequestsFinish(1) can succeed although
    // the login gets no usable reply.
    server().route("POST", apiPath("/users/loginInfo"), testsupport::CannedReply(503, "down"));
    signIn("13800000003", "123");
    EXPECT_TRUE(driver.isShowing("登录中"));
    letRequestsFinish(1);
    EXPECT_TRUE(toastShown("网络错误"));
    // Nothing reaches the screen: the overlay goes with its own time-out.
    EXPECT_TRUE(driver.isShowing("登录中"));
    // This moves the virtual clock up to the overlay's time-out, so the checks after it show that
    // the time-out itself opens nothing.
    EXPECT_TRUE(testsupport::overlayStaysUntilItsTimeOut(driver));
    EXPECT_TRUE(std::dynamic_pointer_cast<LoginVC>(navigation()->topViewController()));
    EXPECT_TRUE(tabTitles().empty());
}

TEST_F(LoginScreenTest, TheLinksOpenRegistrationAndPasswordReset) {
    driver.tap("马上注册");
    driver.wait(1);
    EXPECT_TRUE(std::dynamic_pointer_cast<RegistVC>(navigation()->topViewController()));
    // The second link is on the login screen, so the registration has to be left first; the waits
    // let each screen change finish.
    driver.back();
    driver.wait(1);
    driver.tap(screen->buttonForgetPwd);
    driver.wait(1);
    EXPECT_TRUE(std::dynamic_pointer_cast<ResetPwdVC>(navigation()->topViewController()));
}

}  // namespace

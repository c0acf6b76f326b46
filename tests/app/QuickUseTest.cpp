// Quick use over HTTPS: one alert per outcome, the screen each confirmation
// opens, the typed number as the session's user name at once, and the rest of
// the session written only from a successful reply.

#include "app/account/LoginVC.h"
#include "app/account/QuickLoginVC.h"
#include "app/account/RegistVC.h"
#include "app/account/RootVC.h"
#include "app/core/UserInfo.h"
#include "app/members/EnterMemberVC.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/ui/UIAlertView.h"
#include "platform/ui/UINavigationController.h"
#include "tests/app/AppTestSupport.h"
#include "tests/support/app/OverlayTimeOut.h"

#include <gmock/gmock.h>

using namespace apptest;
using testing::ElementsAre;

namespace {

// Starts each test on the quick-use screen, where a phone number alone is sent. The outcome is
// read from the alert, from the screen its button opens and from UserInfo.
class QuickUseTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        // The launch below must find this flag already set, and the reset in the base class must
        // already be done.
        platform::NSUserDefaults::standardUserDefaults().setBool(true, AppDelegate::kFirstLaunchKey);
        launch();
        driver.tap("快速使用");
        driver.wait(1);
        screen = std::dynamic_pointer_cast<QuickLoginVC>(navigation()->topViewController());
        ASSERT_TRUE(screen);
    }
    std::shared_ptr<platform::UINavigationController> navigation() const {
        return std::dynamic_pointer_cast<platform::UINavigationController>(topScreen());
    }
    // Needs a number that is not empty, since a refused one sends no request and the wait would
    // fail. A test that calls it again must first renew answeredBefore, or the earlier answer
    // would satisfy the wait.
    void quickUse(const std::string& phone) {
        driver.clearText(screen->textFieldAccount);
        driver.typeText(screen->textFieldAccount, phone);
        driver.tap(screen->buttonLogin);
        letRequestsFinish(1);
        driver.wait(0.5);  // the alert comes half a second after the reply
    }

    std::shared_ptr<QuickLoginVC> screen;
};

TEST_F(QuickUseTest, EachAuditStatusHasItsAlertAndItsNextScreen) {
    struct Case {
        int auditStatus;
        std::vector<std::string> alert;
        // Judges the controller on top after the confirmation, so that a case can ask for more
        // than its type.
        std::function<bool(const std::shared_ptr<platform::UIViewController>&)> opens;
    };
    auto loginScreen = [](const auto& top) { return std::dynamic_pointer_cast<LoginVC>(top) != nullptr; };
    auto memberEntry = [](const auto& top) {
        auto entry = std::dynamic_pointer_cast<EnterMemberVC>(top);
        // The type alone is not enough: the member entry must also know that it was opened by
        // quick use.
        return entry && entry->isQuickLogin();
    };
    // Statuses 0 to 2 lead to the login, each with its own message; 3 and 4 share the account
    // check and the member entry. The text of that check joins main store, branch store and name
    // from sessionReply with hyphens.
    const std::vector<Case> cases = {
        {0, {"系统提示", "您还未提交认证信息，请登录并提交认证信息。", "取消", "确定"}, loginScreen},
        {1, {"系统提示", "您的认证信息正在审核中，请稍后快速使用。", "取消", "确定"}, loginScreen},
        {2, {"系统提示", "您的认证信息未审核通过，请联系Veltrona客服。", "取消", "确定"}, loginScreen},
        {3, {"账号确认", "康宁大药房-滨江店-李已审核", "取消", "确定"}, memberEntry},
        {4, {"账号确认", "康宁大药房-滨江店-李已审核", "取消", "确定"}, memberEntry},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.auditStatus);
        server().route("POST", apiPath("/users/loginInfo/quick"), json(sessionReply(c.auditStatus, "")));
        // Taken anew in each pass, so that quickUse waits for this pass's reply and not for one
        // already counted.
        answeredBefore = server().answeredCount();
        quickUse("13800000003");
        EXPECT_THAT(alertTexts(), c.alert);
        EXPECT_EQ(UserInfo::sharedInstance().isQuickLogin(), true);
        EXPECT_EQ(UserInfo::sharedInstance().auditStatus(), c.auditStatus);
        EXPECT_EQ(UserInfo::sharedInstance().userName(), "13800000003");

        driver.chooseAlertButton("确定");
        driver.wait(1);
        EXPECT_TRUE(c.opens(navigation()->topViewController()));
        // Back from the next screen returns to the start screen.
        driver.back();
        driver.wait(1);
        EXPECT_TRUE(std::dynamic_pointer_cast<RootVC>(navigation()->topViewController()));
        driver.tap("快速使用");
        driver.wait(1);
        // Going back ended at the start screen, so quick use was opened again. The next pass must
        // type into the controller now on top, not the one from the pass before.
        screen = std::dynamic_pointer_cast<QuickLoginVC>(navigation()->topViewController());
        ASSERT_TRUE(screen);
    }
    // Requests gather over all five passes, since only SetUp clears them; the first stands for the
    // rest.
    auto requests = server().requestsTo(apiPath("/users/loginInfo/quick"));
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests[0].form.size(), 3u);  // userName, platform, versionType: no password
    EXPECT_EQ(requests[0].formValue("userName"), "13800000003");
}

TEST_F(QuickUseTest, CancelStaysAndAnUnknownNumberLeavesTheSessionButItsUserName) {
    // The stored number differs from the one typed below, so the check can tell that the user name
    // was replaced while user ID and audit status stayed.
    UserInfo::sharedInstance().setUserName("13800000004");
    UserInfo::sharedInstance().setUserId("10006");
    UserInfo::sharedInstance().setAuditStatus(4);
    server().route("POST", apiPath("/users/loginInfo/quick"), json(failureReply(4110)));
    quickUse("13811112222");
    EXPECT_THAT(alertTexts(),
                ElementsAre("系统提示", "您还未注册。为了确保您正常使用，建议您立即注册。", "取消", "马上注册"));
    EXPECT_EQ(UserInfo::sharedInstance().userName(), "13811112222");
    EXPECT_EQ(UserInfo::sharedInstance().userId(), "10006");
    EXPECT_EQ(UserInfo::sharedInstance().auditStatus(), 4);

    driver.chooseAlertButton("取消");
    driver.wait(1);
    // Compares the controller itself, not its type, so a newly opened quick-use screen would fail.
    EXPECT_EQ(navigation()->topViewController(), screen);

    // The alert is gone after the cancel, so the same number is sent again to reach the other
    // button; the refusal routed above still answers it.
    answeredBefore = server().answeredCount();
    quickUse("13811112222");
    driver.chooseAlertButton("马上注册");
    driver.wait(1);
    EXPECT_TRUE(std::dynamic_pointer_cast<RegistVC>(navigation()->topViewController()));
}

TEST_F(QuickUseTest, ALostReplyLeavesTheOverlayToItsTimeOutAndTheScreenWithTheNumberTyped) {
    UserInfo::sharedInstance().setUserName("13800000004");
    UserInfo::sharedInstance().setUserId("10006");
    server().route("POST", apiPath("/users/loginInfo/quick"), testsupport::CannedReply(503, "down"));
    // Typed and tapped here without quickUse, which would wait for the reply before the overlay
    // could be seen.
    driver.typeText(screen->textFieldAccount, "13800000003");
    driver.tap(screen->buttonLogin);
    EXPECT_TRUE(driver.isShowing("登录中"));
    letRequestsFinish(1);
    EXPECT_TRUE(toastShown("网络错误"));
    EXPECT_TRUE(driver.isShowing("登录中"));
    EXPECT_TRUE(testsupport::overlayStaysUntilItsTimeOut(driver));
    // The driver throws when it finds no such view, which is how the absence of an alert is shown.
    EXPECT_THROW(driver.findByType<platform::UIAlertView>(), platform::ScreenDriverError);
    EXPECT_EQ(navigation()->topViewController(), screen);
    EXPECT_EQ(UserInfo::sharedInstance().userName(), "13800000003");
    EXPECT_EQ(UserInfo::sharedInstance().userId(), "10006");
    // The typed number is stored even when the reply is lost, but the quick-use mark must not be.
    EXPECT_FALSE(UserInfo::sharedInstance().isQuickLogin());
}

TEST_F(QuickUseTest, AnEmptyNumberIsRefused) {
    // The field is still untouched on the new screen, so the tap sends an empty number.
    driver.tap(screen->buttonLogin);
    EXPECT_THAT(alertTexts(), ElementsAre("操作信息", "Veltrona账号不能为空", "确定"));
    // Time passes before the look at the server, so that a request sent late would not go
    // unnoticed.
    driver.wait(1);
    EXPECT_TRUE(server().requests().empty());
}

}  // namespace

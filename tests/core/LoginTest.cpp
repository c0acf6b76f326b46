// The sign-in over real HTTPS: a successful login fills the session, a failed
// or lost one leaves it as it was; and the verification-code engine.

#include "app/core/CaptchaEngine.h"
#include "app/core/LoginBL.h"
#include "app/core/UserInfo.h"
#include "platform/foundation/NSUserDefaults.h"
#include "tests/core/EngineRecorders.h"
#include "tests/core/EngineTestSupport.h"

#include <gmock/gmock.h>

using coretest::apiPath;
using coretest::CaptchaRecorder;
using coretest::LoginRecorder;
using coretest::server;
using testing::ElementsAre;
using testsupport::CannedReply;

namespace {

// The status defaults to 200, so a reply that reports a failure in its body still counts as an
// answered request. Only the lost login passes another status.
CannedReply json(const std::string& body, int status = 200) {
    return CannedReply(status, body, {{"Content-Type", "application/json"}});
}

// Every field of the session, for comparing one state with another.
std::vector<std::string> sessionSnapshot() {
    const UserInfo& s = UserInfo::sharedInstance();
    // Text is quoted so that a field set to empty text ('') and a field that was never set (none)
    // stay apart. The expected list of the successful login relies on this for voipAccount.
    auto text = [](const std::optional<std::string>& v) { return v ? "'" + *v + "'" : std::string("none"); };
    auto number = [](const std::optional<std::int64_t>& v) { return v ? std::to_string(*v) : std::string("none"); };
    return {text(s.userName()),
            text(s.userId()),
            text(s.realName()),
            text(s.patientId()),
            number(s.roleId()),
            number(s.auditStatus()),
            text(s.headImgUrl()),
            text(s.branchStoreId()),
            text(s.mainStoreName()),
            text(s.branchStoreName()),
            text(s.patientName()),
            text(s.password()),
            text(s.voipAccount()),
            text(s.voipPwd()),
            number(s.measureTimes()),
            number(s.points()),
            s.isQuickLogin() ? (*s.isQuickLogin() ? "true" : "false") : "none"};
}

// The reply differs on purpose from what the session should hold. It carries both patientId and
// patientId1, of which the session takes "p-1"; roleId is the text "3" but is read as a number;
// and voipAccount is absent, which leaves empty text. It has no user name either, so that field
// comes from the login call.
const std::string kFullReply = R"({"success":true,"userId":"u-1","password":"SERVERPW","auditStatus":3,
    "patientName":"小王","realName":"王五","patientId":"p-0","patientId1":"p-1","headImgUrl":"http://img/1.png",
    "branchStoreId":"b-9","branchStoreName":"东门店","mainStoreName":"总店","roleId":"3","points":120,
    "measureTimes":4,"voipPwd":"vp"})";

class LoginTest : public coretest::EngineTest {
protected:
    // The base class sets up first, because the business logic made here sends its requests to the
    // server that the base fixture works with.
    void SetUp() override {
        EngineTest::SetUp();
        bl = LoginBL::make();
        bl->setDelegate(recorder);
    }

    // Routes the reply before sending the request, and returns without waiting for the answer. The
    // caller has to wait on the recorder or settle before it checks anything. Calling it again in
    // one test puts a new reply on the same path.
    void login(const std::string& reply, int status = 200) {
        server().route("POST", apiPath("/users/loginInfo"), json(reply, status));
        bl->getLoginInfo("13800000000", "TYPEDMD5");
    }

    // The fixture owns the recorder separately from the business logic, so it can still be
    // inspected after bl is reset.
    std::shared_ptr<LoginRecorder> recorder = std::make_shared<LoginRecorder>();
    std::shared_ptr<LoginBL> bl;
};

TEST_F(LoginTest, SuccessfulLoginClearsAndFillsTheSession) {
    // Set beforehand so that the last entry of the snapshot, "none", proves that the login clears
    // fields the reply doesn't mention.
    UserInfo::sharedInstance().setIsQuickLogin(true);
    login(kFullReply);
    ASSERT_TRUE(waitFor([&] { return recorder->envelopes.size() == 1; }));

    EXPECT_EQ(recorder->envelopes[0].success, true);
    EXPECT_EQ(recorder->envelopes[0].error, 0);
    // The order is that of sessionSnapshot(). The password is the server's "SERVERPW", not the
    // "TYPEDMD5" that was sent, and the text "3" for roleId appears as the number 3.
    EXPECT_THAT(sessionSnapshot(),
                ElementsAre("'13800000000'", "'u-1'", "'王五'", "'p-1'", "3", "3", "'http://img/1.png'", "'b-9'",
                            "'总店'", "'东门店'", "'小王'", "'SERVERPW'", "''", "'vp'", "4", "120", "none"));
    EXPECT_TRUE(UserInfo::sharedInstance().audited());
    // The credentials are never among the user defaults.
    auto& defaults = platform::NSUserDefaults::standardUserDefaults();
    EXPECT_FALSE(defaults.objectForKey("password"));
    EXPECT_FALSE(defaults.objectForKey("voipPwd"));
    EXPECT_TRUE(toasts().empty());

    // "success" alone makes the sign-in: a code beside it is handed on with
    // the envelope, the session is the reply's all the same.
    recorder->envelopes.clear();
    // This reply has no password, so the "SERVERPW" of the first login must give way to empty
    // text; nothing of the earlier session may remain under the new user.
    login(R"({"success":true,"error":4150,"userId":"u-2","auditStatus":4})");
    ASSERT_TRUE(waitFor([&] { return recorder->envelopes.size() == 1; }));
    EXPECT_EQ(recorder->envelopes[0].success, true);
    EXPECT_EQ(recorder->envelopes[0].error, 4150);
    EXPECT_EQ(UserInfo::sharedInstance().userId(), "u-2");
    EXPECT_EQ(UserInfo::sharedInstance().auditStatus(), 4);
    EXPECT_EQ(UserInfo::sharedInstance().password(), "");
}

TEST_F(LoginTest, FailedLoginLeavesTheEarlierSessionInPlace) {
    // A full session comes first, since an untouched empty session would not show whether a
    // failure had erased anything.
    login(kFullReply);
    ASSERT_TRUE(waitFor([&] { return recorder->envelopes.size() == 1; }));
    const auto before = sessionSnapshot();

    struct Case {
        std::string body;
        std::int64_t error;
        std::vector<std::string> toasts;
    };
    // A 4120 failure reaches the delegate without a toast, although it has a msg; error 500 also
    // raises one. A reply without "success" and a body that is not JSON both count as failures
    // with error 0. The JSON bodies carry userId "other", which would show up in the snapshot if a
    // failed reply were stored.
    const std::vector<Case> cases = {
        {R"({"success":false,"error":4120,"userId":"other","msg":"密码错误"})", 4120, {}},
        {R"({"success":false,"error":500,"userId":"other"})", 500, {"服务器内部错误"}},
        {R"({"userId":"other"})", 0, {}},
        {"<html>", 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        freshWindow();
        recorder->envelopes.clear();
        login(c.body);
        ASSERT_TRUE(waitFor([&] { return recorder->envelopes.size() == 1; }));
        EXPECT_EQ(recorder->envelopes[0].success, false);
        EXPECT_EQ(recorder->envelopes[0].error, c.error);
        // The whole list is compared, so an empty expectation proves that no toast appeared. The
        // toast of the 500 case must therefore not be counted in the case after it.
        EXPECT_EQ(toasts(), c.toasts);
        EXPECT_EQ(sessionSnapshot(), before);
    }
}

TEST_F(LoginTest, LostLoginShowsNetworkErrorAndLeavesTheSessionAlone) {
    // The body claims success, but status 503 makes the login a lost one: the body must not be
    // used, and the delegate hears nothing.
    login(R"({"success":true,"userId":"u-500"})", 503);
    ASSERT_TRUE(waitFor([&] { return toastShown("网络错误"); }));
    // An empty recorder means something only once a late delivery has had its chance, so the
    // absence checks wait until the one answer has been dealt with.
    settleAfterAnswers(1);
    EXPECT_TRUE(recorder->envelopes.empty());
    EXPECT_FALSE(UserInfo::sharedInstance().userId());
}

TEST_F(LoginTest, LoginReplyForABusinessLogicThatIsGoneIsDropped) {
    login(kFullReply);
    // The request is already on its way when its owner goes. The recorder is still alive, so its
    // staying empty shows that the reply was dropped, not merely that nobody was left to hear it.
    bl.reset();
    settleAfterAnswers(1);
    EXPECT_TRUE(recorder->envelopes.empty());
    EXPECT_FALSE(UserInfo::sharedInstance().userId());
}

TEST_F(LoginTest, CaptchaReachesTheDelegateFailedOrNot) {
    auto captchaRecorder = std::make_shared<CaptchaRecorder>();
    CaptchaEngine::sharedInstance()->setDelegate(captchaRecorder);
    struct Case {
        std::string body;
        std::int64_t type;
        std::string captcha;
        bool success;
        std::int64_t error;
    };
    // No body contains a type: the delegate gets the one passed to getCaptcha, for example 2 in
    // the second case. A missing captcha arrives as empty text, even with a success.
    const std::vector<Case> cases = {
        {R"({"success":true,"captcha":"1234"})", 1, "1234", true, 0},
        {R"({"success":true})", 2, "", true, 0},
        {R"({"success":false,"error":4140,"msg":"已注册"})", 1, "", false, 4140},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        captchaRecorder->calls.clear();
        server().route("GET", apiPath("/system/captchas"), json(c.body));
        CaptchaEngine::sharedInstance()->getCaptcha("13800000000", c.type);
        ASSERT_TRUE(waitFor([&] { return captchaRecorder->calls.size() == 1; }));
        EXPECT_EQ(captchaRecorder->calls[0].captcha, c.captcha);
        EXPECT_EQ(captchaRecorder->calls[0].type, c.type);
        EXPECT_EQ(captchaRecorder->calls[0].prp.success, c.success);
        EXPECT_EQ(captchaRecorder->calls[0].prp.error, c.error);
    }
    // Checked once after all cases, so it also covers the 4140 failure, whose msg is left to the
    // delegate.
    EXPECT_TRUE(toasts().empty());
}

}  // namespace

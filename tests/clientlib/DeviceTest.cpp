// The device: sign-in of each auth type and its refusals, sign-out, the
// profile and the versions a sign-in reports, the connection state, the device's identifier and token.

#include "clientlib/MessageVersionStore.h"
#include "platform/foundation/KeychainStore.h"
#include "platform/foundation/MainLoop.h"
#include "platform/foundation/NSUserDefaults.h"
#include "wire/MsgLiteBuffer.h"
#include "tests/clientlib/FacadeFixture.h"

#include "QueryPersonInfo.pb.h"
#include "UserAuth.pb.h"
#include "UserAuthResp.pb.h"

namespace {

class DeviceTest : public FacadeTest {};

// The three sign-ins run one after another on the same device with no sign-out between them, so
// types 3 and 4 also show that a device already signed in accepts a further sign-in. Type 2 is
// left out because the next test expects it to be refused.
TEST_F(DeviceTest, SignsInWithEachAuthType) {
    for (std::uint32_t authType : {1u, 3u, 4u}) {
        SCOPED_TRACE(authType);
        std::vector<RVError> results;
        device->login(loginInfo(authType), [&results](const RVError& error) { results.push_back(error); });
        ASSERT_TRUE(waitUntil([&results] { return !results.empty(); }));
        // The wait above ends at the first completion. Running the loop a little longer gives a
        // duplicate time to arrive, which the exact count below would then catch.
        settleBriefly();
        ASSERT_EQ(results.size(), 1u) << "one completion";
        EXPECT_EQ(results[0].errorCode, 200);
        const fakeim::LoginSeen seen = logins.logins().back();
        EXPECT_TRUE(seen.accepted);
        EXPECT_EQ(seen.request.username(), kAccount);
        EXPECT_EQ(seen.request.imei(), RVDeviceImplement::deviceIdentifier());
        // The delegate's list grows over all three rounds, so the last entry is the one checked.
        ASSERT_FALSE(delegate->states.empty());
        EXPECT_EQ(delegate->states.back().errorCode, 200);
    }
    // SetUp removes this account's folder before the device is made, so the database file found
    // here was created during this test and is not left over from an earlier one.
    EXPECT_TRUE(std::filesystem::exists(MessageVersionStore::folderOf(kAccount) / "rvsdkiphone.db"));
}

// Each case starts from sign-in data that is complete for its type and then spoils one field, so
// the expected code can only come from that field. The unknown type shows why both steps exist:
// loginInfo(1) fills in a valid token, then the change sets the type to 2, and the answer is
// 170012 rather than the 170002 of a missing parameter.
TEST_F(DeviceTest, RefusesIncompleteSignInsWithoutContactingTheService) {
    struct Case {
        const char* name;
        std::function<void(RVLoginInfo&)> change;
        std::uint32_t authType;
        std::int64_t code;
        const char* text;
    };
    const Case cases[] = {
        {"no account", [](RVLoginInfo& i) { i.username.reset(); }, 1, 170002, "请检查参数"},
        {"no app key", [](RVLoginInfo& i) { i.appKey = ""; }, 1, 170002, "请检查参数"},
        {"type 1 without token", [](RVLoginInfo& i) { i.appToken.reset(); }, 1, 170002, "请检查参数"},
        {"type 3 without password", [](RVLoginInfo& i) { i.userPassword = ""; }, 3, 170002, "请检查参数"},
        {"type 4 without time stamp", [](RVLoginInfo& i) { i.timestamp.reset(); }, 4, 170002, "请检查参数"},
        {"type 4 without MD5 token", [](RVLoginInfo& i) { i.MD5Token.reset(); }, 4, 170002, "请检查参数"},
        {"unknown type", [](RVLoginInfo& i) { i.authType = 2; }, 1, 170012, "不支持该登陆类型，具体参考LoginAuthType"},
        {"group-like account", [](RVLoginInfo& i) { i.username = "g810005"; }, 1, 170012, "用户名不支持关键字‘g’"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RVLoginInfo info = loginInfo(c.authType);
        c.change(info);
        std::vector<RVError> results;
        device->login(info, [&results](const RVError& error) { results.push_back(error); });
        // The main loop has not run since login was called, so a result already present here would
        // mean the completion was called from within login itself.
        EXPECT_TRUE(results.empty()) << "never inside the call";
        ASSERT_TRUE(waitUntil([&results] { return !results.empty(); }));
        EXPECT_EQ(results[0].errorCode, c.code);
        EXPECT_EQ(results[0].errorDescription, c.text);
    }
    settleBriefly();
    // Checked once after all cases: the fake service belongs to this test alone, so a single
    // request of type 20 from any of the cases would show up here.
    EXPECT_TRUE(requestsOf(20).empty());
}

TEST_F(DeviceTest, ASignInTheServiceRefusesCompletesWithItsCode) {
    // The refusal has to be set before login is called, since it decides how the service answers
    // that sign-in. The data itself is valid for type 3, so nothing is refused locally first.
    logins.refuseWith(fakeim::FakeLoginService::kRefused);
    std::vector<RVError> results;
    device->login(loginInfo(3), [&results](const RVError& error) { results.push_back(error); });
    ASSERT_TRUE(waitUntil([&results] { return !results.empty(); }));
    EXPECT_EQ(results[0].errorCode, fakeim::FakeLoginService::kRefused);
    EXPECT_FALSE(results[0].errorDescription.empty()) << "the text of ErrorDescription.plist";
}

TEST_F(DeviceTest, SignsOutAndRefusesWhatNeedsTheAccountAfterwards) {
    signIn();
    Outcome<std::string> consultationBefore;
    // Holding the replies of type 126 keeps the consultation unanswered, so that it is still
    // pending when the sign-out begins. The wait below makes sure the request has really reached
    // the service by then.
    fake.holdReplies(126);
    device->messageManager()->startConsultationWithAgent("desk01", consultationBefore.completion());
    ASSERT_TRUE(waitUntil([this] { return !requestsOf(126).empty(); }));

    std::vector<RVError> results;
    device->logout([&results](const RVError& error) { results.push_back(error); });
    ASSERT_TRUE(waitUntil([&results] { return !results.empty(); }));
    EXPECT_EQ(results[0].errorCode, 200);
    ASSERT_TRUE(waitFor(consultationBefore));
    EXPECT_EQ(consultationBefore.error().errorCode, 170003) << "what waited is answered at the sign-out";
    // The service's reply now arrives for a request that the sign-out has already answered. It
    // must be dropped, so the call count has to stay at 1.
    fake.releaseHeld();
    settleBriefly();
    EXPECT_EQ(consultationBefore.calls, 1) << "and never again";

    // A fresh outcome is needed because waitFor only looks for a call count above zero, which the
    // earlier outcome already has.
    Outcome<std::string> consultationAfter;
    device->messageManager()->startConsultationWithAgent("desk01", consultationAfter.completion());
    ASSERT_TRUE(waitFor(consultationAfter));
    EXPECT_EQ(consultationAfter.error().errorCode, 170003);
    EXPECT_EQ(consultationAfter.error().errorDescription, "未登录到云平台");
}

// Every case signs in, leaves one request waiting, pushes an auth state and then sends a second
// request. State 1 ends the session: both requests get 170003, and the delegate gets 175004 with
// the pushed text, or with a built-in text when none was sent. State 2 leaves the session alone:
// the delegate sees 200 with an empty description and both requests complete normally.
TEST_F(DeviceTest, APushedAuthStateEndsTheSessionOnlyWhenTheServiceEndedIt) {
    struct Case {
        const char* name;
        std::uint32_t authState;
        const char* kickoffText;  // null: none sent
        std::int64_t code;
        std::string description;
        bool stillSignedIn;
    };
    const Case cases[] = {
        {"ended, with the service's text", 1, "您的账号于10:02在另一台手机登录", 175004,
         "您的账号于10:02在另一台手机登录", false},
        {"ended, without a text", 1, nullptr, 175004, "您的账号已在其他设备登录", false},
        {"another connector next time", 2, nullptr, 200, "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        signIn();
        // Taken after signIn, so the test's own sign-in is already counted and any increase later
        // on would be one the device started by itself.
        const std::size_t loginsBefore = logins.logins().size();
        fake.holdReplies(126);
        // Requests pile up over the cases, so the wait below looks for growth beyond this count.
        // Checking for a non-empty list would pass at once from the second case on.
        const std::size_t asked = requestsOf(126).size();
        Outcome<std::string> waiting;
        device->messageManager()->startConsultationWithAgent("desk01", waiting.completion());
        ASSERT_TRUE(waitUntil([&] { return requestsOf(126).size() > asked; }));
        fake.script(126, {fakeim::Reply{}});
        // Drops the states recorded during the sign-in, so that the first entry seen below is the
        // one caused by the push.
        delegate->states.clear();

        UserAuthRespInner push;
        push.set_authstate(c.authState);
        if (c.kickoffText) push.set_kickofftext(c.kickoffText);
        fake.pushMessage(6, push);
        ASSERT_TRUE(waitUntil([this] { return !delegate->states.empty(); }));
        EXPECT_EQ(delegate->states[0].errorCode, c.code);
        EXPECT_EQ(delegate->states[0].errorDescription, c.description);

        Outcome<std::string> after;
        device->messageManager()->startConsultationWithAgent("desk01", after.completion());
        if (c.stillSignedIn) {
            EXPECT_FALSE(waiting.calls) << "the session goes on";
            // While the session goes on, the first request can only finish once its held reply is
            // let go, so the release has to come before the wait.
            fake.releaseHeld();
            ASSERT_TRUE(waitFor(waiting) && waitFor(after));
            EXPECT_EQ(after.error().errorCode, 200);
        } else {
            // Here the wait comes before the release, so the 170003 cannot have been caused by the
            // held reply. The release afterwards checks that the late reply does not call the
            // completion again.
            ASSERT_TRUE(waitFor(waiting) && waitFor(after));
            EXPECT_EQ(waiting.error().errorCode, 170003) << "what waited is answered when the session ends";
            EXPECT_EQ(after.error().errorCode, 170003) << "and what comes later is refused";
            fake.releaseHeld();
            settleBriefly();
            EXPECT_EQ(waiting.calls, 1);
            EXPECT_EQ(logins.logins().size(), loginsBefore) << "no sign-in of its own follows";
            // The connection may close some time after the completions have run, hence a wait
            // instead of a single check.
            EXPECT_TRUE(waitUntil([this] { return fake.connectionCount() == 0; })) << "the connection is closed";
        }
    }
}

TEST_F(DeviceTest, SetsTheProfileAndReadsItsVersion) {
    signIn();
    RVPersonInfo info;
    info.nickName = "店员小王";
    info.sex = 2;
    info.birth = "1990-05-01";
    info.sign = "on duty";
    Outcome<RVPersonInfo> outcome;
    device->setPersonInfo(info, outcome.completion());
    ASSERT_TRUE(waitFor(outcome));
    EXPECT_EQ(outcome.error().errorCode, 200);
    EXPECT_EQ(outcome.arg<0>().nickName, "店员小王");
    // The test sets no version in the profile it sends, so this number has to come back with the
    // outcome. At 2^60 a double can only step by 256, so passing through one would lose the 9.
    EXPECT_EQ(outcome.arg<0>().version, static_cast<std::int64_t>((1ull << 60) + 9));
}

TEST_F(DeviceTest, HandsTheSignInsProfileAndClientVersionsToTheDelegateAfterTheConnectedState) {
    signIn();
    settleBriefly();
    EXPECT_TRUE(delegate->personVersions.empty()) << "a reply without them tells nothing";
    EXPECT_TRUE(delegate->clientVersions.empty());

    // The first reply carried no versions. Signing out and adding the fields before the second
    // sign-in lets one device show both behaviours.
    std::optional<RVError> signedOut;
    device->logout([&signedOut](const RVError& error) { signedOut = error; });
    ASSERT_TRUE(waitUntil([&signedOut] { return signedOut.has_value(); }));
    UserAuthRespInner fields;
    const std::uint64_t profileVersion = (1ull << 60) + 5;  // above 2^53: rounding shows
    fields.set_pversion(profileVersion);
    fields.set_softversion("3.1.0r");
    fields.set_updatemode(2);
    logins.addReplyFields(fields);
    // The delegate stores with each version how many states it had seen by then. If this count is
    // 2, a version must carry at least 3, which proves that a new state was reported before it.
    const std::size_t statesBefore = delegate->states.size();
    signIn();
    // Only the client version is waited for, yet the profile version is asserted right after, so
    // the test also relies on the profile version being delivered no later.
    ASSERT_TRUE(waitUntil([this] { return !delegate->clientVersions.empty(); }));
    ASSERT_EQ(delegate->personVersions.size(), 1u);
    EXPECT_EQ(delegate->personVersions[0].version, profileVersion);
    EXPECT_GT(delegate->personVersions[0].afterStates, statesBefore) << "after the connected state";
    EXPECT_EQ(delegate->states.back().errorCode, 200);
    ASSERT_EQ(delegate->clientVersions.size(), 1u);
    EXPECT_EQ(delegate->clientVersions[0].version, "3.1.0r");
    EXPECT_EQ(delegate->clientVersions[0].updateMode, 2);
    EXPECT_GT(delegate->clientVersions[0].afterStates, statesBefore);
}

TEST_F(DeviceTest, FetchesAProfileOnceWithEveryFieldOrTheRefusal) {
    signIn();
    fakeim::Reply refusal;
    refusal.code = 520016;
    struct Case {
        const char* name;
        std::string account;
        std::vector<fakeim::Reply> replies;  // nothing scripted: the canned profile
        std::int64_t code;
        bool sent;
    };
    const Case cases[] = {
        {"found", "clerk02", {}, 200, true},
        {"refused by the service", "clerk03", {refusal}, 520016, true},
        {"no account", "", {}, 171130, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.replies.empty()) fake.script(24, c.replies);
        // The expected count is this plus one when a query goes out, or plus nothing for the empty
        // account, which must be answered with 171130 without any request.
        const std::size_t sentBefore = requestsOf(24).size();
        Outcome<RVPersonInfo> outcome;
        device->getPersonInfo(c.account, outcome.completion());
        ASSERT_TRUE(waitFor(outcome));
        settleBriefly();
        EXPECT_EQ(outcome.calls, 1);
        EXPECT_EQ(outcome.error().errorCode, c.code);
        const std::vector<fakeim::Received> sent = requestsOf(24);
        ASSERT_EQ(sent.size(), sentBefore + (c.sent ? 1 : 0));
        if (c.sent) {
            QueryPersonInfoInner query;
            ASSERT_EQ(MsgLiteBuffer::Parse(&query, sent.back().plainData), 0);
            EXPECT_EQ(query.useracc(), c.account);
        }
        // The completion passes a profile even on failure, so reading it is valid in every case;
        // after a refusal it must be blank with version 0.
        const RVPersonInfo& info = outcome.arg<0>();
        if (c.code == 200) {
            EXPECT_EQ(info.nickName, "店员小王");
            EXPECT_EQ(info.sex, 2);
            EXPECT_EQ(info.birth, "1990-05-01");
            EXPECT_EQ(info.sign, "on duty");
            EXPECT_EQ(info.version, 7);
        } else {
            EXPECT_TRUE(info.nickName.empty());
            EXPECT_EQ(info.version, 0);
        }
    }
}

TEST_F(DeviceTest, KeepsItsIdentifierInTheSecureStoreAndReportsTheToken) {
    const std::string identifier = RVDeviceImplement::deviceIdentifier();
    EXPECT_EQ(identifier.size(), 32u);
    EXPECT_EQ(platform::KeychainStore::shared().get("RVDevice", "deviceIdentifier"), identifier);
    EXPECT_EQ(RVDeviceImplement::deviceIdentifier(), identifier);

    device->didRegisterForRemoteNotificationsWithDeviceToken({});
    EXPECT_FALSE(platform::NSUserDefaults::standardUserDefaults().stringForKey(RVDevice::kDeviceTokenKey));
    // Each byte becomes two lower-case hex digits with leading zeros kept: 0x00, 0xab and 0x10
    // give "00ab10".
    device->didRegisterForRemoteNotificationsWithDeviceToken({0x00, 0xab, 0x10});
    EXPECT_EQ(platform::NSUserDefaults::standardUserDefaults().stringForKey(RVDevice::kDeviceTokenKey), "00ab10");
    signIn();
    // The token was stored while signed out, so its report has to wait for a session. It may
    // follow the sign-in's completion, hence the wait.
    EXPECT_TRUE(waitUntil([this] { return !requestsOf(16).empty(); })) << "reported at the sign-in";
}

// Unlike a sign-out, which answers waiting requests with 170003, dropping the device must leave
// their completions uncalled, even when the held reply is released afterwards.
TEST_F(DeviceTest, TearingDownWithRequestsWaitingCallsNothingBack) {
    signIn();
    fake.holdReplies(126);
    int calls = 0;
    device->messageManager()->startConsultationWithAgent("desk01",
                                                         [&calls](const RVError&, const std::string&) { ++calls; });
    ASSERT_TRUE(waitUntil([this] { return !requestsOf(126).empty(); }));
    // Gives up the fixture's own reference, so TearDown later hands an empty pointer to letGo.
    device.reset();
    fake.releaseHeld();
    platform::MainLoop::shared().runUntilIdle();
    EXPECT_EQ(calls, 0);
}

}  // namespace

// The messaging delegate and the sending helper over TCP to the fake IM
// service: received messages stored (in the signed-in account's store, the
// console's user left as it was) and announced, unread counts, sends that
// succeed, are refused or time out, sends still going out while their store
// is opened again, articles stored without a send, and downloads that always
// complete.

#include "SendMsg.pb.h"
#include "UserAuthResp.pb.h"
#include "messaging/DemoGlobalClass.h"
#include "messaging/DeviceChatHelper.h"
#include "messaging/DeviceDBHelper.h"
#include "messaging/DeviceDelegateHelper.h"
#include "messaging/MessagingNotifications.h"
#include "messaging/PatientDB.h"
#include "platform/audio/AudioServices.h"
#include "platform/foundation/Base64.h"
#include "platform/foundation/NSUserDefaults.h"
#include "servicecore/source/KWBClient.h"
#include "wire/MsgLiteBuffer.h"
#include "servicecore/source/servicecore.h"
#include "tcp/exosip/source/os_time.h"
#include "tcp/exosip/source/transport_qpr.h"
#include "tests/messaging/MessagingFixture.h"
#include "tests/support/fakeim/FakeLoginService.h"

#include <atomic>
#include <functional>

namespace {

// The store the delegate and the sending helper write to is this same shared object, so opening
// another account's store through it changes what the tests' own reads see.
DeviceDBHelper& helper() { return DeviceDBHelper::sharedInstance(); }

// Reads the RVError a send's completion carries under KErrorKey. The result is dereferenced
// unchecked, so pass a KNOTIFICATION_SendMessageCompletion notification.
std::int64_t sentCode(const platform::NSNotification& notification) {
    return notification.value<RVError>(KErrorKey)->errorCode;
}

// Returns the shared pointer the completion carries, not a copy of the message, so a test can
// compare it with what sendTextMessage returned and know it is the same object.
std::shared_ptr<RVMessage> sentMessage(const platform::NSNotification& notification) {
    return *notification.value<std::shared_ptr<RVMessage>>(KMessageKey);
}

// Looks through the latest 100 messages of the session in whichever store is open at the moment.
// Null therefore means "not in this account's store" as long as the session stays within 100
// messages, which the tests here do.
std::shared_ptr<RVMessage> storedMessage(const std::string& session, const std::string& id) {
    for (const auto& message : helper().getLatestHundredMessageOfSessionId(session, 100))
        if (message->messageId == id) return message;
    return nullptr;
}

// Signs in with the store closed, lets the fake service push a text, a voice note and a picture,
// and follows each through the store, the notification, the session's unread count and the
// sender's profile. A second round has one conversation open and one not.
TEST_F(MessagingTest, ReceivedMessagesAreStoredAnnouncedAndCounted) {
    NotificationLog log({KNOTIFICATION_onMesssageChanged, KNOTIFICATION_onConnected});
    DemoGlobalClass::sharedInstance().setUserName(std::string("console-user"));
    helper().close();  // no screen has opened the store yet
    // Taken before the sign-in, because the check at the end compares against this count instead
    // of expecting a fixed number.
    const std::size_t vibrations = platform::AudioServicesPlayedCount(platform::kSystemSoundID_Vibrate);
    signIn();
    ASSERT_TRUE(waitUntil([&] { return !log.named(KNOTIFICATION_onConnected).empty(); }));
    EXPECT_EQ(log.named(KNOTIFICATION_onConnected).back().objectAs<RVError>()->errorCode, 200);
    EXPECT_EQ(helper().account(), kAccount) << "the signed-in account's store, opened for what arrives";
    EXPECT_EQ(DemoGlobalClass::sharedInstance().userName(), "console-user") << "the console's user stays";

    // The pushes number on from the fake service's own version, each one higher than the last.
    const std::uint64_t base = fakeim::FakeLoginService::kVersion;
    // The JSON at the end is the sender's profile. PatientDB gives it back below partly under
    // other keys: telephone "13800000000" comes back as userName and user_id "u1" as userId, while
    // user_name and head_url keep their names.
    pushMessage(base + 1, 1, "member01", kAccount, "你好药师", "", "",
                R"({"user_name":"张三","head_url":"http://h/1.png","telephone":"13800000000","user_id":"u1"})");
    pushMessage(base + 2, 2, "member01", kAccount, "", "note.amr", "http://files/note.amr");
    pushMessage(base + 3, 4, "member01", kAccount, "", "photo.jpg", "http://files/photo.jpg");
    // Messages arrive asynchronously, so the store is read only once three announcements are in.
    ASSERT_TRUE(waitUntil([&] { return log.named(KNOTIFICATION_onMesssageChanged).size() >= 3; }));

    // The list comes back oldest first, which is why stored[i], kinds[i] and the i-th notification
    // can be compared by the same index.
    auto stored = helper().getLatestHundredMessageOfSessionId("member01", 10);
    ASSERT_EQ(stored.size(), 3u);
    const RVMessageBodyType kinds[] = {RVMessageBodyType::Text, RVMessageBodyType::Voice, RVMessageBodyType::Image};
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(stored[i]->messageBody->messageBodyType(), kinds[i]);
        EXPECT_EQ(stored[i]->messageState, RVMessage::kReceived);
        const auto notifications = log.named(KNOTIFICATION_onMesssageChanged);
        auto announced = notifications[i].objectAs<std::shared_ptr<RVMessage>>();
        ASSERT_TRUE(announced);
        EXPECT_EQ((*announced)->messageId, stored[i]->messageId);
    }
    EXPECT_EQ(std::static_pointer_cast<RVVoiceMessageBody>(stored[1]->messageBody)->remotePath,
              "http://files/note.amr");
    auto session = helper().sessionOf("member01");
    ASSERT_TRUE(session);
    EXPECT_EQ(session->unreadCount, 3);
    // The session shows its newest message, the picture, which has no text of its own and so
    // appears as a placeholder.
    EXPECT_EQ(session->text, "[图片]");
    EXPECT_TRUE(waitUntil([&] { return !speaker->playedSamples().empty(); })) << "the received sound";
    EXPECT_GT(platform::AudioServicesPlayedCount(platform::kSystemSoundID_Vibrate), vibrations) << "and vibration";

    auto profile = PatientDB::queryByVoip("member01");
    EXPECT_EQ(profile["user_name"], "张三");
    EXPECT_EQ(profile["head_url"], "http://h/1.png");
    EXPECT_EQ(profile["userName"], "13800000000");
    EXPECT_EQ(profile["userId"], "u1");
    // A sender never heard of gives an empty user_name, not a failure.
    EXPECT_EQ(PatientDB::queryByVoip("nobody")["user_name"], "");

    // The open conversation receives its messages read; others count on.
    DeviceDelegateHelper::sharedInstance()->setSessionId(std::string("member01"));
    // Five announcements are the three from before plus these two. With member01 open, its count
    // ends at 0, so the three unread messages from before are cleared too, while member02 goes to
    // 1.
    pushMessage(base + 4, 1, "member01", kAccount, "seen at once");
    pushMessage(base + 5, 1, "member02", kAccount, "waits");
    ASSERT_TRUE(waitUntil([&] { return log.named(KNOTIFICATION_onMesssageChanged).size() >= 5; }));
    EXPECT_EQ(helper().sessionOf("member01")->unreadCount, 0);
    EXPECT_EQ(helper().sessionOf("member02")->unreadCount, 1);
    EXPECT_EQ(helper().getMyCustomSession().size(), 2u);
}

// Follows one text through the sending helper: stored before the result, stored again as kSent
// when the reply comes, then read back from the request the fake service received.
TEST_F(MessagingTest, ASendIsStoredAtOnceAndAgainWithItsResult) {
    NotificationLog log({KNOTIFICATION_SendMessageCompletion});
    signIn();
    // The bytes EE 90 95 are U+E415, a private use code point. The helper turns it into the
    // standard emoji U+1F604 before storing and sending, so the stored body and the request both
    // carry the standard one.
    auto message = DeviceChatHelper::sharedInstance().sendTextMessage("你好\xEE\x90\x95", "member01");
    ASSERT_TRUE(message);
    EXPECT_EQ(std::static_pointer_cast<RVTextMessageBody>(message->messageBody)->text, "你好\U0001F604");
    ASSERT_TRUE(storedMessage("member01", message->messageId)) << "stored before the result";
    ASSERT_TRUE(waitUntil([&] { return !log.all.empty(); }));
    EXPECT_EQ(sentCode(log.all[0]), 200);
    // Compares pointers: the completion hands back the very object the caller got from
    // sendTextMessage.
    EXPECT_EQ(sentMessage(log.all[0]), message);
    EXPECT_EQ(storedMessage("member01", message->messageId)->messageState, RVMessage::kSent);
    EXPECT_TRUE(waitUntil([&] { return !speaker->playedSamples().empty(); })) << "the sent sound";
    EXPECT_TRUE(alertTexts().empty());

    SendMsgInner request;
    // Request 29 is the ordinary send. Parse returns 0 on success, so the fields below are read
    // only from a request that could be decoded.
    ASSERT_EQ(MsgLiteBuffer::Parse(&request, requestsOf(29).back().plainData), 0);
    EXPECT_EQ(request.msgreceiver(), "member01");
    EXPECT_EQ(request.msgcontent(), "你好\U0001F604");
    // The sender's own profile travels with the message under the same user_name key that the
    // receiving side reads.
    EXPECT_NE(request.msgdomain().find("\"user_name\""), std::string::npos);
}

TEST_F(MessagingTest, RefusedSendsShowWhyAndStayFailed) {
    struct Case {
        std::int64_t code;
        // What alertTexts() should return for this code; an empty list means that no alert is
        // shown at all.
        std::vector<std::string> alert;
    };
    const Case cases[] = {
        {580010, {"", "您已被禁言"}},
        {560073, {"", "您已被禁言"}},
        {404, {}},
    };
    signIn();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        // Each case gets its own key window, so an alert from the case before is not counted
        // again. The 404 case, which expects none, depends on this.
        window = std::make_shared<platform::UIWindow>();
        window->makeKeyAndVisible();
        NotificationLog log({KNOTIFICATION_SendMessageCompletion});
        fakeim::Reply refused;
        refused.code = static_cast<std::uint32_t>(c.code);
        fake.script(29, {refused});
        auto message = DeviceChatHelper::sharedInstance().sendTextMessage("hello", "g0001");
        ASSERT_TRUE(waitUntil([&] { return !log.all.empty(); }));
        EXPECT_EQ(sentCode(log.all[0]), c.code);
        EXPECT_EQ(storedMessage("g0001", message->messageId)->messageState, RVMessage::kFailed);
        EXPECT_EQ(alertTexts(), c.alert);
    }
    // Too long a text: the facade's own refusal with its description.
    window = std::make_shared<platform::UIWindow>();
    window->makeKeyAndVisible();
    NotificationLog log({KNOTIFICATION_SendMessageCompletion});
    // 2049 characters is one more than the 2048 allowed. The send is turned down with 170001, yet
    // the completion is still posted, so a caller waiting for it is not left hanging.
    DeviceChatHelper::sharedInstance().sendTextMessage(std::string(2049, 'a'), "member01");
    ASSERT_TRUE(waitUntil([&] { return !log.all.empty(); }));
    EXPECT_EQ(sentCode(log.all[0]), 170001);
    EXPECT_EQ(alertTexts(), (std::vector<std::string>{"", "发送文本内容超过2048字符"}));
}

// Replaces the clock and moves it forward instead of really waiting, then checks that an
// unanswered send fails with one completion and no second one.
TEST_F(MessagingTest, AnUnansweredSendCompletesOnceWithTheTimeOut) {
    signIn();
    NotificationLog log({KNOTIFICATION_SendMessageCompletion});
    // Atomic because the clock function may be called from the transport's threads while the test
    // moves the time.
    std::atomic<std::int64_t> now{os_get_time_ms()};
    os_set_clock([&now] { return now.load(); });
    fake.script(29, {});  // never answered
    auto message = DeviceChatHelper::sharedInstance().sendTextMessage("anyone?", "member01");
    // The request must have gone out at the old time before the clock moves; otherwise the send
    // could start at the new time and no time would have passed for it.
    ASSERT_TRUE(waitUntil([this] { return !requestsOf(29).empty(); }));
    now += 31000;
    // The transport may be asleep on a wait worked out from the old time. Waking it makes it look
    // at the clock again.
    KWBClient::core()->transport().tool_1_wakeup();
    ASSERT_TRUE(waitUntil([&] { return !log.all.empty(); }));
    // Leaves room for a second completion to turn up, so that the count of one below means
    // something.
    settleBriefly();
    // The clock function refers to the local variable now, so it has to be taken out before this
    // test's variables go.
    os_set_clock(nullptr);
    ASSERT_EQ(log.all.size(), 1u);
    EXPECT_EQ(sentCode(log.all[0]), 171137);
    EXPECT_EQ(storedMessage("member01", message->messageId)->messageState, RVMessage::kFailed);
}

// Reopens the store in three ways while a reply is held back. The message must still read kSending
// after the reopening, and the late reply must still find it and turn it to kSent.
TEST_F(MessagingTest, ASendGoingOutKeepsItsStateWhenItsStoreIsOpenedAgainInTheRun) {
    struct Case {
        const char* between;
        std::function<void()> openAgain;
    };
    const Case cases[] = {
        {"opened again, as after a refused login", [] { helper().openDataBasePath(kAccount); }},
        {"another account's store in between",
         [] {
             helper().openDataBasePath("clerk02");
             helper().openDataBasePath(kAccount);
         }},
        {"closed and opened, as by a sign-out and a sign-in",
         [] {
             helper().close();
             helper().openDataBasePath(kAccount);
         }},
    };
    signIn();
    fake.holdReplies(29);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.between);
        NotificationLog log({KNOTIFICATION_SendMessageCompletion});
        // The fake service keeps the requests of earlier cases, so the wait below looks for one
        // more than this and not just for any.
        const std::size_t requests = requestsOf(29).size();
        auto message = DeviceChatHelper::sharedInstance().sendTextMessage("still going out", "member01");
        ASSERT_TRUE(waitUntil([&] { return requestsOf(29).size() > requests; }));
        c.openAgain();
        auto stored = storedMessage("member01", message->messageId);
        ASSERT_TRUE(stored);
        EXPECT_EQ(stored->messageState, RVMessage::kSending);
        fake.releaseHeld();
        ASSERT_TRUE(waitUntil([&] { return !log.all.empty(); }));
        EXPECT_EQ(sentCode(log.all[0]), 200);
        EXPECT_EQ(storedMessage("member01", message->messageId)->messageState, RVMessage::kSent);
    }
}

// The first account's reply arrives while the second account's store is open. Both sends go to
// member01, so only the message ids tell the two apart in the store.
TEST_F(MessagingTest, ASendAnsweredAfterAnotherAccountsStoreOpenedLeavesThatStoreAlone) {
    signIn();
    fake.holdReplies(29);
    NotificationLog log({KNOTIFICATION_SendMessageCompletion});
    auto message = DeviceChatHelper::sharedInstance().sendTextMessage("sent by the first account", "member01");
    ASSERT_TRUE(waitUntil([&] { return !requestsOf(29).empty(); }));
    helper().openDataBasePath("clerk02");
    fake.script(29, {fakeim::Reply{}});
    fake.releaseHeld();
    // The second account's own send is answered after the first one's
    // reply, on the same connection.
    auto own = DeviceChatHelper::sharedInstance().sendTextMessage("sent by the second account", "member01");
    ASSERT_TRUE(waitUntil([&] { return !log.all.empty(); }));
    // One completion in all: the reply to the first account's send is not announced while the
    // other account's store is open.
    ASSERT_EQ(log.all.size(), 1u);
    EXPECT_EQ(sentMessage(log.all[0]), own);
    EXPECT_FALSE(storedMessage("member01", message->messageId)) << "written into the second account's store";
    EXPECT_EQ(storedMessage("member01", own->messageId)->messageState, RVMessage::kSent);
    helper().openDataBasePath(kAccount);
    auto stored = storedMessage("member01", message->messageId);
    ASSERT_TRUE(stored);
    // The reply changed neither store, so back in its own account the message still reads
    // kSending.
    EXPECT_EQ(stored->messageState, RVMessage::kSending);
}

// It is the TextKind argument that keeps an article from being sent, not the look of its text. The
// article is stored and becomes the session's text without a request or a completion.
TEST_F(MessagingTest, OnlyTheArticleSenderMakesAStoredOnlyText) {
    signIn();
    NotificationLog log({KNOTIFICATION_SendMessageCompletion});
    const std::string article = DeviceChatHelper::articleText("控糖", "少吃糖", "http://img/1.png");
    auto stored =
        DeviceChatHelper::sharedInstance().sendTextMessage(article, "member01", DeviceChatHelper::TextKind::Article);
    EXPECT_TRUE(storedMessage("member01", stored->messageId));
    EXPECT_EQ(helper().sessionOf("member01")->text, article);

    // The same characters typed by a user go out like any text.
    auto typed = DeviceChatHelper::sharedInstance().sendTextMessage("[患教]我打的&不是文章&", "member01");
    ASSERT_TRUE(waitUntil([&] { return !log.all.empty(); }));
    settleBriefly();
    ASSERT_EQ(log.all.size(), 1u);
    EXPECT_EQ(sentMessage(log.all[0]), typed);
    // Two calls, one request: the typed text went out and the article did not.
    ASSERT_EQ(requestsOf(29).size(), 1u);
    SendMsgInner request;
    ASSERT_EQ(MsgLiteBuffer::Parse(&request, requestsOf(29).back().plainData), 0);
    EXPECT_EQ(request.msgcontent(), "[患教]我打的&不是文章&");
}

// A resend reuses the caller's message object: it gets a new id in place, and the row under the
// old id gives way to the new one, so the conversation still holds one message.
TEST_F(MessagingTest, AResendGoesOutWithANewIdAndTime) {
    signIn();
    NotificationLog log({KNOTIFICATION_SendMessageCompletion});
    fakeim::Reply refused;
    refused.code = 404;
    fake.script(29, {refused});
    auto message = DeviceChatHelper::sharedInstance().sendTextMessage("again", "member01");
    ASSERT_TRUE(waitUntil([&] { return log.all.size() == 1; }));
    EXPECT_EQ(sentCode(log.all[0]), 404);
    fake.script(29, {fakeim::Reply{}});
    // Copied before the resend, which overwrites messageId in the object itself.
    const std::string firstId = message->messageId;
    DeviceChatHelper::sharedInstance().resendMessage(message);
    EXPECT_NE(message->messageId, firstId);
    ASSERT_TRUE(waitUntil([&] { return log.all.size() == 2; }));
    EXPECT_EQ(sentCode(log.all[1]), 200);
    EXPECT_FALSE(storedMessage("member01", firstId));
    EXPECT_EQ(storedMessage("member01", message->messageId)->messageState, RVMessage::kSent);
    EXPECT_EQ(helper().getLatestHundredMessageOfSessionId("member01", 10).size(), 1u);
}

TEST_F(MessagingTest, ADownloadAlwaysCompletes) {
    signIn();
    auto message = std::make_shared<RVMessage>();
    message->sessionId = "member01";
    message->messageId = "m1";
    message->messageBody = std::make_shared<RVImageMessageBody>("", "photo.jpg");  // no address
    int calls = 0;
    RVError outcome;
    // With nothing to fetch, the completion still has to be called, once and with an error, so
    // that whoever waits for the download is released.
    DeviceChatHelper::sharedInstance().downloadMediaMessage(message, [&](const RVError& error) {
        ++calls;
        outcome = error;
    });
    ASSERT_TRUE(waitUntil([&] { return calls > 0; }));
    settleBriefly();
    EXPECT_EQ(calls, 1);
    EXPECT_NE(outcome.errorCode, 200);
}

TEST_F(MessagingTest, ProfileAndClientVersionsSetTheirFlags) {
    NotificationLog log({KNOTIFICATION_needInputName});
    signIn();
    DemoGlobalClass& global = DemoGlobalClass::sharedInstance();
    // A reported version of 0 with none stored sets the flag and posts the notice that asks for
    // the profile.
    DeviceDelegateHelper::sharedInstance()->onServicePersonVersion(0);
    EXPECT_TRUE(global.isNeedSetData());
    EXPECT_EQ(log.all.size(), 1u);

    // Cleared by hand so that the next call shows whether it sets the flag again.
    global.setIsNeedSetData(false);
    global.setDataVersion(3);
    DeviceDelegateHelper::sharedInstance()->onServicePersonVersion(0);
    EXPECT_FALSE(global.isNeedSetData()) << "a stored version means the profile was entered";
    EXPECT_EQ(log.all.size(), 1u);

    // Against "3.0.5r", by their numbers: a missing part counts as 0, letters
    // decide at the same number, what is not a version never asks.
    struct Case {
        const char* announced;
        bool update;
    };
    const Case cases[] = {
        {"3.0.5r", false},  {"3.0.4", false},   {"3.0.6", true},     {"10.0.0", true},   {"3.0.10", true},
        {"4", true},        {"3.1", true},      {"3.0.5r.1", true},  {"3.0.5.0", false}, {"3.0", false},
        {"3.0.5s", true},   {"3.0.5", false},   {"3.0.5a", false},   {"03.00.005r", false},
        {"", false},        {"abc", false},     {"3..6", false},     {"3.0.6 beta", false}, {"v4.0", false},
        {"3.0.", false},    {"99999999999999999999.0", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.announced);
        // Reset for each case, so that a true left by the one before cannot pass for this one's
        // answer.
        global.setIsNeedUpdate(false);
        DeviceDelegateHelper::sharedInstance()->onReceiveClientVersion(c.announced, 1);
        EXPECT_EQ(global.isNeedUpdate(), c.update);
    }
}

// The console makes an account the current IM user in its login's
// completion: the sign-in's profile version is then read for that account.
TEST_F(MessagingTest, TheProfileVersionIsTakenForTheAccountTheLoginMadeCurrent) {
    NotificationLog log({KNOTIFICATION_needInputName});
    DemoGlobalClass& global = DemoGlobalClass::sharedInstance();
    global.setUserName(std::string(kAccount));
    // The version is kept per account: 3 is stored for kAccount, then another account becomes
    // current. Judged against that one, the reported 0 would ask for a profile; judged against
    // kAccount it must not.
    global.setDataVersion(3);
    global.setUserName(std::string("810099"));
    UserAuthRespInner fields;
    fields.set_pversion(0);
    logins.addReplyFields(fields);
    std::optional<RVError> signedIn;
    device->login(loginInfo(1), [&](const RVError& error) {
        signedIn = error;
        // Runs as the login completes, and the sign-in's profile version has to be looked at after
        // this, not before.
        if (error.succeeded()) global.setUserName(std::string(kAccount));
    });
    ASSERT_TRUE(waitUntil([&] { return signedIn.has_value(); }));
    ASSERT_EQ(signedIn->errorCode, 200);
    settleBriefly();
    EXPECT_FALSE(global.isNeedSetData()) << "the account's stored version counts, not the one before's";
    EXPECT_TRUE(log.all.empty());
}

TEST_F(MessagingTest, TheSignInsProfileVersionFetchesANewerProfileOrAsksForOne) {
    NotificationLog log({KNOTIFICATION_needInputName});
    DemoGlobalClass& global = DemoGlobalClass::sharedInstance();
    global.setUserName(std::string(kAccount));
    fakeim::Reply refusal;
    refusal.code = 520016;
    struct Case {
        const char* name;
        // No value means that nothing is stored, which is told apart from a stored number through
        // hasDataVersion().
        std::optional<std::uint64_t> stored;
        std::uint64_t reported;
        bool fetched;
        bool needSetData;
        bool refused = false;  // the fetch is refused: the stored profile stays
    };
    // A fetch happens when the reported version is higher than the stored one, with nothing stored
    // counting as 0: 7 over 3 fetches, 7 over 7 or 9 does not. A reported 0 never fetches, and
    // asks for a profile only where nothing is stored.
    const Case cases[] = {
        {"nothing stored, none at the service", std::nullopt, 0, false, true},
        {"stored, none at the service", 3, 0, false, false},
        {"nothing stored, one at the service", std::nullopt, 7, true, false},
        {"an older one stored", 3, 7, true, false},
        {"the same one stored", 7, 7, false, false},
        {"a newer one stored", 9, 7, false, false},
        {"an older one stored, the fetch refused", 3, 7, true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes the version the previous case left under this account's key; without this,
        // "nothing stored" would start with a 3 or a 7.
        platform::NSUserDefaults::standardUserDefaults().removeObjectForKey(std::string(kAccount) + "_UserDataVer");
        // Known old values, so the checks below can tell a profile that was replaced from one left
        // alone.
        global.setNickName("old name");
        global.setSex(1);
        global.setBirth("1980-01-01");
        global.setSign("old sign");
        if (c.stored) global.setDataVersion(*c.stored);
        global.setIsNeedSetData(false);
        global.setIsNeedUpdate(false);
        if (c.refused) fake.script(24, {refusal});
        UserAuthRespInner fields;
        fields.set_pversion(c.reported);
        // Newer than the client's "3.0.5r", so the update flag is expected in each case, whatever
        // happens to the profile.
        fields.set_softversion("3.0.6");
        logins.addReplyFields(fields);
        const std::size_t fetchesBefore = requestsOf(24).size();
        const std::size_t noticesBefore = log.all.size();

        signIn();
        if (c.fetched) {
            ASSERT_TRUE(waitUntil([&] { return requestsOf(24).size() > fetchesBefore; }));
        }
        if (c.fetched && !c.refused) {
            // The version turning to 7 marks the fetched profile as taken over. A refused fetch
            // gives no such sign, so that case relies on the short settling below.
            ASSERT_TRUE(waitUntil([&] { return global.dataVersion() == 7; }));
        }
        settleBriefly();

        EXPECT_EQ(requestsOf(24).size(), fetchesBefore + (c.fetched ? 1 : 0));
        EXPECT_EQ(global.isNeedSetData(), c.needSetData);
        EXPECT_EQ(log.all.size(), noticesBefore + (c.needSetData ? 1 : 0));
        EXPECT_TRUE(global.isNeedUpdate()) << "the announced client version is newer";
        if (c.fetched && !c.refused) {
            EXPECT_EQ(global.nickName(), "店员小王");
            EXPECT_EQ(global.sex(), 2);
            EXPECT_EQ(global.birth(), "1990-05-01");
            EXPECT_EQ(global.sign(), "on duty");
        } else {
            EXPECT_EQ(global.nickName(), "old name");
            EXPECT_EQ(global.sex(), 1);
            EXPECT_EQ(global.birth(), "1980-01-01");
            EXPECT_EQ(global.sign(), "old sign");
            EXPECT_EQ(global.hasDataVersion(), c.stored.has_value());
            EXPECT_EQ(global.dataVersion(), c.stored.value_or(0));
        }

        // Waits for the logout to finish, so that the next case's sign-in brings its own reply
        // fields.
        std::optional<RVError> signedOut;
        device->logout([&signedOut](const RVError& error) { signedOut = error; });
        ASSERT_TRUE(waitUntil([&signedOut] { return signedOut.has_value(); }));
    }
}

}  // namespace

namespace {

// The first lookup answers at once with the id and sets off a request for the name. The
// notification names the group by its id, and after it the same lookup gives the stored name.
TEST_F(MessagingTest, AnUnknownGroupNameIsAskedForAndStored) {
    NotificationLog log({KNotice_ReloadSessionGroup});
    signIn();
    EXPECT_EQ(DemoGlobalClass::sharedInstance().getOtherNameWithPhone("g9"), "g9") << "the id until the name is known";
    ASSERT_TRUE(waitUntil([&] { return !log.all.empty(); }));
    EXPECT_EQ(*log.all[0].objectAs<std::string>(), "g9");
    EXPECT_EQ(DemoGlobalClass::sharedInstance().getOtherNameWithPhone("g9"), "Night shift");
}

TEST_F(MessagingTest, NoSoundOrVibrationWhenTheUserSwitchedThemOff) {
    NotificationLog log({KNOTIFICATION_onMesssageChanged});
    DemoGlobalClass::sharedInstance().setIsMessageSound(false);
    DemoGlobalClass::sharedInstance().setIsMessageShake(false);
    const std::size_t vibrations = platform::AudioServicesPlayedCount(platform::kSystemSoundID_Vibrate);
    signIn();
    pushMessage(fakeim::FakeLoginService::kVersion + 1, 1, "member01", kAccount, "quiet");
    ASSERT_TRUE(waitUntil([&] { return !log.all.empty(); }));
    // Sound and vibration could come slightly after the announcement, so their absence is checked
    // only after a pause.
    settleBriefly();
    EXPECT_TRUE(speaker->playedSamples().empty());
    EXPECT_EQ(platform::AudioServicesPlayedCount(platform::kSystemSoundID_Vibrate), vibrations);
    // The switches silence the message but do not keep it from being counted as unread.
    EXPECT_EQ(helper().sessionOf("member01")->unreadCount, 1);
}

}  // namespace

namespace {

// Notices about a group are gathered in one session with a fixed id, not under the group g1 or the
// sender boss. Each one is also kept in the list of group notices.
TEST_F(MessagingTest, GroupNoticesFillTheSystemNoticeSession) {
    NotificationLog log({KNOTIFICATION_onReceivedGroupNotice});
    signIn();
    std::uint64_t version = fakeim::FakeLoginService::kVersion;
    // The second notice is dated 1000 ms after the first, and it is the one whose text the session
    // shows: m1 joining the group.
    for (const char* notice :
         {R"({"messageType":1,"groupId":"g1","groupName":"夜班","admin":"boss","nickName":"老板","dateCreated":"1700000000000"})",
          R"({"messageType":3,"groupId":"g1","groupName":"夜班","member":"m1","dateCreated":"1700000001000"})"})
        pushMessage(++version, 9, "boss", "g1", "", "", "", platform::base64Encode(notice));
    ASSERT_TRUE(waitUntil([&] { return log.all.size() == 2; }));
    EXPECT_TRUE(log.all[1].objectAs<std::shared_ptr<RVGroupNoticeMessage>>());
    auto session = helper().sessionOf("系统通知");
    ASSERT_TRUE(session);
    EXPECT_EQ(session->type, 100);
    EXPECT_EQ(session->unreadCount, 2);
    EXPECT_EQ(session->text, "\"m1\"加入讨论组\"夜班\"");
    EXPECT_EQ(helper().getMyCustomSession().front(), session) << "the newest conversation";
    EXPECT_EQ(helper().getLatestHundredGroupNotice().size(), 2u);
}

}  // namespace

namespace {

// A text to the customer service account goes through the same call as any other, but leaves as
// request 126 and not as the ordinary 29. The completion comes back in the same way.
TEST_F(MessagingTest, TheDeskAccountIsWrittenToThroughTheDesk) {
    NotificationLog log({KNOTIFICATION_SendMessageCompletion});
    signIn();
    DeviceChatHelper::sharedInstance().sendTextMessage("我想咨询", DemoGlobalClass::customerServiceAccount());
    ASSERT_TRUE(waitUntil([&] { return !log.all.empty(); }));
    EXPECT_EQ(sentCode(log.all[0]), 200);
    EXPECT_FALSE(requestsOf(126).empty());
    EXPECT_TRUE(requestsOf(29).empty());
}

}  // namespace

// The local IM database and its conversations: summaries and order, paging,
// deletions, the group notices' conversation, group settings, session ids
// that hold SQL text, messages the delegate receives together, and the sends
// an earlier run left sending, at the next start.

#include "messaging/DeviceDBHelper.h"
#include "messaging/DeviceDelegateHelper.h"
#include "messaging/IMMsgDBAccess.h"
#include "messaging/MessagingNotifications.h"
#include "messaging/PatientDB.h"
#include "tests/messaging/MessagingFixture.h"

#include <algorithm>
#include <thread>
#include <type_traits>
#include <variant>

namespace {

// Builds a message as it arrives from the other side: the sender is also the session, and the
// account is the receiver. Without an id it gets session and time, so "member01" at 1000 becomes
// "member01-1000". Two calls with the same session and time would therefore share an id, which is
// why the tests give each message its own time or an explicit id.
std::shared_ptr<RVMessage> received(const std::string& session, std::int64_t time, std::shared_ptr<RVMessageBody> body,
                                    const std::string& id = {}) {
    auto message = std::make_shared<RVMessage>();
    message->sessionId = session;
    message->from = session;
    message->to = kAccount;
    message->messageId = id.empty() ? session + "-" + std::to_string(time) : id;
    message->timestamp = std::to_string(time);
    message->messageState = RVMessage::kReceived;
    message->messageBody = std::move(body);
    return message;
}

std::shared_ptr<RVMessageBody> text(const std::string& value) { return std::make_shared<RVTextMessageBody>(value); }

// The cast is unchecked, so the caller must already know that the body is text; another kind of
// body here would be undefined behaviour.
std::string textOf(const std::shared_ptr<RVMessage>& message) {
    return std::static_pointer_cast<RVTextMessageBody>(message->messageBody)->text;
}

// Keeps the order of the sessions, so comparing the result with a list checks the order as well as
// the membership.
std::vector<std::string> idsOf(const std::vector<std::shared_ptr<RVSession>>& sessions) {
    std::vector<std::string> ids;
    for (const auto& session : sessions) ids.push_back(session->sessionId);
    return ids;
}

// All calls reach one shared instance, so what a test opens or closes through it holds for every
// later call in that test.
DeviceDBHelper& helper() { return DeviceDBHelper::sharedInstance(); }

// All five messages go to the same session, each later than the one before, so every round must
// replace the summary and the type left by the previous round. Text is summarised by its own
// words, the other kinds by a fixed label.
TEST_F(LocalStoreTest, SummariesFollowTheLastMessageKind) {
    struct Case {
        const char* name;
        std::shared_ptr<RVMessageBody> body;
        std::string summary;
        std::int32_t type;
    };
    const Case cases[] = {
        {"text", text("你好 there"), "你好 there", 1},
        {"voice", std::make_shared<RVVoiceMessageBody>("/tmp/a.amr", "a.amr"), "[语音]", 2},
        {"video", std::make_shared<RVVideoMessageBody>("/tmp/a.mp4", "a.mp4"), "[视频]", 3},
        {"image", std::make_shared<RVImageMessageBody>("/tmp/a.jpg", "a.jpg"), "[图片]", 4},
        {"file", std::make_shared<RVFileMessageBody>("/tmp/a.pdf", "a.pdf"), "[文件]", 6},
    };
    std::int64_t time = 1000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The time is raised after use: the first message is stored at 1000 and time is then 1001,
        // so the session is expected to show time - 1.
        helper().addMessage(received("member01", time++, c.body));
        auto session = helper().sessionOf("member01");
        ASSERT_TRUE(session);
        EXPECT_EQ(session->text, c.summary);
        EXPECT_EQ(session->type, c.type);
        EXPECT_EQ(session->dateTime, time - 1);
    }
    // Five messages came in and none was read, so the count has grown by one in each round.
    EXPECT_EQ(helper().sessionOf("member01")->unreadCount, 5);
    // What the map says is what is stored.
    helper().openDataBasePath(kAccount);
    auto reloaded = helper().sessionOf("member01");
    ASSERT_TRUE(reloaded);
    EXPECT_EQ(reloaded->text, "[文件]");
    EXPECT_EQ(reloaded->unreadCount, 5);
}

TEST_F(LocalStoreTest, GroupNoticeSummaries) {
    // A notice names the person by nickname where it has one and by id otherwise: this one reads
    // 老板 and not boss, while the proposal below has no nickname and reads m2.
    auto invited = std::make_shared<RVInviterMsg>();
    invited->admin = "boss", invited->nickName = "老板";
    auto proposed = std::make_shared<RVProposerMsg>();
    proposed->proposer = "m2";
    auto joined = std::make_shared<RVJoinGroupMsg>();
    joined->member = "m3", joined->nickName = "小三";
    auto quit = std::make_shared<RVQuitGroupMsg>();
    quit->member = "m4";
    auto removed = std::make_shared<RVRemoveMemberMsg>();
    removed->member = "m5";
    // The answer lies in confirm: 2 reads as agreed and 1 as refused. The two invitation answers
    // differ in nothing else, so they show that the summary depends on that value.
    auto agreed = std::make_shared<RVReplyInviteGroupMsg>();
    agreed->member = "m6", agreed->confirm = 2;
    auto refusedInvite = std::make_shared<RVReplyInviteGroupMsg>();
    refusedInvite->member = "m6", refusedInvite->confirm = 1;
    auto joinAgreed = std::make_shared<RVReplyJoinGroupMsg>();
    joinAgreed->member = "m7", joinAgreed->confirm = 2;
    auto modified = std::make_shared<RVModifyGroupMsg>();
    modified->member = "m8", modified->modifyDic = {{"name", "新名"}};
    // The kind travels beside the notice because the loop writes messageType itself before the
    // notice is summarised or stored.
    struct Case {
        std::shared_ptr<RVGroupNoticeMessage> notice;
        RVGroupNoticeMessage::Kind kind;
        std::string summary;
    };
    const Case cases[] = {
        {std::make_shared<RVDismissGroupMsg>(), RVGroupNoticeMessage::Dismiss, "讨论组\"药师群\"被解散"},
        {invited, RVGroupNoticeMessage::Invited, "\"老板\"邀请您加入\"药师群\"讨论组"},
        {proposed, RVGroupNoticeMessage::Proposed, "\"m2\"申请加入讨论组\"药师群\""},
        {joined, RVGroupNoticeMessage::Joined, "\"小三\"加入讨论组\"药师群\""},
        {quit, RVGroupNoticeMessage::Quit, "\"m4\"退出讨论组\"药师群\""},
        {removed, RVGroupNoticeMessage::Removed, "\"m5\"被移除讨论组\"药师群\""},
        {agreed, RVGroupNoticeMessage::InviteAnswered, "\"m6\"同意讨论组\"药师群\"的邀请加入"},
        {refusedInvite, RVGroupNoticeMessage::InviteAnswered, "\"m6\"拒绝讨论组\"药师群\"的邀请加入"},
        {joinAgreed, RVGroupNoticeMessage::JoinAnswered, "讨论组\"药师群\"同意\"m7\"的加入申请"},
        {modified, RVGroupNoticeMessage::Modified, "\"m8\"修改讨论组\"药师群\"信息:{\"name\":\"新名\"}"},
    };
    // Each notice is newer than those before it, so the one just added must be at the front of the
    // list read back and must also be the one the session shows.
    std::int64_t time = 5000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.summary);
        c.notice->messageType = c.kind;
        c.notice->groupId = "g77";
        c.notice->groupName = "药师群";
        c.notice->dateCreated = std::to_string(time++);
        // The same sentence is checked three times: from the notice in hand, from the notice read
        // back out of the store, and as the text of the notices' session. A field lost in storing,
        // such as the nickname or confirm, would fail the second check only.
        EXPECT_EQ(DeviceDBHelper::summaryOf(*c.notice), c.summary);
        helper().addGroupNotice(c.notice);
        // Stored and read back, the notice says the same.
        auto stored = helper().getLatestHundredGroupNotice();
        ASSERT_FALSE(stored.empty());
        EXPECT_EQ(DeviceDBHelper::summaryOf(*stored.front()), c.summary);
        auto session = helper().sessionOf("系统通知");
        ASSERT_TRUE(session);
        EXPECT_EQ(session->type, 100);
        EXPECT_EQ(session->text, c.summary);
    }
    // One unread for each of the ten cases, since nothing has marked the session as read so far.
    EXPECT_EQ(helper().sessionOf("系统通知")->unreadCount, 10);
    helper().markMessagesAsReadOfSession("系统通知");
    EXPECT_EQ(helper().sessionOf("系统通知")->unreadCount, 0);
    // The notices themselves stay unread: at the next opening the session
    // counts them again.
    helper().openDataBasePath(kAccount);
    EXPECT_EQ(helper().sessionOf("系统通知")->unreadCount, 10);
    // Ten notices were stamped 5000 to 5009 and time stands at 5010, so the session must carry
    // 5009.
    EXPECT_EQ(helper().sessionOf("系统通知")->dateTime, time - 1);

    // Clearing has to remove the session held in memory as well as what is stored; the check after
    // the reopening covers the second part, because a leftover row would bring the session back.
    helper().clearGroupMessageTable();
    EXPECT_FALSE(helper().sessionOf("系统通知"));
    helper().openDataBasePath(kAccount);
    EXPECT_FALSE(helper().sessionOf("系统通知")) << "nor the row its reading stored";
}

// Read back from the store, the notices' session is the newest notice, of
// whichever sender, with its time.
TEST_F(LocalStoreTest, TheNoticeSessionShowsTheNewestNoticeOfAnySender) {
    struct Notice {
        const char* sender;
        const char* group;
        const char* time;
    };
    // The newest notice is neither the first nor the last added, and its sender has just one.
    // Picking by order of insertion would give 丙群, and picking by sender "a" would give 甲群 or 丙群;
    // only the time 3000 leads to 乙群.
    for (const Notice& n : {Notice{"a", "甲群", "1000"}, Notice{"b", "乙群", "3000"}, Notice{"a", "丙群", "2000"}}) {
        auto notice = std::make_shared<RVDismissGroupMsg>();
        notice->sender = n.sender, notice->groupId = "g1", notice->groupName = n.group, notice->dateCreated = n.time;
        helper().addGroupNotice(notice);
    }
    // Reopening makes the session come from the stored notices instead of from the object that the
    // additions kept up to date.
    helper().openDataBasePath(kAccount);
    auto session = helper().sessionOf("系统通知");
    ASSERT_TRUE(session);
    EXPECT_EQ(session->text, "讨论组\"乙群\"被解散");
    EXPECT_EQ(session->dateTime, 3000);
}

// The additions come in the order 3000, 1000, 2000, 4000, so neither the order of arrival nor its
// reverse would pass. The notices' session takes its place by time among the ordinary ones.
TEST_F(LocalStoreTest, SessionsComeNewestFirstAndAreSharedObjects) {
    helper().addMessage(received("a", 3000, text("a")));
    helper().addMessage(received("b", 1000, text("b")));
    auto notice = std::make_shared<RVDismissGroupMsg>();
    notice->groupId = "g1", notice->dateCreated = "2000";
    helper().addGroupNotice(notice);
    helper().addMessage(received("c", 4000, text("c")));
    EXPECT_EQ(idsOf(helper().getMyCustomSession()), (std::vector<std::string>{"c", "a", "系统通知", "b"}));

    // The change is made on the object from the list and seen through a separate lookup, which
    // works only if both hand out the same object and not copies.
    helper().getMyCustomSession().front()->setUnreadCount(0);
    EXPECT_EQ(helper().sessionOf("c")->unreadCount, 0) << "callers share the map's objects";

    // The order must also come out right when the sessions are built anew from the database.
    helper().openDataBasePath(kAccount);
    EXPECT_EQ(idsOf(helper().getMyCustomSession()), (std::vector<std::string>{"c", "a", "系统通知", "b"}));
}

// Message i has the time i * 1000 and the text i, so the text at either end of a page tells
// exactly which messages the page holds.
TEST_F(LocalStoreTest, PagesGoBackInTimeOldestFirst) {
    std::vector<std::shared_ptr<RVMessage>> batch;
    for (int i = 1; i <= 40; ++i) batch.push_back(received("member01", i * 1000, text(std::to_string(i))));
    helper().addMessages(batch);
    // This time lies between messages 25 and 26. If paging did not keep to the session, this
    // message would turn up at the end of the second page.
    helper().addMessage(received("other", 25500, text("elsewhere")));

    // The newest 15 of 40 are chosen but returned oldest first: 40 - 15 + 1 = 26, up to 40.
    auto latest = helper().getLatestHundredMessageOfSessionId("member01", 15);
    ASSERT_EQ(latest.size(), 15u);
    EXPECT_EQ(textOf(latest.front()), "26");
    EXPECT_EQ(textOf(latest.back()), "40");

    // The oldest timestamp shown is the cursor, and it is exclusive: before 26000 come 11 to 25,
    // so message 26 is not repeated.
    auto page = helper().getMessageOfSessionId("member01", latest.front()->timestamp, 15);
    ASSERT_EQ(page.size(), 15u);
    EXPECT_EQ(textOf(page.front()), "11");
    EXPECT_EQ(textOf(page.back()), "25");

    // Before 11000 only messages 1 to 10 remain, so the last page is shorter than the 15 asked
    // for.
    auto last = helper().getMessageOfSessionId("member01", page.front()->timestamp, 15);
    ASSERT_EQ(last.size(), 10u);
    EXPECT_EQ(textOf(last.front()), "1");
    // Nothing is older than the first message, and the end of the history is an empty page.
    EXPECT_TRUE(helper().getMessageOfSessionId("member01", "1000", 15).empty());

    auto pictures = std::make_shared<RVImageMessageBody>("/tmp/p.jpg", "p.jpg");
    pictures->remotePath = "http://files/p.jpg";
    // The one picture among the session's 41 messages, so a result of size one proves the filter
    // by kind. The remote path is set to check that it survives storing.
    helper().addMessage(received("member01", 41000, pictures));
    auto images = helper().getAllTypeMessageOfSessionId("member01", RVMessageBodyType::Image);
    ASSERT_EQ(images.size(), 1u);
    EXPECT_EQ(std::static_pointer_cast<RVImageMessageBody>(images[0])->remotePath, "http://files/p.jpg");
}

TEST_F(LocalStoreTest, DeletingAMessageRebuildsOrRemovesItsSession) {
    NotificationLog log({KNotice_MainViewDidAppear});
    auto first = received("member01", 1000, text("first"));
    auto second = received("member01", 2000, std::make_shared<RVVoiceMessageBody>("/tmp/v.amr", "v.amr"));
    helper().addMessage(first);
    helper().addMessage(second);

    // The second argument is the message that is last once the first is gone; the session takes
    // its text, time and type from it. Here the voice message at 2000 goes and the session falls
    // back to "first" at 1000.
    helper().deleteMessage(second, first);
    auto session = helper().sessionOf("member01");
    ASSERT_TRUE(session);
    EXPECT_EQ(session->text, "first");
    EXPECT_EQ(session->dateTime, 1000);
    EXPECT_EQ(session->type, 1);
    EXPECT_EQ(helper().getLatestHundredMessageOfSessionId("member01", 10).size(), 1u);
    EXPECT_EQ(log.all.size(), 1u);

    // With no message left to show, null is passed and the session itself has to go, in memory
    // and, as the reopening below checks, in the store. Each deletion posts one notification,
    // hence 1 and then 2.
    helper().deleteMessage(first, nullptr);
    EXPECT_FALSE(helper().sessionOf("member01"));
    EXPECT_TRUE(helper().getLatestHundredMessageOfSessionId("member01", 10).empty());
    EXPECT_EQ(log.all.size(), 2u);
    helper().openDataBasePath(kAccount);
    EXPECT_FALSE(helper().sessionOf("member01"));
}

TEST_F(LocalStoreTest, DeletingAConversationRemovesItsRowsOnly) {
    NotificationLog log({KNotification_DeleteLocalSessionMessage});
    helper().addMessage(received("member01", 1000, text("one")));
    helper().addMessage(received("member01", 2000, text("two")));
    helper().addMessage(received("member02", 3000, text("kept")));

    helper().deleteAllMessageOfSession("member01");
    // The notification carries the id of the deleted session as its object, so observers can tell
    // which conversation has gone.
    ASSERT_EQ(log.all.size(), 1u);
    EXPECT_EQ(*log.all[0].objectAs<std::string>(), "member01");
    helper().openDataBasePath(kAccount);
    EXPECT_EQ(idsOf(helper().getMyCustomSession()), std::vector<std::string>{"member02"});
    EXPECT_TRUE(helper().getLatestHundredMessageOfSessionId("member01", 10).empty());
    EXPECT_EQ(helper().getLatestHundredMessageOfSessionId("member02", 10).size(), 1u);
}

TEST_F(LocalStoreTest, SessionIdsHoldingSqlAreOnlyData) {
    // Put into the text of a statement, the third id would make a condition true for every row,
    // and the first two would end the statement and start another. The last is simply the name of
    // the message table. Each must work as an ordinary id.
    const std::string hostile[] = {
        "x'); DROP TABLE im_message; --",
        "\"; DELETE FROM im_session; --",
        "member01' OR '1'='1",
        "im_message",
    };
    // An unrelated conversation that nothing below deletes: it must be the sole survivor, so a
    // deletion that reaches too far shows at the end.
    helper().addMessage(received("member01", 500, text("bystander")));
    std::int64_t time = 1000;
    for (const auto& id : hostile) helper().addMessage(received(id, time++, text("from " + id)));
    // The ids are deleted one by one while the later ones are still stored. A deletion that also
    // took a later conversation would fail the size check of a following round.
    for (const auto& id : hostile) {
        SCOPED_TRACE(id);
        auto messages = helper().getLatestHundredMessageOfSessionId(id, 10);
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(textOf(messages[0]), "from " + id);
        helper().deleteAllMessageOfSession(id);
        EXPECT_TRUE(helper().getLatestHundredMessageOfSessionId(id, 10).empty());
    }
    helper().openDataBasePath(kAccount);
    EXPECT_EQ(idsOf(helper().getMyCustomSession()), std::vector<std::string>{"member01"});
    EXPECT_EQ(helper().getLatestHundredMessageOfSessionId("member01", 10).size(), 1u);
}

TEST_F(LocalStoreTest, GroupSettingsAndContacts) {
    IMMsgDBAccess& store = IMMsgDBAccess::sharedInstance();
    EXPECT_TRUE(store.isNoticeOfGroupId("g1")) << "a group without a row notifies";
    // The setter changes an existing row and does not create one, so the group still notifies
    // afterwards.
    store.setIsNotice(false, "g1");
    EXPECT_TRUE(store.isNoticeOfGroupId("g1")) << "no row, no change";
    RVGroup quiet;
    quiet.groupId = "g1", quiet.name = "安静群", quiet.isNotice = false;
    RVGroup loud;
    loud.groupId = "g2", loud.name = "热闹群";
    // The result is the number of groups added. g2 leaves isNotice at its default, while g1 is
    // stored as silent.
    EXPECT_EQ(store.addGroupIDs({quiet, loud}), 2);
    EXPECT_FALSE(store.isNoticeOfGroupId("g1"));
    EXPECT_EQ(store.getGroupNameOfId("g2"), "热闹群");
    EXPECT_FALSE(store.getGroupNameOfId("g3"));
    store.setIsNotice(true, "g1");
    EXPECT_TRUE(store.isNoticeOfGroupId("g1"));

    auto proposal = std::make_shared<RVProposerMsg>();
    proposal->messageType = RVGroupNoticeMessage::Proposed;
    proposal->groupId = "g1", proposal->proposer = "m2", proposal->dateCreated = "100";
    helper().addGroupNotice(proposal);
    // Marks the proposal found by group and proposer as dealt with; read back, its confirm is 2,
    // the value that also means agreed in the answers to invitations.
    store.markGroupMessagesAsDownOfGroup("g1", "m2");
    auto notices = helper().getLatestHundredGroupNotice();
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(std::static_pointer_cast<RVProposerMsg>(notices[0])->confirm, 2);

    // A user with no stored value reads as 0.
    EXPECT_EQ(store.getUserSex("m2"), 0);
    store.setUserSex("m2", 2);
    EXPECT_EQ(store.getUserSex("m2"), 2);
}

TEST_F(LocalStoreTest, ADelegateStoresMessagesReceivedTogetherAndTellsEachInOrder) {
    auto first = received("member01", 1000, text("one"));
    first->userData = R"({"user_name":"张三","head_url":"http://h/1.png"})";
    auto other = received("member02", 1001, text("two"));
    auto last = received("member01", 1002, text("three"));
    last->userData = R"({"user_name":"张三丰","head_url":"http://h/2.png"})";
    // The newest message of member01 carries no profile, so it must leave the name from the
    // message before it in place: 张三丰 is expected at the end, not an empty name.
    auto unprofiled = received("member01", 1003, text("four"));
    std::vector<std::string> told;
    // The observer writes to a local vector by reference, so it has to be removed before the test
    // returns; a later posting would otherwise reach a vector that no longer exists.
    auto token = platform::NSNotificationCenter::defaultCenter().addObserverForName(
        KNOTIFICATION_onMesssageChanged, [&](const platform::NSNotification& notification) {
            auto message = notification.objectAs<std::shared_ptr<RVMessage>>();
            told.push_back(message ? (*message)->messageId : "?");
        });
    auto& delegate = *DeviceDelegateHelper::sharedInstance();
    // Makes member02 the open conversation. Its message is therefore not counted as unread, while
    // the three of member01 in the same batch are.
    delegate.setSessionId("member02");
    delegate.onReceiveMessages({first, other, last, unprofiled});
    // The delegate is shared, so the open conversation is cleared again; left set, it would keep
    // later messages of member02 from being counted.
    delegate.setSessionId(std::nullopt);
    platform::NSNotificationCenter::defaultCenter().removeObserver(token);

    EXPECT_EQ(told, (std::vector<std::string>{first->messageId, other->messageId, last->messageId,
                                              unprofiled->messageId}));
    const auto page = helper().getLatestHundredMessageOfSessionId("member01", 10);
    ASSERT_EQ(page.size(), 3u);
    EXPECT_EQ(textOf(page[0]), "one");
    EXPECT_EQ(textOf(page[2]), "four");
    EXPECT_EQ(helper().sessionOf("member01")->unreadCount, 3);
    EXPECT_EQ(helper().sessionOf("member01")->text, "four");
    EXPECT_EQ(helper().sessionOf("member02")->unreadCount, 0) << "the open conversation";
    EXPECT_EQ(PatientDB::queryByVoip("member01")["user_name"], "张三丰")
        << "the newest profile a message carried is kept";
    EXPECT_EQ(PatientDB::queryByVoip("member02")["user_name"], "");
}

TEST_F(LocalStoreTest, EachAccountHasItsOwnDatabase) {
    helper().addMessage(received("member01", 1000, text("mine")));
    // Opening another account's database replaces the current one, including the sessions in
    // memory. Going back to the first account must find its message again.
    helper().openDataBasePath("clerk02");
    EXPECT_TRUE(helper().getMyCustomSession().empty());
    helper().openDataBasePath(kAccount);
    EXPECT_EQ(helper().getMyCustomSession().size(), 1u);
    EXPECT_TRUE(std::filesystem::exists(IMMsgDBAccess::databasePathOf(kAccount)));
    EXPECT_EQ(IMMsgDBAccess::databasePathOf(kAccount).filename(), "im_demo.db");
}

// A row's values as text, "|" between them.
std::string rowText(const std::vector<SQLValue>& row) {
    // A null adds no characters but keeps its place between others: "a", null and 3 become "a||3".
    // That way a value that turned into null still changes the text.
    std::string text;
    for (const SQLValue& value : row) {
        if (!text.empty()) text += "|";
        std::visit(
            [&](const auto& v) {
                using T = std::decay_t<decltype(v)>;
                // The branches are chosen at compile time because the visitor is instantiated for
                // every type a value can have, and std::to_string accepts neither a string nor
                // nullptr.
                if constexpr (std::is_same_v<T, std::string>) text += v;
                else if constexpr (!std::is_same_v<T, std::nullptr_t>) text += std::to_string(v);
            },
            value);
    }
    return text;
}

// Every row of the query on the file, as text.
std::vector<std::string> storedRows(const std::filesystem::path& file, const std::string& query) {
    // Reads the file through a connection of its own, past the helper and its sessions in memory.
    // The callers close the helper first.
    SQLiteDatabase db(file);
    std::vector<std::string> rows;
    EXPECT_TRUE(db.open());
    db.executeQueryEach(query, {}, [&](std::vector<SQLValue>& row) { rows.push_back(rowText(row)); });
    return rows;
}

// Every stored message as it is in the file but its state, by id.
constexpr const char* kEveryMessageButItsState =
    "SELECT messageId, sessionId, sender, receiver, createdTime, isGroup, userData, version, bodyType, text, "
    "localPath, remotePath, displayName, duration, thumbnail, downloadStatus FROM im_message ORDER BY messageId";
// The fixed order by id lets two readings be compared as plain vectors.
constexpr const char* kEverySession =
    "SELECT sessionId, dateTime, type, text, unreadCount FROM im_session ORDER BY sessionId";

class LocalStoreNextStartTest : public LocalStoreTest {
protected:
    NextStart nextStart;
};

TEST_F(LocalStoreNextStartTest, SendsAnEarlierRunLeftSendingAreFailedAndNothingElseChanges) {
    struct Case {
        const char* id;
        const char* session;
        std::shared_ptr<RVMessageBody> body;
        std::int64_t state;
        std::int64_t stateAtTheNextStart;
    };
    // Only the two rows in the sending state change, to failed. The others cover the remaining
    // states, and the cases spread over a person and a group and over text, voice and picture.
    const Case cases[] = {
        {"text-sending", "member01", text("a"), RVMessage::kSending, RVMessage::kFailed},
        {"text-sent", "member01", text("b"), RVMessage::kSent, RVMessage::kSent},
        {"text-failed", "member01", text("c"), RVMessage::kFailed, RVMessage::kFailed},
        {"text-received", "member01", text("d"), RVMessage::kReceived, RVMessage::kReceived},
        {"voice-sending", "g0001", std::make_shared<RVVoiceMessageBody>("/tmp/v.amr", "v.amr"), RVMessage::kSending,
         RVMessage::kFailed},
        {"picture-received", "g0001", std::make_shared<RVImageMessageBody>("/tmp/p.jpg", "p.jpg"),
         RVMessage::kReceived, RVMessage::kReceived},
    };
    std::int64_t time = 1000;
    for (const Case& c : cases) {
        auto message = received(c.session, time++, c.body, c.id);
        message->messageState = c.state;
        // received() builds incoming messages, so sender and receiver are turned round for each
        // state that belongs to a message the account sent itself.
        if (c.state != RVMessage::kReceived) message->from = kAccount, message->to = c.session;
        message->isGroup = c.session[0] == 'g';
        helper().addMessage(message);
    }
    // The path is kept now because after the next start the same call gives a different file.
    const auto earlierFile = IMMsgDBAccess::databasePathOf(kAccount);
    helper().close();
    const auto leftMessages = storedRows(earlierFile, kEveryMessageButItsState);
    const auto leftSessions = storedRows(earlierFile, kEverySession);
    // Makes sure that the first reading found all six messages; two empty readings would also
    // compare as equal at the end.
    ASSERT_EQ(leftMessages.size(), std::size(cases));

    nextStart.openStoreOf(kAccount);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        auto page = helper().getLatestHundredMessageOfSessionId(c.session, 10);
        auto found = std::find_if(page.begin(), page.end(), [&](const auto& m) { return m->messageId == c.id; });
        // Stops the test if the message is missing, since the next line dereferences the iterator.
        ASSERT_NE(found, page.end());
        EXPECT_EQ((*found)->messageState, c.stateAtTheNextStart);
    }
    const auto file = IMMsgDBAccess::databasePathOf(kAccount);
    // The later readings must come from another file than the first; otherwise they would not show
    // that the rows were carried over.
    ASSERT_NE(file, earlierFile);
    helper().close();
    EXPECT_EQ(storedRows(file, kEveryMessageButItsState), leftMessages) << "each message once, as it was";
    EXPECT_EQ(storedRows(file, kEverySession), leftSessions);
}

TEST_F(LocalStoreTest, TheDatabaseBelongsToTheMainThread) {
    // This style runs the test binary anew for the child process instead of only forking, which is
    // the dependable way when threads are involved.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The thread is started inside the statement, so it runs in the child process alone. The test
    // passes only if that process dies and its error output contains the given words.
    EXPECT_DEATH(std::thread([] { DeviceDBHelper::sharedInstance().deleteAllMessageOfSession("member01"); }).join(),
                 "off the main thread");
}

}  // namespace

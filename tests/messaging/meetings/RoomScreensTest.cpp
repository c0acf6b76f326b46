// The voice meeting room screens on the sandbox's IM service: the facade
// signed in as 810001 is the shared device with the messaging delegate, and
// peers (service cores of other staff members in the process) are the other
// members. The room list's rows and taps, the password rules, creating with
// and without entering, the room's refusals (707, 708), the invitations by
// IM account and by telephone, the room's notices, dissolving (also while
// the join waits), removal and the member management; only the user's own
// leaving ends the meeting call (the room's end aside).

#include "app/screens/NavigationRegistry.h"
#include "messaging/AddressBookManager.h"
#include "messaging/DeviceDelegateHelper.h"
#include "messaging/MessagingNotifications.h"
#include "messaging/calls/MeetingVC.h"
#include "messaging/meetings/ChatRoomViewController.h"
#include "messaging/meetings/RoomListViewController.h"
#include "messaging/meetings/RoomMemberViewController.h"
#include "messaging/meetings/RoomNameViewController.h"
#include "messaging/meetings/RoomScreens.h"
#include "messaging/meetings/RoomSupport.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/ui/UIScreen.h"
#include "tests/messaging/meetings/MeetingScreenFixture.h"
#include "tests/ui/UiTestSupport.h"
#include "tools/sandbox/im/Hub.h"
#include "tools/sandbox/im/RoomPresence.h"

#include <algorithm>

namespace {

using namespace platform;

// Adds the room list's way in to the meeting fixture. Rooms are mostly made straight in the
// service's hub, then listed, tapped and entered like a user's; a test that changes the hub after
// the list was loaded has to make the screen ask again or deliberately works with the stale row.
class RoomScreensTest : public MeetingScreenTest {
protected:
    void SetUp() override {
        MeetingScreenTest::SetUp();
        // The registry is shared by the whole process, so entries from elsewhere are cleared
        // before the room screens are registered, and cleared again in TearDown.
        NavigationRegistry::shared().clear();
        registerRoomScreens(NavigationRegistry::shared());
        home = std::make_shared<UIViewController>();
        home->setTitle("TessalineIM");
        show(home);
    }
    void TearDown() override {
        // Takes away observers registered with the fixture as their owner, as the invitation test
        // does, before the service behind them goes.
        NSNotificationCenter::defaultCenter().removeObserver(this);
        NavigationRegistry::shared().clear();
        MeetingScreenTest::TearDown();
    }

    // The room list pushed from the home, its rooms listed.
    std::shared_ptr<RoomListViewController> openList() {
        // The list is made through the registry, as the application's navigation would make it, so
        // a missing registration fails here. Each call pushes another list on top of the stack.
        auto list = std::dynamic_pointer_cast<RoomListViewController>(
            NavigationRegistry::shared().make("RoomListViewController"));
        EXPECT_TRUE(list);
        navigation->pushViewController(list, false);
        settle();
        return list;
    }
    // Whether a waiting indicator shows: its "请稍后..." stands alone (the
    // status line's "连接中，请稍后...." is another text).
    bool waiting() const {
        const auto items = driver.items();
        return std::any_of(items.begin(), items.end(), [](const ScreenItem& item) { return item.text == "请稍后..."; });
    }
    // Runs the main loop until no request waits and no waiting indicator shows.
    void settle() {
        // Neither wait's result is looked at, so an indicator that stays up merely uses up the
        // time-out; a test that cares checks waiting() itself. The second wait has a condition
        // that never holds and simply runs the loop for 0.1 second, for answers that come without
        // an indicator.
        waitUntil([this] { return !waiting(); });
        waitUntil([] { return false; }, 0.1);
        driver.settle();
    }
    // A voice room made in the service (by a peer's account, say); its number.
    std::string roomOf(const std::string& creator, const std::string& name, const std::string& password = {},
                       std::uint32_t square = 30, bool autoClose = false) {
        // The room is put into the hub directly, so no screen is told of it: a list opened earlier
        // shows it after asking again. The hub's autoClose takes 1 for yes and 2 for no, and a
        // password is stored in the encoded form that the client's manager produces.
        std::string id;
        service->run([&](sandbox::im::Hub& hub) {
            sandbox::im::Room room;
            room.name = name;
            room.creator = creator;
            room.square = square;
            room.autoClose = autoClose ? 1 : 2;
            id = hub.rooms.create(room, password.empty() ? "" : RVMeetingManager::encodedPassword(password));
        });
        return id;
    }
    std::vector<std::string> memberTexts(const ChatRoomViewController& room) const {
        std::vector<std::string> accounts;
        // The accounts keep the order of the rows, so comparing the vector also checks who stands
        // first.
        for (const auto& member : room.membersArray()) accounts.push_back(member.account.account);
        return accounts;
    }
    // The room screen entered from the list by tapping the row.
    std::shared_ptr<ChatRoomViewController> enterFromList(const std::string& title) {
        driver.tap(title);
        // Both conditions are needed, because the room screen can be on top while its call is
        // still waiting for the answer.
        EXPECT_TRUE(waitUntil([&] { return top<ChatRoomViewController>() && calls->inMeeting(); }));
        settle();
        return top<ChatRoomViewController>();
    }
    // The id of a call the room rang the peer with, not among those given; empty: none.
    static std::string ringFrom(imtest::CoreClient& who, const std::string& roomNo,
                                const std::vector<std::string>& known) {
        // A note has the form incoming(0,<call id>,<room>). For incoming(0,abc,m1001) the prefix
        // has 11 characters and the suffix 7, so 21 - 11 - 7 = 3 characters from position 11 give
        // abc. Ids in known are passed over, which keeps an earlier ring of the same room from
        // being taken for a new one.
        const std::string prefix = "incoming(0,";
        const std::string suffix = "," + roomNo + ")";
        for (const std::string& note : who.callNotes()) {
            if (note.rfind(prefix, 0) != 0 || !note.ends_with(suffix)) continue;
            const std::string id = note.substr(prefix.size(), note.size() - prefix.size() - suffix.size());
            if (std::find(known.begin(), known.end(), id) == known.end()) return id;
        }
        return {};
    }
    // The user's own room, entered through the creator's choice on the list.
    std::shared_ptr<ChatRoomViewController> enterOwnRoom(const std::string& name) {
        driver.tap(name);
        settle();
        // A tap on one's own room opens a choice and does not enter, so the entering has to be
        // chosen there.
        driver.chooseAlertButton("IP加入会议");
        EXPECT_TRUE(waitUntil([&] { return calls->inMeeting(); }));
        settle();
        return top<ChatRoomViewController>();
    }
    // "创建" on the creation form with the auto-join option on: the room
    // screen, once the room is entered.
    std::shared_ptr<ChatRoomViewController> enterCreated() {
        driver.tap("创建");
        EXPECT_TRUE(waitUntil([&] {
            auto room = top<ChatRoomViewController>();
            // The screen may be on top before the service has given the room its number, so the
            // number and the running meeting call are awaited as well.
            return room && room->curChatroomId && calls->inMeeting();
        }));
        settle();
        return top<ChatRoomViewController>();
    }
    // Being back on the list is not enough: a meeting call that goes on without its screen also
    // counts as not having left.
    bool leftTheRoom() { return top<RoomListViewController>() != nullptr && !calls->inMeeting(); }

    std::shared_ptr<UIViewController> home;
};

TEST_F(RoomScreensTest, TheListShowsFullLockedAndUnnamedRooms) {
    auto list = openList();
    EXPECT_TRUE(driver.isShowing("还没有群聊房间，请先创建一个"));
    EXPECT_EQ(list->roomListView()->alpha(), 0);

    roomOf(kPeer, "晨会", "1234");
    roomOf(kPeer, "");
    // A capacity of 1 makes the room full as soon as the peer below has entered it.
    const std::string full = roomOf(kPeer, "满员", "", 1);
    peer = signedInPeer(kPeer);
    peerEnters(*peer, full);
    // The rooms were made after the list was loaded, so it has to ask again to show them.
    list->getMultiVoiceMeetingRoomFromService();
    settle();
    EXPECT_EQ(list->roomListView()->alpha(), 1) << "the first room makes the table opaque";
    EXPECT_EQ(list->noneView()->alpha(), 0);
    for (const char* text : {"晨会", "0人加入,由0002创建", "1002房间", "满员", "1人加入(已满),由0002创建"}) {
        EXPECT_TRUE(driver.isShowing(text)) << text << "\n" << driver.screenText();
    }
    const auto locks = driver.findAllByText("lock_closed");
    EXPECT_EQ(locks.size(), 1u) << "only the room with a password is locked";

    // The row texts by themselves: names, short numbers, full rooms.
    struct Row {
        RVMultiVoiceMeetingRoom room;
        const char* title;
        const char* detail;
    };
    // Numbers longer than four characters are cut to their last four: m1001 gives 1001 and 81000
    // gives 1000, while m12 and 8100 stay whole. A room is marked full only when the joined count
    // equals the capacity, as with 3 of 3.
    const Row rows[] = {
        {{"m1001", "晨会", "810002", "", 30, 3, true}, "晨会", "3人加入,由0002创建"},
        {{"m1001", "", "810002", "", 30, 3, false}, "1001房间", "3人加入,由0002创建"},
        {{"m12", "", "8100", "", 3, 3, false}, "m12房间", "3人加入(已满),由8100创建"},
        {{"m1", "", "81000", "", 2, 5, false}, "m1房间", "5人加入,由1000创建"},  // above the capacity: not "已满"
    };
    for (const Row& row : rows) {
        EXPECT_EQ(RoomListViewController::titleOf(row.room), row.title);
        EXPECT_EQ(RoomListViewController::detailOf(row.room), row.detail);
    }
    // A creator the address book knows is still shown by its account's end.
    writeContacts({{"钱药师", kPeer}});
    AddressBookManager::sharedInstance().clearAllData();
    EXPECT_EQ(RoomListViewController::detailOf(rows[0].room), "3人加入,由0002创建");
    AddressBookManager::sharedInstance().clearAllData();

    // A full room is not entered by a tap.
    driver.tap("满员");
    settle();
    EXPECT_EQ(top<RoomListViewController>(), list);
    EXPECT_FALSE(calls->inMeeting());
}

TEST_F(RoomScreensTest, APasswordIsAskedForLimitedAndChecked) {
    const std::string roomNo = roomOf(kPeer, "晨会", "1234");
    auto list = openList();
    driver.tap("晨会");
    settle();
    ASSERT_TRUE(driver.isShowing("该聊天室设置了身份验证, 请输入密码"));
    // Confirming the empty field does not join but brings up a second alert, which the next choice
    // closes; the list is still on top afterwards.
    driver.chooseAlertButton("确定");
    settle();
    EXPECT_TRUE(driver.isShowing("提示")) << "an empty password enters nothing";
    driver.chooseAlertButton("确定");
    settle();
    EXPECT_EQ(top<RoomListViewController>(), list);

    driver.tap("晨会");
    settle();
    // Nine characters are typed and the field keeps the first eight, since the ninth is refused by
    // itself. The field may draw them as dots or as text, so either form passes.
    driver.typeText("请输入密码", "123456789");
    EXPECT_TRUE(driver.isShowing("••••••••") || driver.isShowing("12345678")) << driver.screenText();
    EXPECT_FALSE(driver.isShowing("123456789"));
    driver.clearText(driver.find("12345678"));
    driver.typeText("请输入密码", "9999");
    driver.chooseAlertButton("确定");
    ASSERT_TRUE(waitForText("加入群组失败"));
    // The error's code and description are joined by a carriage return, which has to be part of
    // the searched text.
    EXPECT_TRUE(driver.isShowing("errorCode:708\rerrorDescription:密码验证失败！")) << driver.screenText();
    driver.chooseAlertButton("确定");
    settle();
    // The refusal came after the room screen had been opened, so confirming the alert must also
    // bring the user back to the list.
    EXPECT_TRUE(leftTheRoom());

    driver.tap("晨会");
    settle();
    driver.typeText("请输入密码", "1234");
    driver.chooseAlertButton("确定");
    ASSERT_TRUE(settleUntil([&] { return calls->inMeeting(); }));
    settle();
    EXPECT_TRUE(calls->inMeeting());
    EXPECT_EQ(memberTexts(*top<ChatRoomViewController>()), std::vector<std::string>{kSelf});
    EXPECT_TRUE(driver.isShowing("退出"));
}

TEST_F(RoomScreensTest, ARoomThatIsGoneIsRefusedWith707) {
    const std::string roomNo = roomOf(kPeer, "晨会");
    openList();
    // The room is dissolved at the service while the list still shows it, so the tap goes to a row
    // that is out of date and the refusal comes from the join itself.
    service->run([&](sandbox::im::Hub& hub) { hub.rooms.dismiss(roomNo); });
    driver.tap("晨会");
    ASSERT_TRUE(waitForText("加入群组失败"));
    EXPECT_TRUE(driver.isShowing("errorCode:707\rerrorDescription:房间" + roomNo + "已解散或者不存在！"))
        << driver.screenText();
    driver.chooseAlertButton("确定");
    settle();
    EXPECT_TRUE(leftTheRoom());
    EXPECT_FALSE(driver.isShowing("晨会")) << "the list asked again";
}

TEST_F(RoomScreensTest, ARoomIsCreatedWithAndWithoutEnteringIt) {
    auto list = openList();
    driver.tap("创建房间");
    settle();
    auto creation = top<RoomNameViewController>();
    ASSERT_TRUE(creation);
    // The form's defaults are checked before anything is tapped, so that the changes to mode 3 and
    // to no automatic deletion further down are seen to come from the taps.
    EXPECT_EQ(creation->iVoiceMod(), 2);
    EXPECT_TRUE(creation->isAutoClose());
    driver.tap("创建");
    settle();
    EXPECT_EQ(top<RoomNameViewController>(), creation) << "a name is needed";
    EXPECT_TRUE(driver.isShowing("请输入会议名称"));
    // The hint is still there after 1.5 seconds and gone after 2.5, which brackets its 2 seconds
    // without depending on the exact moment.
    driver.wait(1.5);
    EXPECT_TRUE(driver.isShowing("请输入会议名称")) << "shown for 2 seconds";
    driver.wait(1.0);
    EXPECT_FALSE(driver.isShowing("请输入会议名称"));

    driver.typeText("请输入房间名", "周会");
    driver.tap("无声");
    driver.tap("不自动删除");
    EXPECT_EQ(creation->iVoiceMod(), 3);
    EXPECT_EQ(creation->bAutoDelete(), 0);
    driver.tap("创建");
    settle();
    EXPECT_EQ(top<RoomListViewController>(), list) << "created without entering: back to the list";
    EXPECT_TRUE(driver.isShowing("周会"));
    EXPECT_FALSE(calls->inMeeting());
    std::optional<sandbox::im::Room> made;
    // The room's number is not shown on the form, so it is taken from the list's first entry; this
    // is the only room at this point.
    service->run([&](sandbox::im::Hub& hub) { made = hub.rooms.find(list->chatroomsArray().at(0).roomNo); });
    ASSERT_TRUE(made);
    EXPECT_EQ(made->voiceMode, 3u);
    // The form and the service count differently: the form's 0 for not deleting arrives at the
    // service as 1.
    EXPECT_EQ(made->autoDelete, 1u) << "not deleted automatically";
    EXPECT_EQ(made->square, 30u);

    driver.tap("创建房间");
    settle();
    driver.typeText("请输入房间名", "夜班会");
    // With this option on, creating leads into the new room; without it, the first creation above
    // went back to the list.
    driver.tap("创建后自动加入会议(单击选择)");
    EXPECT_TRUE(top<RoomNameViewController>()->isAutoJoin());
    auto room = enterCreated();
    ASSERT_TRUE(room);
    // The status line reads "正在<room>房间" until the room's own join notice
    // ("有人加入房间") arrives, which may come first.
    EXPECT_TRUE(driver.isShowing("正在" + *room->curChatroomId + "房间") || driver.isShowing("有人加入房间"));
    EXPECT_TRUE(driver.isShowing("管理")) << "the creator's menu";
    EXPECT_EQ(memberTexts(*room), std::vector<std::string>{kSelf});

    // The creator leaves after a confirmation; the room closes with its creator.
    driver.tap("退出");
    settle();
    ASSERT_TRUE(driver.isShowing("真的要退出吗？"));
    driver.chooseAlertButton("退出");
    settle();
    EXPECT_TRUE(leftTheRoom());
    // The list is refreshed by an answer of the service, so the smaller count is polled. The
    // remaining room is 周会, which was created but never entered.
    ASSERT_TRUE(waitUntil([&] {
        driver.settle();
        return list->chatroomsArray().size() == 1;
    })) << "the room closed with its creator";
    EXPECT_FALSE(driver.isShowing("夜班会"));
}

TEST_F(RoomScreensTest, TheRoomFollowsItsNotices) {
    const std::string roomNo = roomOf(kPeer, "晨会");
    openList();
    auto room = enterFromList("晨会");
    ASSERT_TRUE(room);
    EXPECT_TRUE(driver.isShowing(" 听筒 ")) << "a member's loudspeaker switch";
    peer = signedInPeer(kPeer);
    const std::string peerCall = peerEnters(*peer, roomNo);
    // The room's notice of the user's own entering reads the same and may
    // come late: wait for the peer's row.
    ASSERT_TRUE(waitUntil([&] { return room->membersArray().size() == 2; }));
    EXPECT_TRUE(driver.isShowing("有人加入房间"));
    // This user's row comes first and the peer's is added after it.
    EXPECT_EQ(memberTexts(*room), (std::vector<std::string>{kSelf, kPeer}));
    EXPECT_TRUE(driver.isShowing(kPeer));

    // A third member joins and leaves, which sets the status line to the departure text that the
    // first cases below rely on.
    auto third = signedInPeer(kThird);
    const std::string thirdCall = peerEnters(*third, roomNo);
    ASSERT_TRUE(waitUntil([&] { return room->membersArray().size() == 3; }));
    third->core().callAction().releaseCall(thirdCall);
    ASSERT_TRUE(waitForText("有人退出房间"));
    EXPECT_EQ(memberTexts(*room), (std::vector<std::string>{kSelf, kPeer}));

    // Notices the room screen passes by: another room's, 305, 306, a join of
    // someone listed.
    auto& helper = *DeviceDelegateHelper::sharedInstance();
    RVMultiVoiceMeetingMsg other{301, "m9999", std::vector<RVVoIPAccount>{{"810007", false}}, {}, {}, {}};
    RVMultiVoiceMeetingMsg silent{305, roomNo, {}, {}, {}, {}};
    RVMultiVoiceMeetingMsg refused{306, roomNo, {}, {}, {}, std::vector<std::string>{"810007"}};
    RVMultiVoiceMeetingMsg again{301, roomNo, std::vector<RVVoIPAccount>{{kPeer, false}}, {}, {}, {}};
    RVMultiVoiceMeetingMsg strangerLeft{302, roomNo, {}, std::vector<RVVoIPAccount>{{"810007", false}}, {}, {}};
    struct Case {
        const char* name;
        RVMultiVoiceMeetingMsg notice;
        const char* status;
    };
    // The order matters, because the status line carries over from case to case. The first three
    // must leave the departure text standing. The repeated join changes the line but adds no row,
    // and the stranger's departure changes it back without removing one.
    const Case cases[] = {{"another room", other, "有人退出房间"},
                          {"305", silent, "有人退出房间"},
                          {"306", refused, "有人退出房间"},
                          {"a listed member joins", again, "有人加入房间"},
                          {"an unknown member leaves", strangerLeft, "有人退出房间"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        helper.onReceiveMultiVoiceMeetingMsg(c.notice);
        EXPECT_EQ(room->statusView()->text(), c.status);
        EXPECT_EQ(memberTexts(*room), (std::vector<std::string>{kSelf, kPeer}));
    }

    // The creator removes the peer (304), then dissolves the room (303).
    std::optional<RVError> removed;
    service->run([&](sandbox::im::Hub& hub) {
        // The room is read before the member is taken out, because the notice is built from it.
        // Removing a member in the hub tells nobody, so the notice is pushed and the member's call
        // ended as separate steps.
        auto found = hub.rooms.find(roomNo);
        hub.rooms.removeMember(roomNo, kPeer);
        sandbox::im::pushRoomNotice(hub, {kSelf, kPeer}, sandbox::im::roomNotice(hub, *found, 304, kPeer, kPeer));
        hub.calls.memberRemoved(hub, roomNo, kPeer);
    });
    ASSERT_TRUE(waitForText("有人被踢出房间"));
    EXPECT_EQ(memberTexts(*room), std::vector<std::string>{kSelf});
    EXPECT_TRUE(waitForNote(*peer, "released(" + peerCall + ",0)")) << "the removed member's call ends";
    service->run([&](sandbox::im::Hub& hub) { sandbox::im::dissolveRoom(hub, *hub.rooms.find(roomNo), kPeer); });
    ASSERT_TRUE(waitForText("抱歉，该房间已经被创建者解散，点击确定可以退出！"));
    driver.chooseAlertButton("确定");
    settle();
    EXPECT_TRUE(leftTheRoom());
}

TEST_F(RoomScreensTest, AMemberRemovedByTheCreatorIsToldAndLeaves) {
    const std::string roomNo = roomOf(kPeer, "晨会");
    peer = signedInPeer(kPeer);
    peerEnters(*peer, roomNo);
    openList();
    auto room = enterFromList("晨会");
    ASSERT_TRUE(room);
    // The peer was in the room earlier, yet this user's row leads: the screen puts its own account
    // first whatever the order of entering.
    EXPECT_EQ(memberTexts(*room), (std::vector<std::string>{kSelf, kPeer})) << "the user's own entry first";
    service->run([&](sandbox::im::Hub& hub) {
        auto found = hub.rooms.find(roomNo);
        // The audience is collected before the removal; afterwards this user would no longer
        // belong to it and would not be told.
        const std::vector<std::string> told = sandbox::im::roomAudience(hub, *found);
        hub.rooms.removeMember(roomNo, kSelf);
        sandbox::im::pushRoomNotice(hub, told, sandbox::im::roomNotice(hub, *found, 304, kPeer, kSelf));
        hub.calls.memberRemoved(hub, roomNo, kSelf);
    });
    ASSERT_TRUE(waitForText("抱歉，您被创建者请出房间了，点击确定以退出"));
    EXPECT_EQ(memberTexts(*room), (std::vector<std::string>{kSelf, kPeer})) << "the list is not edited";
    driver.chooseAlertButton("确定");
    settle();
    EXPECT_TRUE(leftTheRoom());
}

TEST_F(RoomScreensTest, TheCreatorDissolvesTheRoomAndOnlyTheRoomsEndOrLeavingEndsTheCall) {
    struct Case {
        const char* name;
        // A code of 0 sends the real request through the menu. The other codes are handed to the
        // screen as the request's answer, so the room still exists at the service in those cases.
        std::int64_t code;  // the dissolve request's answer; 0: the real request
        bool leaves;
        const char* shown;
    };
    const Case cases[] = {
        {"dissolved", 0, true, nullptr},    {"101020", 101020, true, nullptr},
        {"110183", 110183, true, nullptr},  {"110095", 110095, false, "解散会议失败，权限验证失败，只有创建者才能解散"},
        {"170005", 170005, false, nullptr}, {"other", 560004, false, "errorCode:560004"},
    };
    auto list = openList();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case has a room name of its own, since rooms from the cases whose dissolve was just
        // pretended can still be listed when the next case taps its row.
        roomOf(kSelf, std::string("会") + c.name);
        list->getMultiVoiceMeetingRoomFromService();
        settle();
        auto room = enterOwnRoom(std::string("会") + c.name);
        ASSERT_TRUE(room);
        if (c.code == 0) {
            room->management();
            settle();
            driver.tap("解散房间");
            settle();
            ASSERT_TRUE(driver.isShowing("你确定要解散房间吗？解散后不可恢复。"));
            driver.chooseAlertButton("解散");
            ASSERT_TRUE(waitUntil([&] { return top<RoomListViewController>() != nullptr; }));
            settle();
            EXPECT_FALSE(driver.isShowing("房间被解散")) << "no alert for the creator's own dissolve";
        } else {
            // Feeds the answer in directly, because the service would not give these codes for a
            // valid request by the creator.
            room->dissolveFinished(RVError{c.code, ""});
            settle();
            if (c.shown) EXPECT_TRUE(driver.isShowing(c.shown)) << driver.screenText();
            // This answer comes as an alert that lies over the room and has to be closed before
            // the next step.
            if (c.code == 110095) driver.chooseAlertButton("确定");
        }
        EXPECT_EQ(top<RoomListViewController>() != nullptr, c.leaves);
        // Only the room's end (the dissolve notice) and 170005 end the
        // meeting call; going back for 101020 or 110183 asks nothing of the
        // library.
        EXPECT_EQ(calls->inMeeting(), c.code != 0 && c.code != 170005) << "the meeting call";
        // Brings each case back to the list without a meeting call. Where the room screen is still
        // there it leaves by itself; where it has gone but the call runs on, the call is ended
        // through the manager.
        if (!c.leaves) {
            room->exitCurChatroom();
            settle();
        } else if (calls->inMeeting()) {
            meetings->exitMeeting();
            settle();
        }
        EXPECT_TRUE(leftTheRoom());
    }
}

// The creator's menu lies on the window; when the room goes back while it
// is open (here for the dissolve answer 110183), it goes with the room and
// leaves nothing over the list.
TEST_F(RoomScreensTest, AnOpenMenuGoesWithTheRoom) {
    roomOf(kSelf, "晨会");
    auto list = openList();
    auto room = enterOwnRoom("晨会");
    ASSERT_TRUE(room);
    room->management();
    settle();
    ASSERT_TRUE(driver.isShowing("邀请用户(电话)"));
    // Given while the menu is open and without touching it, so the menu can disappear only through
    // the room's going back.
    room->dissolveFinished(RVError{110183, ""});
    settle();
    EXPECT_EQ(top<RoomListViewController>(), list);
    EXPECT_FALSE(driver.isShowing("邀请用户(电话)"));
    EXPECT_FALSE(room->menuView());
    // The answer 110183 takes the screen back but leaves the meeting call running, so the test
    // ends it itself.
    meetings->exitMeeting();
}

TEST_F(RoomScreensTest, TheCreatorManagesItsMembers) {
    const std::string roomNo = roomOf(kSelf, "晨会");
    auto list = openList();
    driver.tap("晨会");
    settle();
    EXPECT_TRUE(driver.isShowing("选择"));
    // Managing opens the room screen without a meeting call, which is why its way back is labelled
    // 返回 and not 退出.
    driver.chooseAlertButton("管理会议");
    settle();
    auto room = top<ChatRoomViewController>();
    ASSERT_TRUE(room);
    EXPECT_TRUE(driver.isShowing("返回")) << "managed without entering";
    EXPECT_FALSE(calls->inMeeting());
    room->management();
    settle();
    driver.tap("管理成员");
    settle();
    // Nobody is in the room yet, the managing creator included, so the member management is not
    // opened.
    EXPECT_TRUE(driver.isShowing("没有可以管理的成员"));
    driver.chooseAlertButton("取消");

    peer = signedInPeer(kPeer);
    const std::string peerCall = peerEnters(*peer, roomNo);
    auto third = signedInPeer(kThird);
    peerEnters(*third, roomNo);
    // This user is not in the meeting, so the screen is made to ask for the members. The count is
    // 2 and not 3 because the creator has not joined.
    room->querymeetingmember();
    settle();
    EXPECT_EQ(room->membersArray().size(), 2u);
    room->management();
    settle();
    driver.tap("管理成员");
    settle();
    auto members = top<RoomMemberViewController>();
    ASSERT_TRUE(members);
    EXPECT_TRUE(driver.isShowing("可将指定成员踢出房间") || driver.isShowing(kPeer));
    EXPECT_EQ(members->chatMemberArray().size(), 2u);

    // A removal acts on touch-down and takes the row away; the member's call ends.
    auto kicks = driver.findAllByText("踢出");
    // The count is asserted first, so that taking the first button below cannot run past the end.
    ASSERT_EQ(kicks.size(), 2u) << driver.screenText(true, true);
    driver.press(kicks[0]);
    driver.release();
    settle();
    EXPECT_EQ(members->chatMemberArray().size(), 1u);
    EXPECT_TRUE(waitForNote(*peer, "released(" + peerCall + ",0)"));

    // A removal the service refuses leaves the row and shows the code.
    service->run([&](sandbox::im::Hub& hub) { hub.rooms.removeMember(roomNo, kThird); });
    driver.press(driver.findAllByText("踢出").at(0));
    driver.release();
    settle();
    EXPECT_EQ(members->chatMemberArray().size(), 1u);
    EXPECT_TRUE(driver.isShowing("errorCode:560002")) << driver.screenText();

    // Going back makes the room ask for its members anew. Both are out by now, one removed through
    // the screen and one in the hub, so the list comes back empty.
    members->returnClicked();
    settle();
    EXPECT_EQ(top<ChatRoomViewController>(), room);
    EXPECT_TRUE(room->membersArray().empty()) << "asked again on return";
    driver.tap("返回");
    settle();
    EXPECT_EQ(top<RoomListViewController>(), list);
}

TEST_F(RoomScreensTest, TheCreatorInvitesAnImAccountAndATelephoneNumber) {
    const std::string roomNo = roomOf(kSelf, "晨会");
    openList();
    auto room = enterOwnRoom("晨会");
    ASSERT_TRUE(room);
    peer = signedInPeer(kPeer);

    // The refusal leaves no trace in the member rows, so the notices are recorded as they pass
    // through the notification centre and searched by refusedBy.
    std::vector<RVMultiVoiceMeetingMsg> notices;
    NSNotificationCenter::defaultCenter().addObserver(
        this, KNOTIFICATION_onReceiveMultiVoiceMeetingMsg, [&notices](const NSNotification& notification) {
            if (const auto* notice = notification.objectAs<RVMultiVoiceMeetingMsg>()) notices.push_back(*notice);
        });
    auto refusedBy = [&](const std::string& account) {
        return std::any_of(notices.begin(), notices.end(), [&](const RVMultiVoiceMeetingMsg& notice) {
            return notice.type == 306 && notice.refuseArr && notice.refuseArr->front() == account;
        });
    };
    struct Case {
        const char* name;
        bool answer;
    };
    // Remembers the calls of the earlier rounds. Both rounds ring the same peer from the same
    // room, and without this list the refused call's note would be found again in the second
    // round.
    std::vector<std::string> rung;
    for (const Case c : {Case{"refused", false}, Case{"answered", true}}) {
        SCOPED_TRACE(c.name);
        room->management();
        settle();
        driver.tap("邀请用户(VoIP)");
        settle();
        ASSERT_TRUE(driver.isShowing("请输入要邀请加入聊天室的VoIP账号，对方接听后即可加入聊天。"));
        driver.typeText("请输入VoIP号", kPeer);
        driver.chooseAlertButton("确定");
        std::string ringing;
        // The id of the ringing call is known only to the invitee, so it is read from the peer's
        // notes as soon as a new one appears.
        ASSERT_TRUE(waitUntil([&] {
            ringing = ringFrom(*peer, roomNo, rung);
            return !ringing.empty();
        })) << "the room rings the invitee";
        rung.push_back(ringing);
        if (c.answer) {
            // The invitee reports that it rings before it accepts, the order in which a real
            // client would answer.
            peer->core().callAction().alertingCall(ringing);
            peer->core().callAction().acceptCall(ringing);
            ASSERT_TRUE(waitForNote(*peer, "answered(" + ringing + ")"));
            ASSERT_TRUE(waitUntil([&] { return room->membersArray().size() == 2; })) << "the invitee's row";
            EXPECT_TRUE(driver.isShowing("有人加入房间"));
            EXPECT_EQ(memberTexts(*room), (std::vector<std::string>{kSelf, kPeer}));
        } else {
            peer->core().callAction().refuseCall(ringing);
            ASSERT_TRUE(waitUntil([&] { return refusedBy(kPeer); })) << "the room hears of the refusal";
            EXPECT_EQ(memberTexts(*room), std::vector<std::string>{kSelf});
        }
    }

    room->management();
    settle();
    driver.tap("邀请用户(电话)");
    settle();
    // The number field is left empty on purpose. The alert closes the menu's path, so the menu is
    // opened again for the attempt with a number.
    driver.chooseAlertButton("确定");
    settle();
    EXPECT_TRUE(driver.isShowing("邀请的号码不能为空"));
    driver.chooseAlertButton("确定");
    room->management();
    settle();
    driver.tap("邀请用户(电话)");
    settle();
    driver.typeText("请输入号码，固话需加拨区号", "057188886666");
    driver.chooseAlertButton("确定");
    settle();
    // A successful invitation shows nothing on the screen that could be awaited, so the loop just
    // runs for 0.2 second before the service is asked.
    waitUntil([] { return false; }, 0.2);
    std::size_t invited = 0;
    service->run([&](sandbox::im::Hub& hub) {
        // The invitations are counted in the service's own table. The filter on member_type leaves
        // out the two invitations made by IM account earlier in this room, so a single row is
        // expected.
        invited = hub.database
                      .query("SELECT invitee FROM im_room_invitations WHERE room_id = ?1 AND member_type = 1", {roomNo})
                      .size();
    });
    EXPECT_EQ(invited, 1u) << "the telephone invitation is taken";
    EXPECT_FALSE(driver.isShowing("errorCode")) << "a taken invitation shows nothing";
}

TEST_F(RoomScreensTest, MuteLoudspeakerAndTheLevelMeter) {
    roomOf(kSelf, "晨会");
    openList();
    auto room = enterOwnRoom("晨会");
    ASSERT_TRUE(room);
    auto litBars = [&] {
        int lit = 0;
        // The meter's bars are told from its other subviews by tags from 2000 on; each one that is
        // not hidden adds 1 to the count.
        for (const auto& bar : room->amplitudeView()->subviews()) lit += bar->tag() >= 2000 && !bar->isHidden();
        return lit;
    };
    // Six steps of half a second watch the meter for 3 seconds. The level varies, so a range from
    // 6 to 10 lit bars is checked and no exact number.
    for (int tick = 0; tick < 6; ++tick) {
        advance(0.5);
        driver.settle();
        EXPECT_GE(litBars(), 6);
        EXPECT_LE(litBars(), 10);
    }
    EXPECT_TRUE(driver.isShowing("点击下方麦克风静音"));
    // The hint differs before the first muting and after the unmuting, 点击下方麦克风静音 against
    // 可点击下方麦克风静音, so the three checks tell the three states apart.
    driver.tap("麦克风");
    EXPECT_TRUE(driver.isShowing("麦克风已关闭，可点击开启"));
    EXPECT_TRUE(calls->getMuteStatus());
    // Two of the meter's half-second steps pass, enough for a meter that was still running to
    // light bars again.
    advance(1.0);
    EXPECT_EQ(litBars(), 0) << "muted: the meter stops";
    driver.tap("麦克风");
    EXPECT_TRUE(driver.isShowing("可点击下方麦克风静音"));
    advance(0.5);
    EXPECT_GE(litBars(), 6);

    room->management();
    settle();
    EXPECT_TRUE(driver.isShowing("听筒"));
    // The entry names the output that a tap switches to. With the loudspeaker on it offers the
    // earpiece, and when the menu is built again after the switch it offers the loudspeaker.
    driver.tap("听筒");
    settle();
    EXPECT_FALSE(room->isLoud());
    room->management();
    settle();
    EXPECT_TRUE(driver.isShowing("扬声器")) << "the title is taken as the menu is built";
    room->ClearView();
    EXPECT_EQ(room->netStatusLabel()->text(), "") << "no statistics while a meeting call runs";
}

TEST_F(RoomScreensTest, TheCreatorDissolvesFromTheListAndAnotherMemberCannot) {
    roomOf(kSelf, "自己的");
    const std::string others = roomOf(kPeer, "别人的");
    auto list = openList();
    driver.tap("自己的");
    settle();
    ASSERT_TRUE(driver.isShowing("选择"));
    // The room is dissolved from the list's choice without ever being entered, so there must be no
    // meeting call afterwards.
    driver.chooseAlertButton("解散会议");
    settle();
    EXPECT_FALSE(driver.isShowing("自己的")) << "listed again without the room";
    EXPECT_TRUE(driver.isShowing("别人的"));
    EXPECT_FALSE(calls->inMeeting());

    // Another's room offers no choice: a tap enters it.
    driver.tap("别人的");
    ASSERT_TRUE(settleUntil([&] { return calls->inMeeting(); }));
    auto room = top<ChatRoomViewController>();
    ASSERT_TRUE(room);
    // The entered room is compared by its number, which makes sure that the tap reached the other
    // member's room.
    EXPECT_EQ(room->curChatroomId, others);
    EXPECT_FALSE(driver.isShowing("管理")) << "only the creator manages";
}

TEST(RoomFieldsTest, PasswordsHoldEightCharactersAndOtherFieldsFifty) {
    struct Case {
        const char* name;
        int tag;
        std::string text;
        // The range is the part of the old text that the replacement takes the place of, given as
        // position and length; a length of 0 is an insertion.
        NSRange range;
        std::string replacement;
        bool accepted;
    };
    const std::string eight = "12345678";
    const std::string fifty(50, 'a');
    std::string fiftyChinese;
    // Fifty characters of three bytes make 150 bytes in UTF-8, so a limit that counted bytes would
    // refuse this text.
    for (int i = 0; i < 50; ++i) fiftyChinese += "晨";
    // An insertion is refused when the text would pass the limit: 8 + 1 = 9 for a password. An
    // edit that replaces exactly one character is accepted even if the text stays too long, as
    // with 10 - 1 = 9 and 10 - 1 + 2 = 11, so an over-long text can still be shortened.
    const Case cases[] = {
        {"a password's eighth character", rooms::kPasswordFieldTag, "1234567", {7, 0}, "8", true},
        {"a password's ninth character", rooms::kPasswordFieldTag, eight, {8, 0}, "9", false},
        {"nine characters pasted", rooms::kPasswordFieldTag, "", {0, 0}, "123456789", false},
        {"one character of an over-long text deleted", rooms::kPasswordFieldTag, "1234567890", {9, 1}, "", true},
        {"one character replaced", rooms::kPasswordFieldTag, "1234567890", {0, 1}, "xy", true},
        {"two deleted from an over-long text", rooms::kPasswordFieldTag, "1234567890", {8, 2}, "", true},
        {"a name's fiftieth character", 9998, std::string(49, 'a'), {49, 0}, "b", true},
        {"a name's fifty-first character", 9998, fifty, {50, 0}, "b", false},
        {"Chinese characters count as one each", 9998, "", {0, 0}, fiftyChinese, true},
        {"and the fifty-first is refused", 9998, fiftyChinese, {50, 0}, "晨", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UITextField field;
        field.setTag(c.tag);
        field.setText(c.text);
        // The field's tag selects the password's limit of 8; the 50 passed here applies to fields
        // with another tag.
        EXPECT_EQ(rooms::acceptsEdit(field, c.range, c.replacement, 50), c.accepted);
    }
}

TEST_F(RoomScreensTest, AMemberLeavesAtOnceAndTheCreatorAfterAConfirmation) {
    for (const bool creator : {false, true}) {
        SCOPED_TRACE(creator ? "creator" : "member");
        roomOf(creator ? kSelf : kPeer, creator ? "自己的" : "别人的");
        auto list = openList();
        auto room = creator ? enterOwnRoom("自己的") : enterFromList("别人的");
        ASSERT_TRUE(room);
        driver.tap("退出");
        settle();
        // One check serves both rounds: the question must appear for the creator and must not
        // appear for a member, who is already back on the list.
        EXPECT_EQ(driver.isShowing("真的要退出吗？"), creator);
        if (creator) {
            // Cancelling first shows that the question alone changes nothing; the second tap then
            // goes through with leaving.
            driver.chooseAlertButton("取消");
            EXPECT_TRUE(calls->inMeeting()) << "cancelled: still in the room";
            driver.tap("退出");
            settle();
            driver.chooseAlertButton("退出");
            settle();
        }
        EXPECT_TRUE(leftTheRoom());
        // Returns to the home screen, because openList pushes a new list in each round and the
        // previous one would stay underneath.
        navigation->popToRootViewControllerAnimated(false);
        settle();
    }
}

// The staff group chat's meeting-room entry asks the IM service for
// nothing: "立即加入", tapped twice, creates and enters no room, places no
// call and leaves the screen as it was; the rooms are the list's.
TEST_F(RoomScreensTest, TheMeetingRoomEntryAsksTheServiceForNothing) {
    roomOf(kPeer, "晨会");
    auto roomCount = [&] {
        std::size_t count = 0;
        // The rooms are counted at the service, so a room created without any sign on the screen
        // would be noticed too.
        service->run([&](sandbox::im::Hub& hub) { count = hub.rooms.list(rooms::kVoiceRoom, "", 100).size(); });
        return count;
    };
    const std::size_t roomsBefore = roomCount();
    auto entry = std::make_shared<MeetingVC>();
    navigation->pushViewController(entry, false);
    settle();
    // The text, the depth of the stack and the number of rooms are taken before the taps, so any
    // change they cause shows as a difference afterwards.
    const std::string before = driver.screenText();
    const std::size_t depth = navigation->viewControllers().size();
    for (int round = 0; round < 2; ++round) {
        driver.tap("立即加入");
        settle();
    }
    EXPECT_EQ(top<MeetingVC>(), entry);
    EXPECT_EQ(navigation->viewControllers().size(), depth);
    EXPECT_FALSE(navigation->presentedViewController());
    EXPECT_EQ(driver.screenText(), before);
    EXPECT_EQ(roomCount(), roomsBefore);
    EXPECT_FALSE(calls->inMeeting());
    EXPECT_EQ(liveCalls(), 0u);
}

// Under the console's see-through bar: the list, the creation form and the
// member management start below the bar; the room reaches under it with its
// header below it and its microphone at the bottom edge. Each control takes
// a finger at its centre.
TEST_F(RoomScreensTest, TheScreensLieBelowTheBarAndTheMicrophoneAboveTheBottomEdge) {
    const CGRect screen = UIScreen::mainScreen().bounds();
    // Checks more than the frame: a finger at the view's centre must reach that view, which fails
    // when the bar or another view lies over it.
    auto reachable = [&](const std::shared_ptr<UIView>& view) { return uitest::reachesCentre(driver, view); };
    openList();
    // The bar ends at 64, and the header starts right there; with its height of 29 it reaches down
    // to 93.
    EXPECT_EQ(driver.find("点击即可加入语音群聊")->frameInWindow(), CGRectMake(0, 64, 320, 29));
    EXPECT_EQ(driver.find("还没有群聊房间，请先创建一个")->frameInWindow(), CGRectMake(0, 123, 320, 25));
    EXPECT_TRUE(reachable(driver.findTappable("创建语音房间")));

    driver.tap("创建房间");
    settle();
    ASSERT_TRUE(top<RoomNameViewController>());
    EXPECT_EQ(driver.find("房间名称")->frameInWindow(), CGRectMake(10, 72, 80, 20));
    auto name = driver.find("请输入房间名");
    EXPECT_EQ(name->frameInWindow(), CGRectMake(90, 67, 210, 35));
    EXPECT_TRUE(reachable(name));
    EXPECT_EQ(driver.findTappable("创建")->frameInWindow(), CGRectMake(82, 304, 136, 38));

    driver.typeText(name, "晨会");
    driver.tap("创建后自动加入会议(单击选择)");
    auto room = enterCreated();
    ASSERT_TRUE(room);
    // The room's view starts under the bar, unlike the other screens, so its first subview has to
    // be placed lower to come out at 64 in the window.
    EXPECT_EQ(room->view()->subviews().front()->frameInWindow(), CGRectMake(0, 64, 320, 29))
        << "the header under the status line";
    auto microphone = driver.findTappable("麦克风");
    // Its top lies 61 above the bottom of the screen and it is 61 high, so it ends exactly at the
    // edge. The hint line below it in this test ends at height - 76, which leaves 15 between the
    // two.
    EXPECT_EQ(microphone->frameInWindow(), CGRectMake(115, screen.height() - 61, 89, 61));
    EXPECT_TRUE(reachable(microphone));
    EXPECT_EQ(room->tipsLabel()->frameInWindow(), CGRectMake(0, screen.height() - 90, 320, 14));
    EXPECT_TRUE(driver.isShowing("晨会")) << "the title";

    peer = signedInPeer(kPeer);
    peerEnters(*peer, *room->curChatroomId);
    // Asks for the members explicitly, so the peer is listed without waiting for the notice of its
    // entering.
    room->querymeetingmember();
    settle();
    room->management();
    settle();
    driver.tap("管理成员");
    settle();
    auto members = top<RoomMemberViewController>();
    ASSERT_TRUE(members) << driver.screenText();
    // Here the view itself begins below the bar and is shorter by the same 64, so its table can
    // simply fill the view's bounds.
    EXPECT_EQ(members->view()->frameInWindow(), CGRectMake(0, 64, screen.width(), screen.height() - 64));
    EXPECT_EQ(members->view()->subviews().back()->frame(), members->view()->bounds()) << "the table fills the view";
    EXPECT_TRUE(reachable(driver.findTappable("踢出")));
}

// The room answers late here: the join's indicator stays until the way
// back, and a join left, or told of the room's dissolution, before the
// answer shows no failure.
TEST_F(RoomScreensTest, AJoinEndedBeforeTheRoomAnswersIsNoFailure) {
    // The answer is held back for 60 seconds, longer than the 11 seconds the test lets pass, so
    // every join here ends while still unanswered. The service has to be restarted because the
    // limit is read from its options.
    restartService([](sandbox::im::ImOptions& options) { options.limits.callAnswerDelayMs = 60000; });
    struct Case {
        const char* name;
        std::function<void(const std::string& roomNo)> end;
    };
    const Case cases[] = {
        {"left", [this](const std::string&) { driver.tap("退出"); }},
        // The notice reaches the joining side first; the service then ends
        // the room's calls.
        {"dissolved",
         [this](const std::string& roomNo) {
             service->run([&](sandbox::im::Hub& hub) {
                 auto found = hub.rooms.find(roomNo);
                 ASSERT_TRUE(found);
                 // Just the notice is sent at first, to this user, and the call is left alone. The
                 // full dissolve follows once the alert is up, which fixes the order in which the
                 // two events reach the screen.
                 sandbox::im::pushRoomNotice(hub, {kSelf}, sandbox::im::roomNotice(hub, *found, 303, kPeer, ""));
             });
             ASSERT_TRUE(waitForText("房间被解散"));
             service->run(
                 [&](sandbox::im::Hub& hub) { sandbox::im::dissolveRoom(hub, *hub.rooms.find(roomNo), kPeer); });
             ASSERT_TRUE(waitUntil([&] { return liveCalls() == 0; }));
             // The call's end reaches the screen while the alert is up.
             waitUntil([] { return false; }, 0.2);
             driver.settle();
             // The ended call would normally count as a failed join; since the user already knows
             // that the room is gone, no second alert may appear.
             EXPECT_FALSE(driver.isShowing("加入群组失败")) << driver.screenText();
             driver.chooseAlertButton("确定");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A separate name for each case, because the room that was merely left remains at the
        // service and is still listed in the second round.
        const std::string roomNo = roomOf(kPeer, std::string("慢房间") + c.name);
        openList();
        driver.tap(std::string("慢房间") + c.name);
        // An unanswered call already counts as live at the service, so 1 means that the join is
        // under way.
        ASSERT_TRUE(waitUntil([&] { return liveCalls() == 1; })) << "the room rings";
        // The room's screen may still be on its way while the call rings.
        ASSERT_TRUE(waitUntil([&] {
            driver.settle();
            return driver.isShowing("连接中，请稍后....");
        })) << driver.screenText();
        // The join waits under its indicator for as long as the answer takes.
        EXPECT_TRUE(waiting()) << driver.screenText();
        driver.wait(11);
        EXPECT_TRUE(waiting()) << "the indicator has no time-out of its own";
        EXPECT_FALSE(driver.isShowing("请求超时"));
        c.end(roomNo);
        settle();
        // Checked explicitly, because settle goes on without complaint when the indicator outlasts
        // its wait.
        EXPECT_FALSE(waiting()) << "the way back takes the indicator away";
        EXPECT_TRUE(leftTheRoom());
        EXPECT_FALSE(driver.isShowing("加入群组失败")) << driver.screenText();
        // The call was never answered, so it must also disappear at the service; otherwise it
        // would still be counted when the next case waits for exactly one.
        EXPECT_TRUE(waitUntil([&] { return liveCalls() == 0; })) << "the meeting call is released";
    }
}

}  // namespace

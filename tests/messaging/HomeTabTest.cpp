// The members-and-messages tab's home screen and conversation list, driven
// over the sandbox: the two segments, the conversation rows from the local
// IM database (one blank row without them), the routing notifications that
// open conversations, the connection banner with the signed-in-elsewhere
// alert, deleting a conversation and the member search.

#include "app/screens/IMDeviceForUser.h"
#include "clientlib/RVDeviceImplement.h"
#include "clientlib/RVError.h"
#include "clientlib/RVMessage.h"
#include "messaging/AddressBookManager.h"
#include "messaging/DemoGlobalClass.h"
#include "messaging/DeviceDBHelper.h"
#include "messaging/IMMsgDBAccess.h"
#include "messaging/MessagingNotifications.h"
#include "messaging/chat/ChatViewController.h"
#include "messaging/home/FirstViewController.h"
#include "messaging/home/HomeViewController.h"
#include "messaging/home/SessionViewCell.h"
#include "messaging/home/TabRouting.h"
#include "messaging/members/SecondViewController.h"
#include "platform/foundation/NSCalendar.h"
#include "platform/foundation/Paths.h"
#include "platform/ui/UIAlertView.h"
#include "tests/messaging/TabTestSupport.h"

#include <gmock/gmock.h>

#include <fstream>

namespace {

using namespace platform;

// A received text whose sender is the session itself. The id is made of session and time, so two
// messages of one session need different times. Callers turn it into a group's or a sent message
// by changing the fields afterwards.
std::shared_ptr<RVMessage> received(const std::string& session, std::int64_t time, const std::string& text) {
    auto message = std::make_shared<RVMessage>();
    message->sessionId = session;
    message->from = session;
    message->messageId = session + std::to_string(time);
    message->timestamp = std::to_string(time);
    message->messageState = RVMessage::kReceived;
    message->messageBody = std::make_shared<RVTextMessageBody>(text);
    return message;
}

// The texts the labels inside the view show.
std::vector<std::string> labelTexts(UIView& view) {
    // Walks the whole tree depth first, a label before its own subviews. Empty labels are left
    // out, so an empty result means that no label shows text.
    std::vector<std::string> texts;
    for (const auto& subview : view.subviews()) {
        if (auto label = std::dynamic_pointer_cast<UILabel>(subview); label && !label->text().empty())
            texts.push_back(label->text());
        for (std::string& text : labelTexts(*subview)) texts.push_back(std::move(text));
    }
    return texts;
}

// Fixes the time and holds the home screen. The tests put messages into the local store and post
// the change notification; the list reads the store again on it, and the rows are checked after
// the driver has settled.
class HomeTabTest : public MessagingTabTest {
protected:
    void SetUp() override {
        MessagingTabTest::SetUp();
        // "Now" is 2026-12-17 10:00 local time.
        now = *NSCalendar::dateFromComponents({2026, 12, 17, 10, 0, 0});
        // Texts such as "今天" and "昨天" depend on the current day, so a fixed moment keeps the
        // expected strings valid on any date.
        NSDate::setNowForTesting(now);
    }
    void TearDown() override {
        // The fixed time is process-wide and would otherwise reach the tests that run afterwards.
        NSDate::setNowForTesting(std::nullopt);
        MessagingTabTest::TearDown();
    }
    void showHome() {
        home = std::make_shared<HomeViewController>();
        show(home);
    }
    // Message timestamps are in milliseconds. With now at 10:00, 60 gives 09:59:00 today and 26 *
    // 3600 gives 08:00:00 yesterday.
    std::int64_t millisecondsAgo(double seconds) const {
        return static_cast<std::int64_t>((now.timeIntervalSince1970() - seconds) * 1000);
    }
    // Null when the row has no cell on screen or is the blank row, so callers assert it before
    // use. showHome has to come first.
    std::shared_ptr<SessionViewCell> row(int index) {
        return std::dynamic_pointer_cast<SessionViewCell>(
            home->firstViewController()->tableView()->cellForRowAtIndexPath({0, index}));
    }
    // Titles of the alerts lying directly on the window. Comparing the whole list also catches an
    // alert too many.
    std::vector<std::string> alerts() const {
        std::vector<std::string> titles;
        for (const auto& view : window->subviews()) {
            if (auto alert = std::dynamic_pointer_cast<UIAlertView>(view)) titles.push_back(alert->title());
        }
        return titles;
    }

    // Kept apart from the override, so millisecondsAgo still counts from 10:00 when a test moves
    // the time.
    NSDate now;
    std::shared_ptr<HomeViewController> home;
};

TEST_F(HomeTabTest, TheSegmentsSwitchBetweenConversationsAndMembers) {
    showHome();
    auto members = home->secondViewController();
    EXPECT_TRUE(driver.isShowing("药师管理组"));
    // Before its first showing the members' screen may have no view at all. isViewLoaded is asked
    // first because, as in UIKit, view() would load it.
    EXPECT_FALSE(members->isViewLoaded() && members->view()->superview());
    // The second round shows that switching back and forth leaves nothing behind.
    for (int round = 0; round < 2; ++round) {
        home->segmentedControl()->tapSegment(1);
        settleRequests();
        // The last subview is the topmost one, so this is the view the user sees.
        EXPECT_EQ(home->view()->subviews().back(), members->view()) << round;
        // Every showing of the members asks for the tag groups again.
        EXPECT_EQ(members->titleArray().size(), 10u);
        EXPECT_TRUE(driver.isShowing("患教中心"));
        home->segmentedControl()->tapSegment(0);
        driver.settle();
        EXPECT_EQ(home->view()->subviews().back(), home->firstViewController()->view()) << round;
        // The members' view is taken out of the hierarchy, not merely covered.
        EXPECT_EQ(members->view()->superview(), nullptr);
    }
}

TEST_F(HomeTabTest, ConversationsShowNewestFirstWithTheirSummariesTimesAndMarks) {
    DeviceDBHelper& store = DeviceDBHelper::sharedInstance();
    // The home is up before any message is stored, so the rows checked below come from the change
    // notification.
    showHome();
    store.addMessage(received("920001", millisecondsAgo(60), "你好"));
    // The summary of an education message ends at its first "&", leaving "[患教]糖尿病饮食". The ordinary
    // text "a & b" further down keeps its own.
    store.addMessage(received("920002", millisecondsAgo(26 * 3600), "[患教]糖尿病饮食&控制热量&https://p/1.jpg"));
    // The newest message of all, in the session named by a single space; it would be row 0 if the
    // list took it in.
    store.addMessage(received(" ", millisecondsAgo(10), "群发的消息"));
    // 400 days before 2026-12-17 is 2025-11-12: 365 days lead to 2025-12-17 and 35 more to
    // November 12.
    auto group = received("g8000", millisecondsAgo(400 * 24 * 3600), "a & b");
    group->isGroup = true;
    store.addMessage(group);
    RVGroup quiet;
    quiet.groupId = "g8000";
    quiet.name = "滨江店会员群";
    // With notices off, the group's row carries the no-push mark and shows no unread mark,
    // although its message is unread like the others.
    quiet.isNotice = false;
    IMMsgDBAccess::sharedInstance().addGroupIDs({quiet});
    // A cached profile for 920001 alone, so the other two rows show what happens without one.
    PatientDB::openPatientDB("920001", "陈一", "user_person", "13900000001", "20001");
    // A row's name is its cached profile's "user_name": empty for a member
    // without a profile, even one the address book names, and for a group.
    std::ofstream(Paths::dataDirectory() / "contacts.vcf")
        << "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:林二\r\nTEL:920002\r\nEND:VCARD\r\n";
    // Makes the address book take the file just written; otherwise the missing name of 920002
    // would prove nothing.
    AddressBookManager::sharedInstance().clearAllData();
    NSNotificationCenter::defaultCenter().postNotificationName(KNOTIFICATION_onMesssageChanged);
    driver.settle();

    auto list = home->firstViewController();
    ASSERT_EQ(list->sessionArray().size(), 3u);  // never the mass session " "
    struct Row {
        std::string name, summary, time;
        bool unread, noPush;
    };
    // Newest first: one minute, 26 hours and 400 days old.
    const std::vector<Row> rows = {
        {"陈一", "你好", "今天 09:59:00", true, false},
        {"", "[患教]糖尿病饮食", "昨天 08:00:00", true, false},
        {"", "a & b", "2025-11-12 10:00:00", false, true},
    };
    for (int i = 0; i < 3; ++i) {
        auto cell = row(i);
        ASSERT_TRUE(cell) << i;
        EXPECT_EQ(cell->nameLabel->text(), rows[i].name) << i;
        EXPECT_EQ(cell->contentLabel->text(), rows[i].summary) << i;
        EXPECT_EQ(cell->dateLabel->text(), rows[i].time) << i;
        EXPECT_EQ(cell->unReadLabel->isHidden(), !rows[i].unread) << i;
        EXPECT_EQ(cell->noPushImg->isHidden(), !rows[i].noPush) << i;
    }
}

TEST_F(HomeTabTest, WithoutConversationsTheListIsOneBlankRowWithoutSeparators) {
    struct Case {
        const char* name;
        std::vector<const char*> added;    // conversations received (their text is their id)
        std::vector<const char*> deleted;  // conversations deleted from the list by a long press
        int rows;
        CGFloat height;
        UITableViewCellSeparatorStyle separators;
    };
    // The cases run in turn on one home and build on each other: the third deletes what the second
    // added. Rows, height and separators are those after both steps, so the list has to turn from
    // blank to filled and back.
    const Case cases[] = {
        {"none", {}, {}, 1, 170, UITableViewCellSeparatorStyle::None},
        {"two", {"920001", "920002"}, {}, 2, 52, UITableViewCellSeparatorStyle::SingleLine},
        {"both deleted", {}, {"920001", "920002"}, 1, 170, UITableViewCellSeparatorStyle::None},
    };
    showHome();
    auto list = home->firstViewController();
    auto table = list->tableView();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const char* session : c.added) {
            // Both conversations get the same time, so their order is left open and only the
            // number of rows is checked.
            DeviceDBHelper::sharedInstance().addMessage(received(session, millisecondsAgo(60), session));
        }
        NSNotificationCenter::defaultCenter().postNotificationName(KNOTIFICATION_onMesssageChanged);
        driver.settle();
        for (const char* session : c.deleted) {
            // The text equals the session id, which lets the row be found by it.
            driver.longPress(driver.findTappable(session));
            driver.chooseAlertButton("删除");
            driver.settle();
        }
        ASSERT_EQ(table->numberOfRowsInSection(0), c.rows);
        // The blank row is 170 high and a conversation 52, so the height changes together with the
        // content.
        EXPECT_EQ(list->heightForRowAtIndexPath(*table, {0, 0}), c.height);
        EXPECT_EQ(table->separatorStyle(), c.separators);
    }
    auto blank = table->cellForRowAtIndexPath({0, 0});
    ASSERT_TRUE(blank);
    EXPECT_EQ(blank->reuseIdentifier(), "sessionnomessageCellidentifier");
    EXPECT_EQ(blank->selectionStyle(), UITableViewCellSelectionStyle::None);
    EXPECT_TRUE(labelTexts(*blank).empty()) << "no text";
    ASSERT_EQ(blank->contentView()->subviews().size(), 1u);
    // The empty label sits from 100 to 150 inside the 170 points of the row.
    EXPECT_EQ(blank->contentView()->subviews()[0]->frame(), CGRectMake(0, 100, table->frame().width(), 50))
        << "the label is as wide as the row";
    // Forgets the notifications recorded so far, so that any entry found later comes from the tap
    // on the blank row.
    posted.clear();
    driver.selectRow(table, {0, 0});
    driver.settle();
    EXPECT_TRUE(posted.empty()) << "tapping it does nothing";
    EXPECT_EQ(top<HomeViewController>(), home);
}

// The list ends where the home's view ends, so the last conversation can be
// scrolled into view.
TEST_F(HomeTabTest, TheLastConversationCanBeScrolledIntoView) {
    showHome();
    for (int i = 0; i < 20; ++i) {
        const std::string session = std::to_string(921000 + i);
        // The time grows older with i, so 921019 is the oldest at 79 seconds and ends up in row
        // 19, the last.
        DeviceDBHelper::sharedInstance().addMessage(received(session, millisecondsAgo(60 + i), "第" + session));
    }
    NSNotificationCenter::defaultCenter().postNotificationName(KNOTIFICATION_onMesssageChanged);
    driver.settle();
    auto table = home->firstViewController()->tableView();
    // A table reaching below the home's view would stop scrolling with its last row still hidden.
    EXPECT_EQ(table->frameInWindow().maxY(), home->view()->frameInWindow().maxY());
    // Far more than 20 rows of 52 points, 1040 in all, can need, so the table comes to rest at its
    // end.
    driver.scroll(table, 0, 100000);
    auto last = table->cellForRowAtIndexPath({0, 19});
    ASSERT_TRUE(last);
    EXPECT_LE(last->frameInWindow().maxY(), home->view()->frameInWindow().maxY());
    EXPECT_TRUE(driver.findTappable("第921019"));
}

TEST_F(HomeTabTest, TimesOfConversationsFollowTheCalendar) {
    struct Case {
        NSDateComponents when;
        std::string text;
    };
    // The edges of each form: just after midnight is still today, one second before it is
    // yesterday, an older day of this year drops the year, and the same day a year ago shows it.
    const std::vector<Case> cases = {
        {{2026, 12, 17, 0, 0, 1}, "今天 00:00:01"},
        {{2026, 12, 16, 23, 59, 59}, "昨天 23:59:59"},
        {{2026, 11, 17, 8, 0, 0}, "11-17 08:00:00"},
        {{2025, 12, 17, 8, 0, 0}, "2025-12-17 08:00:00"},
    };
    for (const Case& c : cases) {
        // The calendar gives seconds while the function takes milliseconds, like a message's
        // timestamp.
        const auto date = *NSCalendar::dateFromComponents(c.when);
        EXPECT_EQ(
            FirstViewController::getDateDisplayString(static_cast<std::int64_t>(date.timeIntervalSince1970() * 1000)),
            c.text);
    }
    // On the first day of a month the last day of the month before is no "yesterday".
    NSDate::setNowForTesting(*NSCalendar::dateFromComponents({2026, 12, 1, 9, 0, 0}));
    const auto lastOfNovember = *NSCalendar::dateFromComponents({2026, 11, 30, 20, 0, 0});
    EXPECT_EQ(FirstViewController::getDateDisplayString(
                  static_cast<std::int64_t>(lastOfNovember.timeIntervalSince1970() * 1000)),
              "11-30 20:00:00");
}

TEST_F(HomeTabTest, RowsAndNotificationsOpenConversationsOverTheTabBar) {
    DeviceDBHelper::sharedInstance().openDataBasePath("8" + staffUserId);
    DeviceDBHelper::sharedInstance().addMessage(received("920001", millisecondsAgo(60), "你好"));
    // The profile supplies both the name looked for on screen and the user id 20001 expected in
    // the notification.
    PatientDB::openPatientDB("920001", "陈一", "user_person", "13900000001", "20001");
    showHome();
    // The row's content view takes long presses; a tap selects the row.
    driver.tap("陈一");
    // The row does not push the chat itself: it posts one routing notification, and the chat
    // appears once that has been handled.
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(tabrouting::textOf(tabrouting::dictionaryOf(posted[0].userInfo), "userId"), "20001");
    driver.settle();
    auto chat = top<ChatViewController>();
    ASSERT_TRUE(chat);
    EXPECT_EQ(chat->sessionId(), "920001");
    EXPECT_EQ(chat->titleName(), "陈一");
    EXPECT_FALSE(chat->hidesBottomBarWhenPushed());  // cleared again after the push
    // Opening the conversation marks its messages as read.
    EXPECT_EQ(home->firstViewController()->sessionArray()[0]->unreadCount, 0);
    navigation->popViewControllerAnimated(false);
    driver.settle();

    // A member without a name still opens; the staff group row opens the staff group.
    NSNotificationCenter::defaultCenter().postNotificationName(
        tabrouting::kChart, {}, tabrouting::userInfoOf({{"voipAccount", "920002"}, {"userId", "20002"}}));
    driver.settle();
    // Posted directly, without a row or a profile: the two ids in the notification are enough to
    // open the chat.
    ASSERT_TRUE(top<ChatViewController>());
    EXPECT_EQ(top<ChatViewController>()->sessionId(), "920002");
    navigation->popViewControllerAnimated(false);
    driver.settle();
    driver.tap("药师管理组");
    driver.settle();
    ASSERT_TRUE(top<ChatViewController>());
    // The fixed row leads to the group's own id, whereas the member rows lead to an account.
    EXPECT_EQ(top<ChatViewController>()->sessionId(), HomeViewController::staffGroupId());
    EXPECT_EQ(top<ChatViewController>()->titleName(), "药师管理组");
}

// A text sent in the staff group's chat makes the staff group a
// conversation of the list: it is named and opened as the fixed row is, not
// as a member's chat of the group's id.
TEST_F(HomeTabTest, TheStaffGroupsConversationIsTheStaffGroup) {
    showHome();
    auto sent = received(HomeViewController::staffGroupId(), millisecondsAgo(60), "今天谁值班？");
    // Turned from a received message into one this account sent, in a group.
    sent->messageState = RVMessage::kSent;
    sent->isGroup = true;
    DeviceDBHelper::sharedInstance().addMessage(sent);
    NSNotificationCenter::defaultCenter().postNotificationName(KNOTIFICATION_onMesssageChanged);
    driver.settle();

    ASSERT_EQ(home->firstViewController()->sessionArray().size(), 1u);
    auto cell = row(0);
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->nameLabel->text(), "药师管理组");
    EXPECT_EQ(cell->contentLabel->text(), "今天谁值班？");
    driver.tap("今天谁值班？");
    // The group notification, not the one for members; the choice is made by the session's id and
    // decides which kind of chat opens.
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].name, tabrouting::kGroupChart);
    driver.settle();
    auto chat = top<ChatViewController>();
    ASSERT_TRUE(chat);
    EXPECT_EQ(chat->sessionId(), HomeViewController::staffGroupId());
    EXPECT_EQ(chat->titleName(), "药师管理组");
    // The staff chat offers the colleagues. The member page belongs to a member's chat and would
    // show that the wrong kind was opened.
    EXPECT_TRUE(driver.isShowing("同事"));
    EXPECT_FALSE(driver.isShowing("会员主页"));
}

// The desk's row while the IM account is not signed in: "请稍等..." until
// the refusal comes, then the code and the description for two seconds; the
// list stays.
TEST_F(HomeTabTest, ARefusedDeskConsultationIsToldForTwoSeconds) {
    // Made with a default configuration and left without a login, so the desk's request is refused
    // by the facade.
    auto facade = RVDeviceImplement::make({});  // never signed in
    ASSERT_TRUE(facade);
    RVDevice::setSharedInstance(facade);
    DeviceDBHelper::sharedInstance().openDataBasePath("8" + staffUserId);
    DeviceDBHelper::sharedInstance().addMessage(
        received(DemoGlobalClass::customerServiceAccount(), millisecondsAgo(60), "有什么可以帮您"));
    showHome();
    driver.tap("有什么可以帮您");
    // Checked without letting time pass, since the waiting text goes as soon as the refusal is
    // shown.
    EXPECT_TRUE(driver.isShowing("请稍等..."));
    driver.wait(0.6);
    EXPECT_FALSE(driver.isShowing("请稍等..."));
    EXPECT_TRUE(driver.isShowing("未登录到云平台"));
    EXPECT_TRUE(driver.isShowing("errorCode:"));
    // Now 2.1 seconds after the tap, with the message still up; one second later, at 3.1, it has
    // to be gone. The two checks bracket its two seconds.
    driver.wait(1.5);
    EXPECT_TRUE(driver.isShowing("未登录到云平台"));
    driver.wait(1);
    EXPECT_FALSE(driver.isShowing("未登录到云平台"));
    EXPECT_EQ(top<HomeViewController>(), home);
}

TEST_F(HomeTabTest, TheConnectionBannerAndTheSignedInElsewhereAlert) {
    showHome();
    auto list = home->firstViewController();
    EXPECT_EQ(list->linkview(), nullptr);  // nothing before the first state
    struct Case {
        std::optional<std::int64_t> code;
        std::string banner;  // empty: none
        bool alert;
    };
    // The states follow one another on the same list, so the empty banner for 200 also proves that
    // the one for 100 is removed again.
    const std::vector<Case> cases = {
        {100, "连接中...", false},
        {200, "", false},
        {175004, "无法连接到服务器", true},
        {171300, "无法连接到服务器", false},
        {std::nullopt, "无法连接到服务器", false},
    };
    for (const Case& c : cases) {
        std::any object;
        // The description is the same for every code, so the code alone decides whether the alert
        // appears. Without a code the object stays empty, which counts as not connected.
        if (c.code) object = RVError{*c.code, "您的账号已在其他设备登录"};
        NSNotificationCenter::defaultCenter().postNotificationName(KNOTIFICATION_onConnected, object);
        driver.settle();
        const std::string code = c.code ? std::to_string(*c.code) : "none";
        EXPECT_EQ(alerts(), c.alert ? std::vector<std::string>{"异地登录"} : std::vector<std::string>{}) << code;
        // The alert is closed before the next state, whose own check expects none.
        if (c.alert) driver.chooseAlertButton("确定");
        // The banner is the table's header view, so no banner means no header at all.
        EXPECT_EQ(list->tableView()->tableHeaderView() != nullptr, !c.banner.empty()) << code;
        if (!c.banner.empty()) EXPECT_TRUE(driver.isShowing(c.banner)) << code;
    }
}

// The IM library cannot start (its one core is taken by another facade):
// the tab opens all the same, and the desk's row, a voice note and a
// recording say that messaging is unavailable; the conversation closes.
TEST_F(HomeTabTest, WithoutTheIMLibraryTheTabSaysMessagingIsUnavailable) {
    // Has to live until the end of the test: it holds the one core, and letting it go would allow
    // a new facade to start.
    auto taken = RVDeviceImplement::make({});
    ASSERT_TRUE(taken);
    RVDevice::setSharedInstance(nullptr);
    // With no shared device set, asking for one gives null here instead of a new facade. The rest
    // of the test depends on this.
    ASSERT_FALSE(RVDevice::sharedInstance());
    const std::string& unavailable = messagingUnavailableText();
    DeviceDBHelper::sharedInstance().openDataBasePath("8" + staffUserId);
    DeviceDBHelper::sharedInstance().addMessage(
        received(DemoGlobalClass::customerServiceAccount(), millisecondsAgo(60), "有什么可以帮您"));
    showHome();
    EXPECT_TRUE(driver.isShowing(unavailable));
    // Lets the message from the opening disappear, so the one seen after the tap is a new one. The
    // wait further down does the same.
    driver.wait(2);
    driver.tap("有什么可以帮您");
    EXPECT_TRUE(driver.isShowing(unavailable));
    EXPECT_FALSE(top<ChatViewController>());

    driver.wait(2);
    driver.tap("药师管理组");
    // The staff chat opens without the library; it is the recording inside it that is refused.
    ASSERT_TRUE(top<ChatViewController>());
    driver.tap("语音");
    // The button is held down, because a recording runs only while it is pressed. The hint for
    // cancelling would show that one had begun.
    driver.press(driver.findTappable("按住 说话"));
    EXPECT_TRUE(driver.isShowing(unavailable));
    EXPECT_FALSE(driver.isShowing("手指上划,取消发送"));
    driver.release();
    driver.back();
    EXPECT_FALSE(top<ChatViewController>());
}

TEST_F(HomeTabTest, DeletingAConversationRemovesItsMessages) {
    showHome();
    DeviceDBHelper& store = DeviceDBHelper::sharedInstance();
    store.addMessage(received("920001", millisecondsAgo(60), "你好"));
    store.addMessage(received("920002", millisecondsAgo(120), "在吗"));
    NSNotificationCenter::defaultCenter().postNotificationName(KNOTIFICATION_onMesssageChanged);
    driver.settle();
    // Takes the older conversation, the second row, so a deletion that always hit the first row
    // would be noticed.
    driver.longPress(driver.findTappable("在吗"));
    driver.chooseAlertButton("删除");
    driver.settle();
    EXPECT_FALSE(driver.isShowing("删除该会话")) << "the box goes with the deletion";
    auto list = home->firstViewController();
    ASSERT_EQ(list->sessionArray().size(), 1u);
    EXPECT_EQ(list->sessionArray()[0]->sessionId, "920001");
    // The messages are gone from the store as well, not just the row from the list.
    EXPECT_TRUE(store.getLatestHundredMessageOfSessionId("920002", 15).empty());
    // Cancelling keeps it.
    driver.longPress(driver.findTappable("你好"));
    driver.chooseAlertButton("取消");
    driver.settle();
    EXPECT_EQ(list->sessionArray().size(), 1u);
}

TEST_F(HomeTabTest, TheMemberSearchOpensTheFoundMembersConversation) {
    showHome();
    // Searches twice: the first result is cancelled, the second kept. One row both times shows
    // that cancelling leaves no old results and that a new search still works.
    for (int begun = 0; begun < 2; ++begun) {
        driver.typeText("搜索", "13900000004");
        settleRequests();
        EXPECT_EQ(
            home->firstViewController()->searchDisplayController()->searchResultsTableView()->numberOfRowsInSection(0),
            1);
        if (begun == 0) driver.tap("取消");
    }
    // Tapping the result posts the same kind of routing data as a conversation's row, with the
    // account of the member found.
    driver.tap("张四");
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(tabrouting::textOf(tabrouting::dictionaryOf(posted[0].userInfo), "voipAccount"), "920004");
    // The member's profile is cached by now, and that cache is where a conversation's row takes
    // its name from.
    EXPECT_EQ(PatientDB::queryByVoip("920004").at("user_name"), "张四");
}

}  // namespace

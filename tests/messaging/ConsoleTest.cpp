// The IM console on the sandbox's IM service: the login (trimming, refusals,
// the store after a failed login), the session list (rows, dates, badges,
// do-not-disturb, deletion, the desk, the connection header), the contacts
// and the detail's call kinds, the settings, the logout and the profile
// (saving and its forced entry).

#include "app/screens/IMDeviceForUser.h"
#include "app/screens/NavigationRegistry.h"
#include "clientlib/RVGroup.h"
#include "messaging/AddressBookManager.h"
#include "messaging/DemoGlobalClass.h"
#include "messaging/DeviceDBHelper.h"
#include "messaging/DeviceDelegateHelper.h"
#include "messaging/IMMsgDBAccess.h"
#include "messaging/MessagingNotifications.h"
#include "messaging/chat/ChatViewController.h"
#include "messaging/console/ContactDetailViewController.h"
#include "messaging/console/ContactListViewController.h"
#include "messaging/console/LoginViewController.h"
#include "messaging/console/PersonInfoViewController.h"
#include "messaging/console/SessionViewController.h"
#include "messaging/console/SettingViewController.h"
#include "messaging/demo/MainViewController.h"
#include "messaging/home/SessionViewCell.h"
#include "platform/foundation/NSCalendar.h"
#include "platform/foundation/NSDate.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/foundation/Paths.h"
#include "platform/ui/UIAlertView.h"
#include "platform/ui/UISwitch.h"
#include "tests/messaging/ConsoleFixture.h"

#include <gmock/gmock.h>

#include <fstream>

namespace {

using namespace platform;
using ::testing::ElementsAre;

// Gives the account kept from the last login attempt, or nothing if the key is not set. It says
// nothing about who is signed in: refused accounts are kept here too.
std::optional<std::string> lastUser() {
    return NSUserDefaults::standardUserDefaults().stringForKey(LoginViewController::kLastUserKey);
}

TEST_F(ConsoleTest, TheLoginTrimsTheAccountAndPushesTheHomeOverTheLogin) {
    // The pointer is kept so that the later checks compare identity: the same login screen lies
    // under the home and comes back, not a new one.
    auto login = navigation->topViewController();
    logInToHome("  920001 \n");
    EXPECT_EQ(lastUser(), "920001");
    EXPECT_EQ(DemoGlobalClass::sharedInstance().userName(), "920001");
    EXPECT_EQ(DeviceDBHelper::sharedInstance().account(), "920001");
    auto stack = navigation->viewControllers();
    ASSERT_EQ(stack.size(), 2u);
    EXPECT_EQ(stack[0], login) << "the login stays under the home";
    EXPECT_TRUE(top<MainViewController>());
    EXPECT_TRUE(driver.isShowing("联系人"));
    // The messaging delegate now hears the service: a message arrives in the store.
    ASSERT_TRUE(service->admin({"message", kOtherMember, kMember, "你好"}).ok);
    // The arrival is checked in two steps: the session has to be in the store under the sender's
    // account, then its text has to reach the list on the screen. A failure thus tells which half
    // is broken.
    ASSERT_TRUE(settleUntil([] { return DeviceDBHelper::sharedInstance().sessionOf(kOtherMember) != nullptr; }));
    ASSERT_TRUE(settleUntil([this] { return driver.isShowing("你好"); })) << driver.screenText();
    // Back from the home is the login, the account still signed in.
    driver.back();
    driver.settle();
    EXPECT_EQ(navigation->topViewController(), login);
    EXPECT_TRUE(driver.isShowing("切换登录模式"));
    // Going back only pops the home. The user name stays, since only the logout clears it.
    EXPECT_EQ(DemoGlobalClass::sharedInstance().userName(), "920001");
}

TEST_F(ConsoleTest, RefusedLoginsLeaveTheUserAndStayOnTheLogin) {
    struct Case {
        const char* typed;
        bool alert;                         // "账号为空", nothing started
        std::optional<std::string> stored;  // "lasttimeuser" afterwards
        bool waited;                        // "正在登录..." until the answer
    };
    const Case cases[] = {
        {"   \n", true, std::nullopt, false},
        {" g920001", false, "g920001", false},  // the facade refuses 170012 on the tap's turn
        {"899999", false, "899999", true},      // the service knows no such account
    };
    // No account is signed in: the store opened for the login stays open.
    std::optional<std::string> openedStore;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // The key is removed in each round, so the value read afterwards was written by this
        // login. Without this, a value left by an earlier round could hide a login that wrote
        // nothing.
        NSUserDefaults::standardUserDefaults().removeObjectForKey(LoginViewController::kLastUserKey);
        logIn(c.typed);
        // The alert is closed before the next round, because alertTexts() would list it again
        // there and the next case expects no alert.
        if (c.alert) {
            EXPECT_THAT(alertTexts(), ElementsAre("提示", "账号为空"));
            driver.chooseAlertButton("确定");
        } else {
            EXPECT_TRUE(alertTexts().empty()) << "a refusal shows no text";
        }
        // The trimmed account is stored although the login is refused: " g920001" leaves
        // "g920001". Blanks alone leave no value, as that attempt ends before anything is stored.
        EXPECT_EQ(lastUser(), c.stored);
        EXPECT_FALSE(DemoGlobalClass::sharedInstance().userName());
        EXPECT_TRUE(top<LoginViewController>());
        // A refusal by the facade comes during the tap, so the indicator is already hidden when
        // logIn() looks for it. A refusal by the service needs an answer over the connection, so
        // the indicator is seen first.
        EXPECT_EQ(loginIndicatorShown, c.waited);
        EXPECT_FALSE(driver.isShowing("正在登录...")) << "the completion hides it";
        if (!c.alert) openedStore = c.stored;
        // The expected store moves through the rounds: none after the blanks, then "g920001", then
        // "899999". An attempt that ends with the alert leaves it as it was.
        EXPECT_EQ(DeviceDBHelper::sharedInstance().account(), openedStore);
    }
}

TEST_F(ConsoleTest, AFailedLoginLeavesTheUserAndTheStoreOfTheRefusedAccountUnlessTheFacadeRefusedIt) {
    struct Case {
        const char* typed;
        const char* store;  // open afterwards
    };
    const Case cases[] = {
        // The service refused it: the signed-in account's connection is gone.
        {"899999", "899999"},
        // The facade refused it (170012) before sending: the signed-in
        // account is still connected, and its messages go to its own store.
        {"g42", kMember},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // Each round signs the member in again, because the refusal by the service in the first
        // round ended the connection. It works from where the last round stopped, which is on a
        // login screen.
        logInToHome(kMember);
        // Replacing the stack removes the home without a logout, so the member is still signed in
        // when the second login is tried.
        navigation->setViewControllers({NavigationRegistry::shared().make("LoginViewController")}, false);
        driver.settle();
        logIn(c.typed);
        EXPECT_EQ(lastUser(), c.typed);
        EXPECT_EQ(DemoGlobalClass::sharedInstance().userName(), kMember) << "the current IM user stays";
        // After "899999" the store of that account is open, although the current user is still
        // 920001. After "g42" the store is back at 920001, so messages that still arrive for the
        // member do not land under another account.
        EXPECT_EQ(DeviceDBHelper::sharedInstance().account(), c.store);
    }
    EXPECT_EQ(DeviceDelegateHelper::sharedInstance()->consoleAccount(), kMember);
}

TEST_F(ConsoleTest, TheModeSwitchDoesNothing) {
    driver.tap("切换登录模式");
    driver.settle();
    EXPECT_TRUE(top<LoginViewController>());
    EXPECT_EQ(navigation->viewControllers().size(), 1u);
}

// An accepted number gives no value; a refused one gives the text to show. The length text is for
// numbers that are too short, such as ten digits or none. Twelve digits get the format text
// instead, as do eleven characters with a letter among them.
TEST(ConsoleMobileCheck, MainlandMobileNumbers) {
    const std::pair<const char*, std::optional<std::string>> cases[] = {
        {"1380013800", "手机号长度只能是11位"},  {"", "手机号长度只能是11位"},
        {"13400138000", std::nullopt},                                                      // first pattern
        {"17051234567", std::nullopt},           {"13012345678", std::nullopt},             // second pattern
        {"17091234567", std::nullopt},           {"18912345678", std::nullopt},             // third pattern
        {"12012345678", "请输入正确的电话号码"}, {"134001380001", "请输入正确的电话号码"},  // one digit too many
        {"1340013800a", "请输入正确的电话号码"},
    };
    for (const auto& [number, expected] : cases) EXPECT_EQ(LoginViewController::valiMobile(number), expected) << number;
}

// The sessions of the store as they are shown, from rows stored directly.
class ConsoleSessionsTest : public ConsoleTest {
protected:
    // The base builds the stage first. The login then opens the member's store, into which store()
    // writes the rows.
    void SetUp() override {
        ConsoleTest::SetUp();
        logInToHome(kMember);
        sessions = std::dynamic_pointer_cast<SessionViewController>(
            NavigationRegistry::shared().make("SessionViewController"));
    }
    // Writes the row directly, with no message behind it and no notice to the screens, so a list
    // on the screen does not show it until shownList() has run. The time is in milliseconds, as
    // nowMs() gives it.
    void store(const std::string& id, std::int64_t dateTime, std::int64_t unread, const std::string& text = "hi") {
        RVSession session;
        session.sessionId = id;
        session.text = text;
        session.dateTime = dateTime;
        session.unreadCount = unread;
        IMMsgDBAccess::sharedInstance().saveSession(session);
    }
    // The home's session list, reloaded from the store.
    std::shared_ptr<SessionViewController> shownList() {
        // The store is opened again before the notification goes out, so that the list reloads
        // from the rows written directly.
        DeviceDBHelper::sharedInstance().openDataBasePath(kMember);
        NSNotificationCenter::defaultCenter().postNotificationName(KNotice_MainViewDidAppear);
        driver.settle();
        auto home = top<MainViewController>();
        // Tab 0 of the home holds the session list. This is the instance in the window, so taps
        // through the driver and checks on the returned list concern the same rows.
        return std::dynamic_pointer_cast<SessionViewController>(
            home->slideSwitchViewViewOfTab(*home->slideSwitchView(), 0));
    }
    // Null if the row has no cell or its cell is of another type, so tests that read several
    // labels assert the cell first.
    std::shared_ptr<SessionViewCell> cellOf(const SessionViewController& list, int row) {
        return std::dynamic_pointer_cast<SessionViewCell>(list.tableView()->cellForRowAtIndexPath({0, row}));
    }
    static std::int64_t nowMs() { return static_cast<std::int64_t>(NSDate::date().timeIntervalSince1970() * 1000); }

    std::shared_ptr<SessionViewController> sessions;
};

TEST_F(ConsoleSessionsTest, AnEmptyStoreShowsOneRowThatDoesNothing) {
    auto list = shownList();
    // The placeholder counts as a row: the table has one row while the list has no sessions. Its
    // height of 170, against 65 for a session, tells the two apart.
    ASSERT_EQ(list->tableView()->numberOfRowsInSection(0), 1);
    EXPECT_TRUE(driver.isShowing("暂无聊天消息"));
    EXPECT_EQ(list->heightForRowAtIndexPath(*list->tableView(), {0, 0}), 170);
    EXPECT_EQ(list->tableView()->separatorStyle(), UITableViewCellSeparatorStyle::None);
    driver.selectRow(list->tableView(), {0, 0});
    driver.settle();
    EXPECT_TRUE(top<MainViewController>());
}

TEST_F(ConsoleSessionsTest, RowsShowNamesBadgesAndTheDoNotDisturbMark) {
    RVGroup quiet;
    quiet.groupId = "g8101";
    quiet.name = "安静的群";
    // Notices switched off are what make this group quiet. Its row then shows the mark instead of
    // a badge, although 5 messages are unread.
    quiet.isNotice = false;
    IMMsgDBAccess::sharedInstance().addGroupIDs({quiet});
    IMMsgDBAccess::sharedInstance().setUserSex(kOtherMember, 2);
    const std::int64_t now = nowMs();
    // Blanks and line breaks around the text are dropped in the row: "\n\n  早上好 " is shown as
    // "早上好".
    store(kOtherMember, now, 12, "\n\n  早上好 ");
    store("g8101", now - 1000, 5);
    store("920003", now - 2000, 0);
    auto list = shownList();
    ASSERT_EQ(list->sessionArray().size(), 3u);
    struct Row {
        const char* name;
        const char* content;
        bool badge;
        const char* badgeText;
        bool noPush;
    };
    // The rows come newest first: now, one second earlier, two seconds earlier. Only the first has
    // a badge, since the second is quiet and the third has nothing unread.
    const Row rows[] = {{"920002", "早上好", true, "12", false},
                        {"安静的群", "hi", false, "", true},
                        {"920003", "hi", false, "", false}};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(rows[i].name);
        auto cell = cellOf(*list, i);
        ASSERT_TRUE(cell);
        EXPECT_EQ(cell->nameLabel->text(), rows[i].name);
        EXPECT_EQ(cell->contentLabel->text(), rows[i].content);
        EXPECT_EQ(!cell->unReadLabel->isHidden(), rows[i].badge);
        // The badge's text is compared only where the badge is visible; the table's empty strings
        // for the other rows are not checked.
        if (rows[i].badge) EXPECT_EQ(cell->unReadLabel->text(), rows[i].badgeText);
        EXPECT_EQ(!cell->noPushImg->isHidden(), rows[i].noPush);
    }
    EXPECT_EQ(cellOf(*list, 0)->portraitImg->image()->name(), "female_default_head_img");
    EXPECT_EQ(list->heightForRowAtIndexPath(*list->tableView(), {0, 0}), 65);

    // A tap on a row (its content takes long presses) clears its badge and
    // shows its conversation.
    driver.tap("早上好");
    driver.settle();
    ASSERT_TRUE(top<ChatViewController>());
    EXPECT_TRUE(top<ChatViewController>()->navigationItem().hidesBackButton);
    // A conversation opened by id carries the staff group's title, and its
    // buttons open the colleagues and the meeting room.
    EXPECT_EQ(top<ChatViewController>()->titleName(), "药师管理组");
    EXPECT_TRUE(driver.isShowing("药师管理组"));
    EXPECT_TRUE(driver.isShowing("同事"));
    EXPECT_TRUE(driver.isShowing("会议室"));
    navigation->popViewControllerAnimated(false);
    driver.settle();
    // The cell is fetched again after the return, so the check sees the row as it is now. Opening
    // the conversation has cleared the 12 unread messages.
    EXPECT_TRUE(cellOf(*list, 0)->unReadLabel->isHidden());
}

// A conversation with a contact of the address book is named by its
// account in its row, not by the book, and its conversation carries the
// staff group's title.
TEST_F(ConsoleSessionsTest, AContactsConversationIsNamedByItsAccount) {
    // The temporary stream closes at the end of the statement, so the whole card is in the file
    // before the address book is cleared.
    std::ofstream(Paths::dataDirectory() / "contacts.vcf")
        << "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:黄三\r\nTEL:" << kOtherMember << "\r\nEND:VCARD\r\n";
    // The home was already up before the file was written, so contacts loaded until then are
    // dropped and the new card can be read.
    AddressBookManager::sharedInstance().clearAllData();
    store(kOtherMember, nowMs(), 1, "在吗");
    auto list = shownList();
    ASSERT_EQ(list->sessionArray().size(), 1u);
    EXPECT_EQ(cellOf(*list, 0)->nameLabel->text(), kOtherMember);
    driver.tap("在吗");
    ASSERT_TRUE(top<ChatViewController>());
    EXPECT_EQ(top<ChatViewController>()->titleName(), "药师管理组");
    EXPECT_FALSE(driver.isShowing("黄三"));
    // The address book is a singleton, so the contact is dropped here and does not reach a later
    // test.
    AddressBookManager::sharedInstance().clearAllData();
}

TEST(ConsoleSessionDates, TheTimeTextFollowsTheCalendarDay) {
    NSDateComponents now{2026, 3, 1, 10, 0, 0};
    // The clock is pinned to 10:00 on 1 March 2026, so the expected texts do not depend on the day
    // of the run.
    NSDate::setNowForTesting(NSCalendar::dateFromComponents(now));
    auto ms = [](NSDateComponents at) {
        return static_cast<std::int64_t>(NSCalendar::dateFromComponents(at)->timeIntervalSince1970() * 1000);
    };
    // The calendar day decides, not the hours passed: 23:59:59 on 28 February is only about ten
    // hours before the pinned time and still reads as yesterday. Earlier days of the same year
    // show month and day, and days of another year the full date.
    const std::pair<NSDateComponents, const char*> cases[] = {
        {{2026, 3, 1, 9, 5, 7}, "今天 09:05:07"},
        {{2026, 2, 28, 23, 59, 59}, "昨天 23:59:59"},  // across the month's start
        {{2026, 2, 1, 9, 5, 7}, "02-01 09:05:07"},
        {{2025, 3, 1, 9, 5, 7}, "2025-03-01 09:05:07"},
    };
    for (const auto& [at, text] : cases) EXPECT_EQ(SessionViewController::getDateDisplayString(ms(at)), text);
    // The year is decided before yesterday is: 31 December 2026 is the day before the pinned 1
    // January 2027, yet it gets the full date.
    NSDate::setNowForTesting(NSCalendar::dateFromComponents({2027, 1, 1, 8, 0, 0}));
    EXPECT_EQ(SessionViewController::getDateDisplayString(ms({2026, 12, 31, 8, 0, 0})), "2026-12-31 08:00:00")
        << "the day before in another year";
    // The pinned time is shared by the whole program, so it is released for the tests that follow.
    NSDate::setNowForTesting(std::nullopt);
}

TEST_F(ConsoleSessionsTest, ALongPressDeletesTheSessionItBeganOnEvenAfterAReload) {
    const std::int64_t now = nowMs();
    store(kOtherMember, now, 1);
    store("920003", now - 1000, 0);
    auto list = shownList();
    ASSERT_EQ(list->sessionArray().size(), 2u);
    // The press begins on the second row, because the other member's session is one second newer
    // and stands first.
    driver.longPress(driver.findTappable("920003"));
    ASSERT_TRUE(driver.isShowing("删除"));
    // The reload replaces the rows under the open sheet. The deletion therefore has to remember
    // the session it began on and cannot rely on what the list held at that time.
    list->prepareDisplay();  // a message arrives while the sheet is open
    driver.settle();
    driver.tap("删除");
    ASSERT_TRUE(settleUntil([&] { return list->sessionArray().size() == 1; }));
    EXPECT_EQ(list->sessionArray()[0]->sessionId, kOtherMember);
    // The session must be gone from the store as well; otherwise the next reload would bring it
    // back.
    EXPECT_FALSE(DeviceDBHelper::sharedInstance().sessionOf("920003"));
    EXPECT_FALSE(driver.isShowing("删除该会话"));
    // The last one deleted: the placeholder row, without separators.
    driver.longPress(driver.findTappable(kOtherMember));
    driver.tap("删除");
    ASSERT_TRUE(settleUntil([&] { return list->sessionArray().empty(); }));
    driver.settle();
    EXPECT_TRUE(driver.isShowing("暂无聊天消息"));
    EXPECT_EQ(list->tableView()->separatorStyle(), UITableViewCellSeparatorStyle::None);
}

TEST_F(ConsoleSessionsTest, TheDeskRowStartsAConsultationFirst) {
    store(DemoGlobalClass::customerServiceAccount(), nowMs(), 0);
    auto list = shownList();
    EXPECT_EQ(cellOf(*list, 0)->nameLabel->text(), "在线客服");
    driver.tap("在线客服");
    // The conversation does not open on the tap itself but after the consultation has started, so
    // the test waits instead of checking at once.
    ASSERT_TRUE(settleUntil([this] { return top<ChatViewController>() != nullptr; })) << driver.screenText();
}

TEST_F(ConsoleSessionsTest, TheHeaderTellsTheConnectionState) {
    auto list = shownList();
    // The order matters: the connected state comes last, so the missing header shows that an
    // existing one was removed and not that none was ever put up.
    const std::pair<std::int64_t, const char*> states[] = {
        {100, "连接中..."}, {171300, "无法连接到服务器"}, {200, nullptr}};
    for (const auto& [code, text] : states) {
        RVError error;
        error.errorCode = code;
        // Only the notification is posted; the real connection to the service is not touched, so
        // each state can be shown without causing it.
        NSNotificationCenter::defaultCenter().postNotificationName(KNOTIFICATION_onConnected, error);
        driver.settle();
        if (text) {
            EXPECT_TRUE(driver.isShowing(text)) << code;
        } else {
            EXPECT_FALSE(list->tableView()->tableHeaderView()) << "connected: no header";
        }
    }
}

// The address book of the data directory as contacts.vcf.
class ConsoleContactsTest : public ConsoleTest {
protected:
    // Replaces the whole book; the file is closed when the statement ends. Tests write it before
    // the login, so the contact list finds it when it is first built.
    void writeBook(const std::string& vcards) { std::ofstream(Paths::dataDirectory() / "contacts.vcf") << vcards; }
    // Tab 1 of the home is the contact list. The home has to be on top, so this is called after
    // logInToHome().
    std::shared_ptr<ContactListViewController> contacts() {
        auto home = top<MainViewController>();
        return std::dynamic_pointer_cast<ContactListViewController>(
            home->slideSwitchViewViewOfTab(*home->slideSwitchView(), 1));
    }
    // Screens the detail opens, recorded with their arguments.
    void recordCallScreens() {
        for (const char* key : {"VoipCallController", "VideoViewController"}) {
            // The maker notes the key and the arguments and returns an empty screen, so a test
            // sees what was asked for without a call starting. It writes into this fixture and
            // must not be used after the test.
            auto maker = [this, key = std::string(key)](const ScreenArguments& arguments) {
                opened.emplace_back(key, arguments);
                return std::make_shared<UIViewController>();
            };
            // A key already registered is replaced and an unknown one added, so this works whether
            // or not the call screens are registered.
            if (NavigationRegistry::shared().contains(key)) {
                NavigationRegistry::shared().replace(key, maker);
            } else {
                NavigationRegistry::shared().add(key, maker);
            }
        }
    }
    std::vector<std::pair<std::string, ScreenArguments>> opened;
};

TEST_F(ConsoleContactsTest, SectionsComeInOrderUnderTheRowForAnAccount) {
    writeBook(
        "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:王五\r\nTEL;TYPE=CELL:920002\r\nEND:VCARD\r\n"
        "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:8号店\r\nEND:VCARD\r\n"
        "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Anna\r\nTEL:920003\r\nEND:VCARD\r\n");
    logInToHome(kMember);
    driver.tap("联系人");
    driver.settle();
    auto list = contacts();
    // The cards are written in the order W, digit, A and come out sorted. The blank key is the row
    // for typing an account, "#" takes the name that begins with a digit, and 王 goes under W by
    // its reading.
    EXPECT_THAT(list->allAddressKeys(), ElementsAre(" ", "#", "A", "W"));
    EXPECT_TRUE(driver.isShowing("输入联系人账号"));
    EXPECT_TRUE(driver.isShowing("无号码"));
    EXPECT_EQ(list->heightForHeaderInSection(*list->tableView(), 0), 1);
    // Sections are addressed by their place in the keys above: 0 is the account row, 1 is "#", 2
    // is "A" and 3 is "W".
    auto row = std::dynamic_pointer_cast<ContactListViewCell>(list->tableView()->cellForRowAtIndexPath({2, 0}));
    ASSERT_TRUE(row);
    EXPECT_EQ(row->nameLabel->text(), "Anna");
    EXPECT_FALSE(row->portraitImg->image()) << "a contact without a photo shows none";

    driver.selectRow(list->tableView(), {1, 0});  // "8号店", no number
    EXPECT_THAT(alertTexts(), ElementsAre("提示", "该联系人无电话号码"));
    driver.chooseAlertButton("确定");

    driver.selectRow(list->tableView(), {3, 0});
    driver.settle();
    auto detail = top<ContactDetailViewController>();
    ASSERT_TRUE(detail);
    EXPECT_TRUE(driver.isShowing("王五"));
    EXPECT_TRUE(driver.isShowing("920002"));
    EXPECT_TRUE(driver.isShowing("与TA沟通(VoIP)"));
}

TEST_F(ConsoleContactsTest, ATypedAccountOpensItsDetailAndItsConversationFromTheHome) {
    logInToHome(kMember);
    driver.tap("联系人");
    driver.settle();
    auto list = contacts();
    EXPECT_THAT(list->allAddressKeys(), ElementsAre(" ")) << "no contacts.vcf: only the row for an account";
    // The blanks come first. The prompt opening again in the second round shows that they left the
    // home in place, and the three screens counted below show that only the second account opened
    // a detail.
    for (const char* typed : {"   ", " 920003 "}) {
        driver.selectRow(list->tableView(), {0, 0});
        ASSERT_THAT(alertTexts(), ElementsAre("", "输入你想要联系的用户账号"));
        auto alert = driver.findByType<UIAlertView>();
        driver.typeText(alert->textFieldAtIndex(0), typed);
        driver.chooseAlertButton("确定");
        driver.wait(0.01);
    }
    auto detail = top<ContactDetailViewController>();
    ASSERT_TRUE(detail) << "blanks only open nothing; the trimmed account opens its detail";
    EXPECT_EQ(navigation->viewControllers().size(), 3u) << "the login, the home and the detail";
    EXPECT_EQ(*detail->dict().at("account").string(), "920003");
    // The root is the login. Starting the conversation takes the home and the detail off the
    // stack, which goes from three screens to two.
    auto root = navigation->viewControllers().front();
    driver.tap("与TA沟通(IM)");
    driver.settle();
    ASSERT_EQ(navigation->viewControllers().size(), 2u);
    EXPECT_EQ(navigation->viewControllers().front(), root);
    EXPECT_TRUE(top<ChatViewController>()) << "the stack's root, then the conversation";
}

TEST_F(ConsoleContactsTest, TheCallKindsOpenTheCallScreens) {
    writeBook("BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Anna\r\nTEL:920003\r\nEND:VCARD\r\n");
    recordCallScreens();
    logInToHome(kMember);
    driver.tap("联系人");
    driver.settle();
    // With a single contact, section 1 is the one for "A", right after the account row.
    driver.selectRow(contacts()->tableView(), {1, 0});
    driver.settle();
    auto detail = top<ContactDetailViewController>();
    ASSERT_TRUE(detail);
    struct Kind {
        const char* title;
        const char* screen;
        ScreenArguments arguments;
    };
    // The three kinds of audio call share one screen and differ only in callType: 1, 0 and 2. The
    // video call has its own screen and takes callStatus in place of callType, without callerNo.
    const Kind kinds[] = {
        {"VoIP音频",
         "VoipCallController",
         {{"callerName", "Anna"}, {"callerNo", "920003"}, {"voipNo", "920003"}, {"callType", 1}}},
        {"VoIP视频", "VideoViewController", {{"callerName", "Anna"}, {"voipNo", "920003"}, {"callStatus", 0}}},
        {"落地电话",
         "VoipCallController",
         {{"callerName", "Anna"}, {"callerNo", "920003"}, {"voipNo", "920003"}, {"callType", 0}}},
        {"回拨电话",
         "VoipCallController",
         {{"callerName", "Anna"}, {"callerNo", "920003"}, {"voipNo", "920003"}, {"callType", 2}}},
    };
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(kind.title);
        // Cleared in each round, so a count of one means that this tap opened exactly one screen.
        opened.clear();
        driver.tap("与TA沟通(VoIP)");
        driver.settle();
        ASSERT_TRUE(driver.isShowing("呼叫类型"));
        driver.tap(kind.title);
        driver.settle();
        ASSERT_EQ(opened.size(), 1u);
        EXPECT_EQ(opened[0].first, kind.screen);
        EXPECT_EQ(opened[0].second, kind.arguments);
        ASSERT_TRUE(navigation->presentedViewController()) << "the call screen comes up over the detail";
        // The call screen is dismissed so that the detail and its button can be reached in the
        // next round. It also makes the last check mean something: nothing may be presented after
        // the cancel.
        navigation->dismissViewControllerAnimated(false);
        driver.settle();
    }
    driver.tap("与TA沟通(VoIP)");
    driver.tap("取消");
    driver.settle();
    EXPECT_FALSE(navigation->presentedViewController());
}

class ConsoleSettingsTest : public ConsoleTest {
protected:
    void openSettings() {
        logInToHome(kMember);
        // The menu entry is chosen by calling its handler with its title, so the home must be on
        // top and its menu need not be open.
        top<MainViewController>()->menuListBtnClicked("设置");
        driver.settle();
        ASSERT_TRUE(top<SettingViewController>());
    }
};

TEST_F(ConsoleSettingsTest, SwitchesStartFromTheDefaultsAndAreStoredAtOnce) {
    openSettings();
    // The switches are found by their order on the screen. They are looked up again after each
    // opening, because a reopened screen has switches of its own.
    auto switches = [this] {
        std::vector<std::shared_ptr<UISwitch>> found;
        for (int i = 0; i < 3; ++i) found.push_back(driver.findByType<UISwitch>(i));
        return found;
    };
    auto initial = switches();
    EXPECT_TRUE(initial[0]->isOn());
    EXPECT_TRUE(initial[1]->isOn());
    EXPECT_FALSE(initial[2]->isOn());
    driver.tap(initial[1]);
    driver.tap(initial[2]);
    // The stored value has to be an explicit false. A missing key would not do, since the switch
    // starts on when nothing is stored.
    EXPECT_EQ(NSUserDefaults::standardUserDefaults().objectForKey("message_shake"), PlistValue(false));
    EXPECT_FALSE(DemoGlobalClass::sharedInstance().isMessageShake());
    EXPECT_TRUE(DemoGlobalClass::sharedInstance().isPlayEar());
    navigation->popViewControllerAnimated(false);
    top<MainViewController>()->menuListBtnClicked("设置");
    driver.settle();
    // The second and third switches were tapped, so on, on, off has become on, off, on.
    auto again = switches();
    EXPECT_TRUE(again[0]->isOn());
    EXPECT_FALSE(again[1]->isOn()) << "reopened: the stored state";
    EXPECT_TRUE(again[2]->isOn());
}

// The settings start below the console's see-through bar, where the phone
// insets their scroll view.
TEST_F(ConsoleSettingsTest, TheHeaderStartsBelowTheBar) {
    openSettings();
    auto settings = top<SettingViewController>();
    // The view starts at 64, and the portrait 20 below that, at 84. A start under the bar would
    // move both up.
    EXPECT_EQ(settings->view()->frameInWindow().minY(), 64);
    EXPECT_EQ(settings->headImageView()->frameInWindow(), CGRectMake(20, 84, 70, 70));
    // The hit test at the portrait's corner must end at the settings' own view. A bar lying over
    // that point would answer in its place.
    EXPECT_EQ(driver.viewAt(settings->headImageView()->frameInWindow().origin), settings->view())
        << "nothing covers the portrait";
}

TEST_F(ConsoleSettingsTest, TheVersionRowIsLiveOnlyWhileANewerClientIsAnnounced) {
    for (bool newer : {false, true}) {
        SCOPED_TRACE(newer);
        // The flag is set before the screen is made, and each round makes a new screen, so each
        // one is built from the state under test.
        DemoGlobalClass::sharedInstance().setIsNeedUpdate(newer);
        auto settings = std::make_shared<SettingViewController>();
        navigation->pushViewController(settings, false);
        driver.settle();
        // The label finds the row: its superview is the control that is live or not.
        auto version = std::dynamic_pointer_cast<UIControl>(driver.find("当前版本(3.0.5r)")->superview());
        ASSERT_TRUE(version);
        EXPECT_EQ(version->isEnabled(), newer);
        EXPECT_EQ(driver.isShowing("new"), newer);
        navigation->popViewControllerAnimated(false);
    }
}

TEST_F(ConsoleSettingsTest, ThePortraitFollowsTheStoredSex) {
    openSettings();
    const std::pair<std::int64_t, const char*> cases[] = {
        {2, "female_default_head_img"}, {1, "male_default_head_img"}, {0, "male_default_head_img"}};
    // Only 2 gives the female portrait. An unset sex, 0, falls back to the male one, just as 1
    // does.
    for (const auto& [sex, image] : cases) {
        DemoGlobalClass::sharedInstance().setSex(sex);
        // The screen is already showing, so its appearance is repeated by hand to make it read the
        // changed sex.
        top<SettingViewController>()->viewWillAppear(false);
        EXPECT_EQ(top<SettingViewController>()->headImageView()->image()->name(), image) << sex;
    }
}

TEST_F(ConsoleSettingsTest, QuittingAsksFirst) {
    int quits = 0;
    // The handler that would end the process is replaced by a counter before the screen is used;
    // otherwise confirming would end the test program.
    SettingViewController::setQuitProcess([&quits] { ++quits; });
    openSettings();
    for (const char* answer : {"取消", "确定"}) {
        driver.tap("退出客户端");
        EXPECT_THAT(alertTexts(), ElementsAre("退出", "确认要退出客户端吗？"));
        driver.chooseAlertButton(answer);
    }
    // Two answers and one quit: the cancel must not count.
    EXPECT_EQ(quits, 1);
    // The handler is static and refers to a local of this test, so it is cleared before that local
    // goes away.
    SettingViewController::setQuitProcess({});
}

TEST_F(ConsoleSettingsTest, TheLogoutForgetsTheUserAndGoesBackToTheLogin) {
    openSettings();
    driver.tap("退出当前账号");
    EXPECT_THAT(alertTexts(), ElementsAre("注销", "确认要退出当前账号吗？"));
    driver.chooseAlertButton("确定");
    ASSERT_TRUE(settleUntil([this] { return top<LoginViewController>() != nullptr; })) << driver.screenText();
    EXPECT_EQ(navigation->viewControllers().size(), 1u);
    EXPECT_FALSE(DemoGlobalClass::sharedInstance().userName());
    EXPECT_FALSE(DeviceDBHelper::sharedInstance().account());
    EXPECT_FALSE(driver.isShowing("正在注销..."));
    // The logout clears the user name and closes the store but keeps the last account, which the
    // login fills in.
    EXPECT_TRUE(driver.isShowing(kMember)) << "the last account is offered again";
}

// The IM library cannot start again (the test's facade holds its one core):
// the logout still goes back to the login, and a login says that messaging
// is unavailable and stays.
TEST_F(ConsoleSettingsTest, WithoutTheIMLibraryTheLogoutGoesOnAndTheLoginSaysSo) {
    openSettings();
    // The device is taken away after the login, so the settings are open and only the logout and
    // the next login have to do without it.
    RVDevice::setSharedInstance(nullptr);
    // Asking for the shared device could start a new one. This makes sure that it stays absent, or
    // the rest would test an ordinary logout.
    ASSERT_FALSE(RVDevice::sharedInstance());
    driver.tap("退出当前账号");
    driver.chooseAlertButton("确定");
    ASSERT_TRUE(settleUntil([this] { return top<LoginViewController>() != nullptr; })) << driver.screenText();
    EXPECT_FALSE(DemoGlobalClass::sharedInstance().userName());
    logIn(kMember);
    EXPECT_TRUE(driver.isShowing(messagingUnavailableText()));
    EXPECT_TRUE(top<LoginViewController>());
    EXPECT_FALSE(DemoGlobalClass::sharedInstance().userName());
}

TEST_F(ConsoleTest, AProfileToEnterIsAskedForAndSavedBeforeTheScreenLeaves) {
    // logInToHome() would not do here: the profile screen covers the home, so its wait for the
    // home on top would run out.
    logIn(kMemberWithoutProfile);
    // It never saved a profile: the service reports version 0.
    ASSERT_TRUE(settleUntil([this] { return top<PersonInfoViewController>() != nullptr; })) << driver.screenText();
    auto profile = top<PersonInfoViewController>();
    EXPECT_TRUE(profile->navigationItem().hidesBackButton);
    EXPECT_FALSE(profile->navigationItem().leftBarButtonItem());
    EXPECT_TRUE(DemoGlobalClass::sharedInstance().isNeedSetData());

    // The checks run in order, nickname before sex, so one tap gives one alert. With both missing,
    // only the nickname is asked for.
    driver.tap("保存");
    EXPECT_THAT(alertTexts(), ElementsAre("警告", "请输入昵称"));
    driver.chooseAlertButton("确定");
    driver.typeText(profile->nickNameField(), " ");
    driver.tap("保存");
    EXPECT_THAT(alertTexts(), ElementsAre("警告", "请选择性别")) << "blanks are a nickname; no sex chosen";
    driver.chooseAlertButton("确定");
    EXPECT_TRUE(top<PersonInfoViewController>());

    // The birthday is stored as if known earlier while the field on the screen stays empty, so the
    // saved value can only come from here.
    DemoGlobalClass::sharedInstance().setBirth("1990-05-06");
    driver.clearText(profile->nickNameField());
    driver.typeText(profile->nickNameField(), "小陈");
    driver.tap("女");
    EXPECT_TRUE(profile->sexFemale()->isHighlighted());
    EXPECT_FALSE(profile->sexMale()->isHighlighted());
    driver.tap("保存");
    ASSERT_TRUE(settleUntil([this] { return top<MainViewController>() != nullptr; })) << driver.screenText();
    DemoGlobalClass& global = DemoGlobalClass::sharedInstance();
    EXPECT_EQ(global.nickName(), "小陈");
    EXPECT_EQ(global.sex(), 2);
    EXPECT_EQ(global.birth(), "1990-05-06") << "an empty birthday field sends the stored one";
    // The first save takes the profile from version 0 to 1. With a version above 0 the entry is no
    // longer forced.
    EXPECT_EQ(global.dataVersion(), 1u);
    EXPECT_FALSE(global.isNeedSetData());
    EXPECT_FALSE(driver.isShowing("请稍等...")) << "the box went with the screen";
}

// The account is logged out under the screen: the core refuses the save.
TEST_F(ConsoleTest, ARefusedSaveShowsItsCodeForTwoSecondsAndTheScreenStays) {
    logIn(kMemberWithoutProfile);
    ASSERT_TRUE(settleUntil([this] { return top<PersonInfoViewController>() != nullptr; })) << driver.screenText();
    auto profile = top<PersonInfoViewController>();
    std::optional<RVError> loggedOut;
    // The logout goes to the facade directly, not through the console, so the profile screen stays
    // up and knows nothing of it.
    device->logout([&loggedOut](const RVError& error) { loggedOut = error; });
    // The answer has to be in before the save is tried. Otherwise the save could still be
    // accepted, and the callback writes to a local of this test.
    ASSERT_TRUE(settleUntil([&loggedOut] { return loggedOut.has_value(); }));
    driver.typeText(profile->nickNameField(), "小陈");
    driver.tap("女");
    driver.tap("保存");
    ASSERT_TRUE(settleUntil([this] { return driver.isShowing("errorCode:"); })) << driver.screenText();
    EXPECT_FALSE(driver.isShowing("请稍等...")) << "the box holds the code alone";
    EXPECT_EQ(top<PersonInfoViewController>(), profile);
    EXPECT_EQ(profile->nickNameField()->text(), "小陈");
    // A refused save must leave the state as it was: the profile is still to be entered and the
    // version is still 0.
    EXPECT_TRUE(DemoGlobalClass::sharedInstance().isNeedSetData());
    EXPECT_EQ(DemoGlobalClass::sharedInstance().dataVersion(), 0u);
    EXPECT_TRUE(settleUntil([this] { return !driver.isShowing("errorCode:"); }, 5)) << "gone after 2 seconds";
    EXPECT_EQ(top<PersonInfoViewController>(), profile);
}

TEST_F(ConsoleTest, TheBirthdayPickerShowsTodayAtOnce) {
    auto profile = std::make_shared<PersonInfoViewController>(true);
    // The stored birthday differs from today, so today's date in the field shows that the picker
    // does not start from the stored one.
    DemoGlobalClass::sharedInstance().setBirth("1990-05-06");
    navigation->pushViewController(profile, false);
    driver.settle();
    EXPECT_TRUE(profile->navigationItem().leftBarButtonItem()) << "opened by the settings: a way back";
    driver.tap(profile->birthField());
    driver.settle();
    ASSERT_TRUE(profile->datepicker());
    EXPECT_EQ(profile->birthField()->text(), PersonInfoViewController::getDateStr(std::chrono::system_clock::now()));
    // 365 days and 12 hours after the start of 1970, which was no leap year, is noon UTC on 1
    // January 1971. Noon keeps the same calendar day in time zones less than twelve hours away
    // from UTC.
    driver.pickDate(profile->datepicker(),
                    std::chrono::system_clock::from_time_t(0) + std::chrono::hours(24 * 365 + 12));
    EXPECT_EQ(profile->birthField()->text(), "1971-01-01");
    // Hiding the keyboard also removes the picker, but the picked date stays in the field.
    profile->keyboardHide();
    EXPECT_FALSE(profile->datepicker());
    EXPECT_EQ(profile->birthField()->text(), "1971-01-01");
}

}  // namespace

// The group details on the sandbox's IM service: the owner's and a member's
// view, removing, forbidding and restoring members (also while a members
// reply comes in under the alert), renaming and the notice, the switches,
// clearing, dissolving and leaving at once; and the chat's group-chat flag.

#include "clientlib/RVMessage.h"
#include "messaging/DemoGlobalClass.h"
#include "messaging/DeviceDBHelper.h"
#include "messaging/IMMsgDBAccess.h"
#include "messaging/MessagingNotifications.h"
#include "messaging/chat/ChatViewController.h"
#include "messaging/groups/DetailsListViewCell.h"
#include "messaging/groups/DetailsViewController.h"
#include "messaging/groups/GroupSupport.h"
#include "platform/foundation/MainLoop.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/ui/UIAlertView.h"
#include "platform/ui/UISwitch.h"
#include "platform/ui/UIScreen.h"
#include "tests/messaging/GroupFixture.h"
#include "tests/support/app/ScrollToRow.h"
#include "tests/ui/UiTestSupport.h"

namespace {

using namespace platform;

// Drives the group details screen by taps and alert buttons, then checks the outcome in the shown
// table, the sandbox's database and the local message store. A test signs in first and then calls
// openDetails, which fills the details member that memberRow, rowOf and cellAt read, so these
// helpers must not run before it. Requests are answered later, so a test waits with waitUntil for
// a stored or shown change before it goes on. Members are found by id and cells fetched anew after
// a change, because rows move when the list is loaded again.
class GroupDetailsTest : public GroupScreenTest {
protected:
    // Keeps the screen in the details member as well as returning it. The table reaches its four
    // sections some time after opening, so the wait comes before any row is touched. The check is
    // an EXPECT because gtest's ASSERT macros cannot be used in a function that returns a value.
    std::shared_ptr<DetailsViewController> openDetails(const std::string& groupId) {
        details =
            NavigationRegistry::shared().makeAs<DetailsViewController>("DetailsViewController", {{"groupId", groupId}});
        open(details);
        EXPECT_TRUE(waitUntil([&] { return details->tableView()->numberOfSections() == 4; }));
        driver.settle();
        return details;
    }
    // Scrolls the row to the top first, since a table view hands out cells for the rows on screen.
    // The result is null if the row's cell is of another type.
    std::shared_ptr<DetailsListViewCell> memberRow(int row) {
        details->tableView()->scrollToRowAtIndexPath({0, row}, UITableViewScrollPosition::Top, false);
        return std::dynamic_pointer_cast<DetailsListViewCell>(details->tableView()->cellForRowAtIndexPath({0, row}));
    }
    // Searches the screen's own member array, not the table's cells. The answer is -1 when the id
    // is not listed, which the removal tests use as the sign that a member has left; a row meant
    // for memberRow needs the member to be listed.
    int rowOf(const std::string& memberId) {
        const auto& members = details->tableViewArray();
        for (std::size_t i = 0; i < members.size(); ++i)
            if (members[i].memberId == memberId) return static_cast<int>(i);
        return -1;
    }
    std::shared_ptr<UITableViewCell> cellAt(NSIndexPath path) {
        details->tableView()->scrollToRowAtIndexPath(path, UITableViewScrollPosition::Top, false);
        return details->tableView()->cellForRowAtIndexPath(path);
    }
    // Reads the state from the sandbox's database, not from the screen. The group is fixed to
    // g7101, and the account must have a row there because the first result is taken unchecked.
    // The forbid test below sees 2 after forbidding and 1 after restoring.
    std::int64_t speakState(const std::string& account) {
        return database
            ->query("SELECT speak_state FROM im_group_members WHERE group_id = 'g7101' AND account = ?1", {account})[0]
            .integer("speak_state");
    }

    std::shared_ptr<DetailsViewController> details;
};

TEST_F(GroupDetailsTest, TheOwnerSeesMembersWithTheirControlsTheSettingsAndDissolving) {
    signIn(kOwner);
    openDetails("g7101");
    auto& table = *details->tableView();
    EXPECT_TRUE(details->isOwner());
    EXPECT_EQ(table.headerTitleForSection(0), "群成员(6)");
    EXPECT_EQ(table.numberOfRowsInSection(0), 7) << "six members and the invite row";
    auto own = memberRow(0);
    // The owner's own row shows the account with the owner tag and hides both buttons, so the
    // owner is not offered to remove or forbid itself.
    EXPECT_EQ(own->nameLabel->text(), "810006[群主]");
    EXPECT_TRUE(own->removeBtn->isHidden());
    EXPECT_TRUE(own->forbidBtn->isHidden());
    auto other = memberRow(1);
    EXPECT_EQ(other->numberLabel->text(), "810002");
    EXPECT_FALSE(other->removeBtn->isHidden());
    EXPECT_EQ(other->forbidBtn->currentTitle(), "禁言");
    EXPECT_NE(other->nameLabel->text().find("[成员]"), std::string::npos);
    // Rows are as wide as the table; the buttons keep to the right edge.
    const CGFloat width = table.frame().width();
    EXPECT_EQ(other->contentView()->frame().width(), width);
    EXPECT_EQ(other->forbidBtn->frame().maxX(), width - 5);
    EXPECT_EQ(other->removeBtn->frame().maxX(), width - 5);
    // The name ends 60 points before the buttons' right edge: width - 65 against width - 5.
    EXPECT_EQ(other->nameLabel->frame().maxX(), width - 65);
    // The six members take rows 0 to 5, so row 6 is the invite row. Fetching it also scrolls it
    // into view for the text check that follows.
    EXPECT_TRUE(cellAt({0, 6})->contentView()->subviews().size() > 0);
    EXPECT_TRUE(driver.isShowing("邀请成员加入"));
    struct Row {
        NSIndexPath path;
        CGFloat height;
    };
    const Row rows[] = {{{0, 0}, 65}, {{1, 0}, 50}, {{2, 0}, 55}, {{2, 1}, 55}, {{3, 1}, 50}};
    for (const Row& row : rows)
        EXPECT_EQ(table.rectForRowAtIndexPath(row.path).height(), row.height)
            << row.path.section << "," << row.path.row;
    EXPECT_EQ(cellAt({2, 1})->detailTextLabel()->text(), "本店同事交流，请勿外传");
    EXPECT_TRUE(driver.isShowing("解散该群组"));
    // These are the three rows made of a single button: inviting, clearing the chat and dissolving
    // the group.
    for (const NSIndexPath path : {NSIndexPath{0, 6}, NSIndexPath{3, 0}, NSIndexPath{3, 1}}) {
        auto cell = cellAt(path);
        EXPECT_EQ(cell->contentView()->subviews().front()->frame().width(), width) << "a button across the row";
    }
    EXPECT_TRUE(driver.isShowing("消息免打扰"));
    EXPECT_TRUE(driver.isShowing("消息推送"));
}

// Under the console's see-through bar the details start below it: the
// first member's row takes a finger.
TEST_F(GroupDetailsTest, TheDetailsStartBelowTheBar) {
    signIn(kOwner);
    openDetails("g7101");
    const CGRect screen = UIScreen::mainScreen().bounds();
    // The table loses the bar's 64 points from its height as well as starting lower, so its bottom
    // still meets the screen's. On a screen 667 high it would be 603 high.
    EXPECT_EQ(details->tableView()->frameInWindow(), CGRectMake(0, 64, screen.width(), screen.height() - 64));
    EXPECT_TRUE(uitest::reachesCentre(driver, cellAt({0, 0})));
}

TEST_F(GroupDetailsTest, AGroupWithoutNoticeShowsThePlaceholderAndRowHeightsFollowTheText) {
    signIn(kOwner);
    openDetails("g7103");
    EXPECT_EQ(cellAt({2, 1})->detailTextLabel()->text(), "暂无公告");
    EXPECT_EQ(details->tableView()->rectForRowAtIndexPath({2, 1}).height(), 55);
    struct Height {
        std::string text;
        CGFloat height;
    };
    // Font 13 in a box 233 wide: 35 narrow characters a line, 15.6 high.
    const Height heights[] = {{"", 55},
                              {"暂无公告", 55},
                              {std::string(35 * 2, 'x'), 55},
                              {std::string(35 * 3, 'x'), 56.8},
                              {std::string(35 * 5, 'x'), 88}};
    // The height is the text's plus 10, but not below 55. Three lines give 46.8 + 10 = 56.8 and
    // five give 78 + 10 = 88, while two give 31.2 + 10 = 41.2 and stay at 55.
    for (const Height& height : heights)
        EXPECT_NEAR(DetailsViewController::groupRowHeight(height.text), height.height, 0.01) << height.text.size();
    std::string long_;
    // A full-width character at font 13 is 13 points wide, so 17 of them (221) fit in 233 and 18
    // (234) do not; 68 make four lines. The text is built by appending because the character is
    // several bytes long in UTF-8.
    for (int i = 0; i < 17 * 4; ++i) long_ += "字";
    const CGFloat measured = DetailsViewController::groupRowHeight(long_);
    EXPECT_GT(measured, 55);
    EXPECT_LE(measured, 210);
}

TEST_F(GroupDetailsTest, AMemberSeesNoControlsAndLeavesWithOneTap) {
    signIn(kColleague);
    openDetails("g7101");
    EXPECT_FALSE(details->isOwner());
    EXPECT_EQ(details->tableView()->numberOfRowsInSection(0), 6) << "no invite row";
    for (int row = 0; row < 6; ++row) {
        auto cell = memberRow(row);
        EXPECT_TRUE(cell->removeBtn->isHidden()) << row;
        EXPECT_TRUE(cell->forbidBtn->isHidden()) << row;
    }
    // For the owner this row opens the name editor; for a plain member the tap must bring up no
    // alert message.
    driver.selectRow(details->tableView(), {2, 0});
    EXPECT_EQ(alertMessage(), "");
    EXPECT_FALSE(driver.isShowing("邀请成员加入"));
    // Called for its scrolling: the leave button is in the last row and must be on screen before
    // it can be tapped.
    cellAt({3, 1});
    driver.tap("退出群聊");
    ASSERT_TRUE(waitUntil([&] { return !isMember("g7101", kColleague); }));
    ASSERT_TRUE(waitUntil([&] { return top() == first; })) << "back to the first screen";
}

// The owner is found by the end of its member id; the own row only by the
// whole id.
TEST_F(GroupDetailsTest, AnAccountThatEndsTheOwnersIdIsTakenForTheOwner) {
    signIn(kColleague);
    // Changes just the user name held by DemoGlobalClass, after signing in as the colleague and
    // before the screen is opened with it.
    DemoGlobalClass::sharedInstance().setUserName(std::string("10006"));
    openDetails("g7101");
    EXPECT_TRUE(details->isOwner()) << "810006 ends with 10006";
    EXPECT_TRUE(driver.isShowing("邀请成员加入"));
    cellAt({3, 1});
    EXPECT_TRUE(driver.isShowing("解散该群组"));
    auto ownerRow = memberRow(rowOf("810006"));
    EXPECT_FALSE(ownerRow->removeBtn->isHidden()) << "810006 is not the own row of 10006";
    // The own row shows the account number in place of a name, as in "810006[群主]". Searching for
    // "10006[" rules out both that form and the shorter account, since the first contains the
    // second.
    EXPECT_EQ(ownerRow->nameLabel->text().find("10006["), std::string::npos);
    struct Case {
        const char* memberId;
        const char* account;
        bool ends;
    };
    // The order of the arguments matters: 810006 ends with 10006, but not the other way round. An
    // empty account matches nothing, not even an empty id, although a plain suffix comparison
    // would accept it.
    const Case cases[] = {
        {"810006", "810006", true},      {"13800138000", "8000", true},
        {"810006", "10006", true},       {"abcdef$810006", "810006", true},
        {"10006", "810006", false},      {"", "", false},
        {"810006", "", false},           {"", "810006", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(groups::endsWithAccount(c.memberId, c.account), c.ends) << c.memberId << " " << c.account;
}

TEST_F(GroupDetailsTest, RemovingForbiddingAndRestoringActOnTheMemberAsked) {
    signIn(kOwner);
    openDetails("g7101");
    driver.tap(memberRow(rowOf("810002"))->removeBtn);
    EXPECT_EQ(alertMessage(), "是否要踢出赵未提交");
    driver.chooseAlertButton("确定");
    // Waits for the shown list to lose the member. Five members and the invite row then make the
    // six rows checked below.
    ASSERT_TRUE(waitUntil([&] { return rowOf("810002") < 0; }));
    EXPECT_FALSE(isMember("g7101", "810002"));
    EXPECT_EQ(details->tableView()->numberOfRowsInSection(0), 6);

    driver.tap(memberRow(rowOf("810003"))->forbidBtn);
    EXPECT_EQ(alertMessage(), "是否禁止钱待审核的发言");
    driver.chooseAlertButton("确定");
    ASSERT_TRUE(waitUntil([&] { return speakState("810003") == 2; }));
    // The stored state and the button's title are waited for separately. The next tap relies on
    // the new title having arrived, as the same button then asks about restoring instead of
    // forbidding.
    ASSERT_TRUE(waitUntil([&] { return memberRow(rowOf("810003"))->forbidBtn->currentTitle() == "恢复"; }));
    driver.tap(memberRow(rowOf("810003"))->forbidBtn);
    EXPECT_EQ(alertMessage(), "是否恢复钱待审核的发言");
    // Cancelling must leave the member forbidden, so the state is still 2 until the question is
    // asked again and confirmed.
    driver.chooseAlertButton("取消");
    EXPECT_EQ(speakState("810003"), 2);
    driver.tap(memberRow(rowOf("810003"))->forbidBtn);
    driver.chooseAlertButton("确定");
    ASSERT_TRUE(waitUntil([&] { return speakState("810003") == 1; }));
    ASSERT_TRUE(waitUntil([&] { return memberRow(rowOf("810003"))->forbidBtn->currentTitle() == "禁言"; }));
}

// The alert has to remember the member it was raised for, not the row. If the row were looked up
// on confirming, 810001, which has moved into it, would be removed in place of 810002.
TEST_F(GroupDetailsTest, AMembersReplyUnderTheRemoveAlertDoesNotChangeTheMemberRemoved) {
    signIn(kOwner);
    openDetails("g7101");
    // Taken before the list changes, so that the wait below can prove that the newcomer landed on
    // this very row.
    const int row = rowOf("810002");
    driver.tap(memberRow(row)->removeBtn);
    EXPECT_EQ(alertMessage(), "是否要踢出赵未提交");
    // Another member joins; the new list puts it on the row the alert was raised from.
    database->execute("INSERT INTO im_group_members (group_id, account, role) VALUES ('g7101', '810001', 3)");
    details->queryGroupMembers();
    ASSERT_TRUE(waitUntil([&] { return rowOf("810001") == row; }));
    driver.settle();
    EXPECT_EQ(memberRow(row)->memberId, "810001");
    driver.chooseAlertButton("确定");
    ASSERT_TRUE(waitUntil([&] { return !isMember("g7101", "810002"); }));
    EXPECT_TRUE(isMember("g7101", "810001"));
    ASSERT_TRUE(waitUntil([&] { return rowOf("810002") < 0; }));
    EXPECT_GE(rowOf("810001"), 0);
}

// The editors write into the group shown before the request: a refused
// empty name stays in it, so that a notice change then is refused too, and
// the name editor opens empty.
TEST_F(GroupDetailsTest, RenameAndNoticeGoIntoTheShownGroupBeforeTheServiceAnswers) {
    signIn(kOwner);
    RVGroup known;
    known.groupId = "g7101";
    known.name = "滨江店同事群";
    // Gives the local group table the old name, so the last check can show that renaming on this
    // screen leaves that table as it was.
    IMMsgDBAccess::sharedInstance().addGroupIDs({known});
    openDetails("g7101");
    struct Edit {
        int row;
        std::string typed;
        std::string shown;  // after the answer
        std::string toast;
    };
    std::string longNotice;
    // The notice typed is 210 characters long and is cut to 200, so the expected text is built
    // separately.
    for (int i = 0; i < 210; ++i) longNotice += "告";
    std::string cut;
    for (int i = 0; i < 200; ++i) cut += "告";
    const std::string refused = "errorCode:170002\rerrorDescription:群组ID或名字为空";
    // The order matters, since each edit starts from what the one before left. The third empties
    // the name in the shown group and is refused; the fourth has a valid notice but is refused
    // with the same error, because that empty name is still there. After both refusals the rows
    // show the last accepted texts.
    const Edit edits[] = {
        {0, "滨江店药师群", "滨江店药师群", ""},
        {1, longNotice, cut, ""},
        {0, "", "滨江店药师群", refused},
        {1, "新公告", cut, refused},
    };
    for (const Edit& edit : edits) {
        testsupport::scrollToRow(driver, details->tableView(), {2, edit.row});
        driver.selectRow(details->tableView(), {2, edit.row});
        auto alert = driver.findByType<UIAlertView>();
        auto field = alert->textFieldAtIndex(0);
        // The editor opens with the group's current text, so it is emptied first. For the third
        // edit nothing is typed afterwards, and this is what makes the name empty.
        driver.clearText(field);
        if (!edit.typed.empty()) driver.typeText(field, edit.typed);
        driver.chooseAlertButton("确定");
        if (!edit.toast.empty()) {
            MainLoop::shared().advance(0.6);  // the facade's own refusal comes half a second later
            ASSERT_TRUE(waitShowing(edit.toast)) << edit.typed;
            MainLoop::shared().advance(2.1);  // the toast goes
        } else {
            ASSERT_TRUE(waitUntil([&] {
                return cellAt({2, edit.row})->detailTextLabel()->text() == edit.shown;
            })) << edit.typed;
        }
        EXPECT_EQ(cellAt({2, edit.row})->detailTextLabel()->text(), edit.shown) << edit.typed;
    }
    testsupport::scrollToRow(driver, details->tableView(), {2, 0});
    driver.selectRow(details->tableView(), {2, 0});
    // The row shows the accepted name while the editor takes its text from the shown group, where
    // the empty name remains.
    EXPECT_EQ(driver.findByType<UIAlertView>()->textFieldAtIndex(0)->text(), "") << "the refused name";
    driver.chooseAlertButton("取消");
    auto stored = database->query("SELECT name, declared FROM im_groups WHERE group_id = 'g7101'");
    EXPECT_EQ(stored[0].text("name"), "滨江店药师群");
    EXPECT_EQ(stored[0].text("declared"), cut);
    EXPECT_EQ(IMMsgDBAccess::sharedInstance().getGroupNameOfId("g7101"), "滨江店同事群")
        << "the local group table learns the name from the group lists";
}

TEST_F(GroupDetailsTest, TheSwitchesStoreTheirSettingOrTurnBackWhenRefused) {
    signIn(kColleague);
    RVGroup stored;
    stored.groupId = "g7101";
    stored.name = "滨江店同事群";
    IMMsgDBAccess::sharedInstance().addGroupIDs({stored});
    openDetails("g7101");
    // Finds the switch as the last subview of the cell's content. It fetches the cell on each
    // call, so a cell replaced by a reload is not asked for its old state.
    auto switchOf = [&](int row) {
        return std::dynamic_pointer_cast<UISwitch>(cellAt({1, row})->contentView()->subviews().back());
    };
    EXPECT_FALSE(switchOf(0)->isOn());
    EXPECT_TRUE(switchOf(1)->isOn());
    driver.tap(switchOf(0));
    ASSERT_TRUE(waitUntil([&] { return !IMMsgDBAccess::sharedInstance().isNoticeOfGroupId("g7101"); }))
        << "no notifications for the group";
    // Turning on row 0, do not disturb, stores is_notice as 2; the push setting of row 1 must keep
    // its 1, so one switch does not overwrite the other's value.
    auto row = database->query(
        "SELECT is_notice, is_apple_push FROM im_group_members WHERE group_id = 'g7101' AND account = '810002'");
    EXPECT_EQ(row[0].integer("is_notice"), 2);
    EXPECT_EQ(row[0].integer("is_apple_push"), 1);
    // No longer a member: the service refuses, and the switch turns back.
    database->execute("DELETE FROM im_group_members WHERE group_id = 'g7101' AND account = '810002'");
    // Both switches are on at this point, row 0 through the tap above. The state before each tap
    // is kept, as that is what the refusal must bring back.
    for (int index : {0, 1}) {
        const bool before = switchOf(index)->isOn();
        driver.tap(switchOf(index));
        ASSERT_TRUE(waitUntil([&] { return switchOf(index)->isOn() == before; })) << index;
    }
}

TEST_F(GroupDetailsTest, ClearingAndDissolvingActAtOnce) {
    signIn(kOwner);
    auto message = std::make_shared<RVMessage>();
    message->sessionId = "g7101";
    message->messageId = "m1";
    message->from = "810002";
    message->timestamp = "1772443800000";
    message->messageState = RVMessage::kReceived;
    message->messageBody = std::make_shared<RVTextMessageBody>("大家好");
    DeviceDBHelper::sharedInstance().addMessage(message);
    // Counts the KNotice_MainViewDidAppear posts. Exactly one is expected by the time the messages
    // are cleared.
    int reloads = 0;
    const auto token = NSNotificationCenter::defaultCenter().addObserverForName(
        KNotice_MainViewDidAppear, [&](const NSNotification&) { ++reloads; });
    openDetails("g7101");
    auto stored = [] {
        return DeviceDBHelper::sharedInstance().getLatestHundredMessageOfSessionId("g7101", 10).size();
    };
    // Without a stored message to begin with, the zero awaited after clearing would prove nothing.
    ASSERT_EQ(stored(), 1u);
    cellAt({3, 0});
    driver.tap("清空聊天记录");
    EXPECT_EQ(alertMessage(), "") << "no question first";
    EXPECT_TRUE(driver.isShowing("正在清除聊天内容"));
    ASSERT_TRUE(waitUntil([&] { return stored() == 0 && reloads == 1; }));
    EXPECT_TRUE(driver.isShowing("正在清除聊天内容"));
    // The hint outlasts the deletion and goes by the clock, so the main loop's time is moved on by
    // a second.
    MainLoop::shared().advance(1.0);
    driver.settle();
    EXPECT_FALSE(driver.isShowing("正在清除聊天内容")) << "gone a second later";
    // The observer holds a reference to the local counter, so it must be removed before the test
    // returns.
    NSNotificationCenter::defaultCenter().removeObserver(token);

    cellAt({3, 1});
    driver.tap("解散该群组");
    EXPECT_EQ(alertMessage(), "");
    EXPECT_TRUE(driver.isShowing("正在解散群"));
    // Looks for a g7101 row with dismissed = 0, so the wait ends once the group is no longer
    // marked as active, even if its row stays in the table.
    ASSERT_TRUE(waitUntil(
        [&] { return database->query("SELECT 1 FROM im_groups WHERE group_id = 'g7101' AND dismissed = 0").empty(); }));
    ASSERT_TRUE(waitUntil([&] { return top() == first; }));
}

TEST_F(GroupDetailsTest, AGroupChatOpensItsDetailsButTheStaffGroupChatKeepsItsButtons) {
    signIn(kOwner);
    auto chat = ChatViewController::initWithSessionId("g7101");
    open(chat);
    ASSERT_TRUE(driver.isShowing("群详情"));
    driver.tap("群详情");
    driver.settle();
    auto shown = std::dynamic_pointer_cast<DetailsViewController>(top());
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->groupId(), "g7101");
    // A group id alone does not bring the details button: g8001 is a group chat too, but shows the
    // staff button instead.
    auto staff = ChatViewController::initWithSessionId("g8001");
    open(staff);
    EXPECT_FALSE(driver.isShowing("群详情"));
    EXPECT_TRUE(driver.isShowing("同事"));
}

}  // namespace

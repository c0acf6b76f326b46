// My groups, the search and joining, creation, the invitation from the
// address book, and the group notices with their answers, on the sandbox's
// IM service with peers asking to join.

#include "messaging/AddressBookManager.h"
#include "messaging/DeviceDBHelper.h"
#include "messaging/IMMsgDBAccess.h"
#include "messaging/MessagingNotifications.h"
#include "messaging/chat/ChatViewController.h"
#include "messaging/groups/ApplyJoinGroupViewController1.h"
#include "messaging/groups/CreateGroupViewController.h"
#include "messaging/groups/GroupListViewCell.h"
#include "messaging/groups/GroupListViewController.h"
#include "messaging/groups/GroupNoticeTableViewCell.h"
#include "messaging/groups/GroupNoticeTexts.h"
#include "messaging/groups/GroupNoticeViewController.h"
#include "messaging/groups/InviteJoinViewController.h"
#include "messaging/groups/SearchGroupViewController.h"
#include "messaging/groups/SearchModeViewController.h"
#include "platform/foundation/MainLoop.h"
#include "platform/foundation/NSDate.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/Paths.h"
#include "platform/ui/UIAlertController.h"
#include "platform/ui/UIAlertView.h"
#include "platform/ui/UIScreen.h"
#include "tests/messaging/GroupFixture.h"
#include "tests/support/app/ScrollToRow.h"
#include "tests/ui/UiTestSupport.h"

#include <fstream>
#include <limits>

namespace {

using namespace platform;

// Adds a contacts file, typed access to the top screen and a search entered through the screen.
// The helpers that look at the stack rely on open having built it.
class GroupListsTest : public GroupScreenTest {
protected:
    // Replaces the contacts file with one vCard per pair. An empty number leaves out the TEL line,
    // which gives a contact that cannot be invited; an empty list leaves a file without contacts.
    void writeContacts(const std::vector<std::pair<std::string, std::string>>& contacts) {
        std::ofstream file(Paths::dataDirectory() / "contacts.vcf");
        for (const auto& [name, number] : contacts) {
            file << "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:" << name << "\r\nN:" << name << ";;;;\r\n";
            if (!number.empty()) file << "TEL;TYPE=CELL:" << number << "\r\n";
            file << "END:VCARD\r\n";
        }
        // Clears what the address book took from an earlier file, so the new contacts count from
        // here on.
        AddressBookManager::sharedInstance().clearAllData();
    }
    template <class T>
    std::shared_ptr<T> topAs() const {
        // Null when the top screen is of another class, so a test can wait for the screen to
        // change by waiting for a non-null result.
        return std::dynamic_pointer_cast<T>(top());
    }
    // The stack is the first screen and the group's chat.
    bool onGroupChat() {
        // Exactly two screens are required: the chat has to replace the search, detail or
        // invitation screen it was opened from, not lie on top of it. The size test also guards
        // the access to stack[1].
        return waitUntil([&] {
            auto stack = navigation->viewControllers();
            auto chat = stack.size() == 2 ? std::dynamic_pointer_cast<ChatViewController>(stack[1]) : nullptr;
            return stack.front() == first && chat;
        });
    }
    // Mode 1 searches by group id and mode 2 by name, each with its own placeholder. It returns
    // right after the search is pressed: a refused text already shows its alert, while results
    // come later and the caller has to wait for them.
    std::shared_ptr<SearchGroupViewController> search(std::uint32_t mode, const std::string& text) {
        auto screen = SearchGroupViewController::initWithMode(mode);
        open(screen);
        driver.settle();
        // Typed into the field on screen, as a user reaches it.
        driver.typeText(mode == 1 ? "请输入群组id" : "请输入群组名称", text);
        screen->searchBar()->pressSearch();
        return screen;
    }
};

// Both pages have arrived once the table holds 29 rows; nothing is compared before that.
TEST_F(GroupListsTest, MyGroupsGatherTwoPagesAndShowCreatedOrJoined) {
    signIn(kOwner);
    auto list = std::make_shared<GroupListViewController>();
    open(list);
    // The list is a page of the console's home, which starts below the bar.
    navigation->navigationBar()->translucent = false;
    navigation->view()->setNeedsLayout();
    driver.settle();
    list->prepareDisplay();
    ASSERT_TRUE(waitUntil([&] { return list->tableView()->numberOfRowsInSection(0) == 29; }));
    driver.settle();
    // The place of a group in this shared array serves as its row number below, so table and array
    // must keep the same order. The id label checked in each cell confirms it.
    const auto& groups = *DeviceDBHelper::sharedInstance().joinGroupArray();
    // Fetching the groups also stored their names in the local database, here one of the last ids.
    EXPECT_EQ(IMMsgDBAccess::sharedInstance().getGroupNameOfId("g7925"), "演示群25");
    struct Row {
        const char* groupId;
        const char* join;
    };
    const Row rows[] = {{"g7101", "已加入"}, {"g7102", "已创建"}, {"g7925", "已创建"}, {"g8001", "已加入"}};
    for (const Row& expected : rows) {
        // Counts up to the group's row. The id has to be in the array, as the loop ends only on a
        // match.
        int row = 0;
        while (groups[row].groupId != expected.groupId) ++row;
        // As in UIKit, a row that is off screen has no cell, so each row is scrolled into view
        // before its cell is asked for.
        list->tableView()->scrollToRowAtIndexPath({0, row}, UITableViewScrollPosition::Middle, false);
        auto cell = std::dynamic_pointer_cast<GroupListViewCell>(list->tableView()->cellForRowAtIndexPath({0, row}));
        ASSERT_TRUE(cell) << expected.groupId;
        EXPECT_EQ(cell->joinLabel->text(), expected.join) << expected.groupId;
        EXPECT_EQ(cell->numberLabel->text(), std::string("群组id:") + expected.groupId);
    }
    // The loop left the table further down, so the first row is brought back before it is
    // selected.
    testsupport::scrollToRow(driver, list->tableView(), {0, 0});
    driver.selectRow(list->tableView(), {0, 0});
    driver.settle();
    auto chat = topAs<ChatViewController>();
    ASSERT_TRUE(chat);
    EXPECT_EQ(chat->sessionId(), groups[0].groupId);
    EXPECT_EQ(chat->title(), groups[0].name);
    // The chat's own title, left in its bar, is the staff group's; a group's
    // button opens its details.
    EXPECT_EQ(chat->titleName(), "药师管理组");
    EXPECT_TRUE(driver.isShowing("药师管理组"));
    EXPECT_TRUE(driver.isShowing("群详情"));
    EXPECT_FALSE(driver.isShowing("会议室"));
}

// Calls the check directly, without a screen or a sign-in; nullopt means that the text may be
// sent.
TEST_F(GroupListsTest, SearchTextsAreCheckedBeforeAnyRequest) {
    struct Case {
        std::uint32_t mode;
        std::string text;
        std::optional<std::string> refusal;
    };
    // Emptiness is judged without white space, but the id's prefix on the text as typed: three
    // spaces count as empty, while " g7102" fails for its leading space. Length is counted in
    // characters, not bytes: 20 ideographs (60 bytes in UTF-8) pass and 21 are refused.
    const Case cases[] = {
        {1, "g7102", std::nullopt},
        {1, "G7102", "群组id的前缀是'g'"},
        {1, " g7102", "群组id的前缀是'g'"},
        {1, "   ", "输入内容为空"},
        {2, "", "输入内容为空"},
        {2, "一二三四五六七八九十一二三四五六七八九十", std::nullopt},
        {2, "一二三四五六七八九十一二三四五六七八九十一", "输入的内容在20个字内"},
        {2, " 健康 ", std::nullopt},
        {2, "\n\t", "输入内容为空"},
        {1, "\u3000", "输入内容为空"},  // an ideographic space
    };
    for (const Case& c : cases)
        EXPECT_EQ(SearchGroupViewController::refusalOf(c.text, c.mode), c.refusal) << c.mode << " [" << c.text << "]";
}

TEST_F(GroupListsTest, ASearchShowsItsResultsTellsAnEmptyOneAndOpensOwnGroupsAsChats) {
    signIn(kOwner);
    // The capital G fails the prefix check, so the alert is there at once, without waiting for the
    // service.
    auto screen = search(1, "G1");
    EXPECT_EQ(alertMessage(), "群组id的前缀是'g'");
    driver.chooseAlertButton("确定");
    // The same screen takes a second search after the refusal. "g1" has the right prefix but
    // matches no group, so this time the service's empty answer is what is told.
    screen->searchBar()->setText("g1");
    screen->searchBar()->pressSearch();
    ASSERT_TRUE(waitShowing("获取到的群组为空"));
    EXPECT_EQ(screen->tableView()->numberOfRowsInSection(0), 1);

    auto byName = search(2, "健康交流群");
    // Row 0 is not a result: row 1 shows resultArray()[0]. Three rows therefore mean two groups,
    // and the empty search above still had its one row.
    ASSERT_TRUE(waitUntil([&] { return byName->tableView()->numberOfRowsInSection(0) == 3; })) << driver.screenText();
    driver.settle();
    auto cell = std::dynamic_pointer_cast<GroupListViewCell>(byName->tableView()->cellForRowAtIndexPath({0, 1}));
    ASSERT_TRUE(cell);
    EXPECT_TRUE(cell->joinLabel->isHidden()) << "results show no join label";
    // Before my groups were fetched every result leads to its detail.
    driver.selectRow(byName->tableView(), {0, 1});
    driver.settle();
    EXPECT_TRUE(topAs<ApplyJoinGroupViewController1>());
    // An entry with nothing but the id is enough to count as one of my groups. The same row that
    // led to the details a moment ago now leads to the chat.
    RVGroup own;
    own.groupId = byName->resultArray()->at(0).groupId;
    DeviceDBHelper::sharedInstance().setJoinGroupArray({own});
    // Back to the results, which are still loaded, so no second search is needed.
    navigation->popViewControllerAnimated(false);
    driver.selectRow(byName->tableView(), {0, 1});
    ASSERT_TRUE(onGroupChat());
    auto chat = std::dynamic_pointer_cast<ChatViewController>(top());
    EXPECT_EQ(chat->sessionId(), own.groupId);
    EXPECT_EQ(chat->title(), "") << "opened by its id alone";
}

// One search serves three joins by the colleague: a group that asks its owner, a public one, and
// one the colleague already belongs to.
TEST_F(GroupListsTest, JoiningAPublicGroupOpensItsChatAndAVerificationGroupWaitsForTheOwner) {
    signIn(kColleague);
    auto found = search(2, "滨江店");
    // The result array is null until the answer has come, so the pointer is tested before the
    // size.
    ASSERT_TRUE(waitUntil([&] { return found->resultArray() && found->resultArray()->size() == 5; }))
        << "the members' group, the staff group, the colleagues', the public and the verification group";
    // Opens one result from a known stack, whatever the join before left on it. It returns once
    // the owner's number is on screen, which shows that the details were fetched: without them the
    // line is the bare prefix.
    auto openResult = [&](const std::string& groupId) {
        const auto& results = *found->resultArray();
        int row = 0;
        while (results[row].groupId != groupId) ++row;
        navigation->setViewControllers({first, found}, false);
        // One more than the index in the results, because row 0 of the table is no result.
        driver.selectRow(found->tableView(), {0, row + 1});
        driver.settle();
        auto apply = topAs<ApplyJoinGroupViewController1>();
        EXPECT_TRUE(waitShowing("  群主:810006"));
        return apply;
    };

    auto verification = openResult("g7103");
    ASSERT_TRUE(verification);
    EXPECT_TRUE(driver.isShowing("  该群组无公告"));
    EXPECT_TRUE(driver.isShowing("  群ID:g7103"));
    // A verification group asks for a reason before anything is sent, so the alert is expected
    // first.
    driver.tap("申请加入");
    EXPECT_EQ(alertMessage(), "加入群组理由");
    driver.chooseAlertButton("取消");
    driver.settle();
    EXPECT_TRUE(database->query("SELECT 1 FROM im_group_requests WHERE group_id = 'g7103'").empty())
        << "取消 sends nothing";
    driver.tap("申请加入");
    // The reason is typed into the alert's own text field, which is addressed directly because the
    // screen below has no such field.
    auto alert = driver.findByType<UIAlertView>();
    driver.typeText(alert->textFieldAtIndex(0), "同店药师");
    driver.chooseAlertButton("确定");
    ASSERT_TRUE(waitShowing("申请加入已发出，请等待群主同意请求"));
    // The request is stored with the typed reason, and the asker is still no member; joining waits
    // for the owner's answer.
    auto asked = database->query("SELECT declared FROM im_group_requests WHERE group_id = 'g7103'");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].text("declared"), "同店药师");
    EXPECT_FALSE(isMember("g7103", kColleague));

    auto open = openResult("g7102");
    ASSERT_TRUE(open);
    EXPECT_EQ(open->title(), "滨江店健康交流群") << "the name the details brought";
    // No reason is asked for in the public group: the tap alone makes the colleague a member and
    // replaces the stack with the chat.
    driver.tap("申请加入");
    ASSERT_TRUE(onGroupChat());
    EXPECT_TRUE(isMember("g7102", kColleague));
    EXPECT_EQ(top()->title(), "") << "the chat opened by the group's id alone";

    // A member already (of a verification group): 590017 opens the chat as well.
    openResult("g7101");
    driver.tap("申请加入");
    // The reason may stay empty; the box is confirmed without typing.
    driver.chooseAlertButton("确定");
    ASSERT_TRUE(onGroupChat());
}

TEST_F(GroupListsTest, AFailedDetailQueryIsNotReportedAndLeavesOnlyThePrefixes) {
    signIn(kColleague);
    auto apply = std::make_shared<ApplyJoinGroupViewController1>();
    RVGroup group;
    // The screen is given a full set of values, as a search would pass them, so any of them
    // showing up later would betray a fallback to the search's data.
    group.groupId = "g7102";
    group.name = "滨江店健康交流群";
    group.owner = "810006";
    group.declared = "欢迎大家交流健康知识";
    group.mode = 1;
    apply->setApplyGroup(group);
    // Marks the group as dismissed in the service's database, which makes the detail query fail.
    // This has to come before open, since the screen asks for the details when it appears.
    database->execute("UPDATE im_groups SET dismissed = 1 WHERE group_id = 'g7102'");
    open(apply);
    // The line for a missing notice marks the end of the query, although the group passed in has a
    // notice. The checks below are only meaningful after it.
    ASSERT_TRUE(waitShowing("  该群组无公告"));
    for (const char* text : {"  群名字:", "  群主:", "  群ID:"}) EXPECT_TRUE(driver.isShowing(text)) << text;
    EXPECT_FALSE(driver.isShowing("滨江店健康交流群")) << "not the search's values";
    EXPECT_FALSE(driver.isShowing("errorCode:560004")) << "the failure is not reported";
    EXPECT_EQ(apply->title(), "");
    EXPECT_EQ(apply->applyGroup().name, "");
    EXPECT_EQ(apply->applyGroup().owner, "");
    EXPECT_EQ(apply->applyGroup().declared, "");
    EXPECT_EQ(apply->applyGroup().groupId, "g7102") << "the id and the mode stay for joining";
    EXPECT_EQ(apply->applyGroup().mode, 1u);
}

TEST_F(GroupListsTest, CreationChecksTheNameKeepsOneModeAndOpensTheInvitation) {
    signIn(kOwner);
    // An empty address book, so that the invitation at the end has nobody to offer.
    writeContacts({});
    auto create = std::make_shared<CreateGroupViewController>();
    open(create);
    // Mode 1, the public group, is chosen when the screen opens.
    EXPECT_TRUE(create->publicGroup()->isHighlighted());
    EXPECT_FALSE(create->authGroup()->isHighlighted());
    // Choosing 2 twice shows that a second choice does not switch the mode off again. The sequence
    // ends on 2, and the group created below is expected with permission 2.
    for (std::uint32_t mode : {2u, 2u, 1u, 2u}) {
        create->chageModeBtn(mode);
        EXPECT_EQ(create->publicGroup()->isHighlighted(), mode == 1);
        EXPECT_EQ(create->authGroup()->isHighlighted(), mode == 2);
    }
    driver.tap("创建");
    // The refusal appears after a delay on the virtual clock, which waitUntil does not move, so
    // the clock is advanced by hand.
    MainLoop::shared().advance(0.6);
    ASSERT_TRUE(waitShowing("errorCode:170002\rerrorDescription:群组名称为空"));
    EXPECT_EQ(top(), create);

    std::string name;
    // One character over the limit: 51 characters of 3 bytes are 153 bytes, and the stored name is
    // compared with the first 150, which is 50 characters.
    for (int i = 0; i < 51; ++i) name += "群";
    driver.typeText("群组名称", name);
    driver.typeText("群公告（选填）", "每周一随访");
    driver.tap("创建");
    ASSERT_TRUE(waitUntil([&] { return topAs<InviteJoinViewController>() != nullptr; }));
    // The ids are compared as text, and the bound "g8002" lies above the seeded ids such as g7103
    // and g8001. What is left is the group just made, exactly one.
    auto made = database->query(
        "SELECT group_id, name, permission, declared FROM im_groups WHERE owner = '810006' "
        "AND group_id >= 'g8002'");
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0].text("name"), name.substr(0, 50 * 3)) << "the first 50 characters";
    EXPECT_EQ(made[0].integer("permission"), 2);
    EXPECT_EQ(made[0].text("declared"), "每周一随访");
    // The local database holds the shortened name too, not the one typed.
    EXPECT_EQ(IMMsgDBAccess::sharedInstance().getGroupNameOfId(made[0].text("group_id")), name.substr(0, 150));
    EXPECT_TRUE(IMMsgDBAccess::sharedInstance().isNoticeOfGroupId(made[0].text("group_id")))
        << "a new group notifies of its messages";
    // No contacts at all: "创建成功", and "确定" goes back to the first screen.
    EXPECT_EQ(alertMessage(), "创建成功");
    driver.chooseAlertButton("确定");
    ASSERT_TRUE(waitUntil([&] { return top() == first; }));
}

TEST_F(GroupListsTest, TheInvitationOffersContactsThatAreNoMembersAndAddsTheTicked) {
    signIn(kOwner);
    // Five contacts: two carry the numbers of members, one has no number, and two can be invited.
    writeContacts({{"陈一", "920001"}, {"林二", "920002"}, {"Zoe", "920009"}, {"无号码", ""}, {"赵未提交", "810002"}});
    auto invite = std::make_shared<InviteJoinViewController>();
    invite->setGroupId("g7101");
    // Existing members are matched with contacts by number, not by name. Their list is handed over
    // before the screen opens.
    std::vector<RVGroupMember> members(2);
    members[0].memberId = "920001";
    members[1].memberId = "810002";
    invite->setShowTableView(members);
    open(invite);
    auto& table = *invite->tableView();
    // Summed over the sections, so the count does not depend on how the contacts are divided among
    // them. Five contacts less two members leave three.
    int offered = 0;
    for (int section = 0; section < table.numberOfSections(); ++section)
        offered += table.numberOfRowsInSection(section);
    EXPECT_EQ(offered, 3) << "陈一 and 赵未提交 are members";
    EXPECT_FALSE(driver.isShowing("陈一"));
    EXPECT_TRUE(driver.isShowing("一共勾选了0个人"));
    // A tap ticks a contact and a second tap unticks it. The count follows, and the button reads
    // "邀请" while somebody is ticked and "下一步" otherwise.
    driver.tap("林二");
    EXPECT_TRUE(driver.isShowing("一共勾选了1个人"));
    EXPECT_TRUE(driver.isShowing("邀请"));
    driver.tap("林二");
    EXPECT_TRUE(driver.isShowing("一共勾选了0个人"));
    EXPECT_TRUE(driver.isShowing("下一步"));
    // Only a contact without a number: the facade refuses an empty list.
    driver.tap("无号码");
    driver.tap("邀请");
    // As with the creation, the refusal needs the virtual clock to move before it shows.
    MainLoop::shared().advance(0.6);
    ASSERT_TRUE(waitShowing("errorCode:170002\rerrorDescription:群组ID或成员为空"));
    EXPECT_EQ(top(), invite);
    // The contact without a number is unticked, so the second attempt carries 林二 alone.
    driver.tap("无号码");
    driver.tap("林二");
    driver.tap("邀请");
    ASSERT_TRUE(onGroupChat());
    EXPECT_TRUE(isMember("g7101", "920002"));
}

// Under the console's see-through bar the search choice and the invitation
// start below the bar, the invitation's count and "下一步" at the bottom
// edge below its contacts; their first row and the button take a finger.
TEST_F(GroupListsTest, TheSearchChoiceAndTheInvitationStartBelowTheBar) {
    signIn(kOwner);
    auto choice = std::make_shared<SearchModeViewController>();
    open(choice);
    // The table is reached as the first subview of the screen's view; another view put below it
    // would break this lookup.
    auto choices = std::dynamic_pointer_cast<UITableView>(choice->view()->subviews().front());
    ASSERT_TRUE(choices);
    const CGRect screen = UIScreen::mainScreen().bounds();
    // In window coordinates: the top is at 64 and the height is the screen's less 64, so the table
    // ends exactly at the bottom edge.
    EXPECT_EQ(choices->frameInWindow(), CGRectMake(0, 64, screen.width(), screen.height() - 64));
    EXPECT_TRUE(uitest::reachesCentre(driver, choices->cellForRowAtIndexPath({0, 0})));

    writeContacts({{"林二", "920002"}});
    auto invite = std::make_shared<InviteJoinViewController>();
    invite->setGroupId("g7101");
    // Builds a new navigation stack, so the search choice is no longer in the window.
    open(invite);
    EXPECT_EQ(driver.find("  请勾选要邀请加入群组的联系人")->frameInWindow(), CGRectMake(0, 64, 320, 50));
    auto next = driver.findTappable("下一步");
    // The right half of a screen 320 wide, in the lowest 60 points. The contacts' table has to end
    // where this strip begins, otherwise the button would cover the last rows.
    EXPECT_EQ(next->frameInWindow(), CGRectMake(160, screen.height() - 60, 160, 60));
    EXPECT_TRUE(uitest::reachesCentre(driver, next));
    EXPECT_EQ(invite->tableView()->frameInWindow().maxY(), screen.height() - 60) << "the contacts end above it";
}

TEST_F(GroupListsTest, NoticeTextsByKind) {
    signIn(kOwner);
    // Gives g7101 a local name that differs from the one in its notices, to show which of the two
    // is used.
    RVGroup known;
    known.groupId = "g7101";
    known.name = "本地群名";
    IMMsgDBAccess::sharedInstance().addGroupIDs({known});
    // Fills in the fields common to the notices and takes ownership of the raw pointer, so each
    // notice made with new must pass through here exactly once. The shared pointer is built from
    // the derived type and therefore destroys the object as that type.
    auto make = [](auto notice, const std::string& groupId, const std::string& groupName) {
        notice->groupId = groupId;
        notice->groupName = groupName;
        return std::shared_ptr<RVGroupNoticeMessage>(notice);
    };
    auto dismissed = make(new RVDismissGroupMsg, "g9999", "");
    dismissed->messageType = 0;
    auto invited = new RVInviterMsg;
    // For an invitation and a request, confirm 1 means that an answer is awaited; 0 is an
    // invitation already carried out and 2 a request already answered.
    invited->messageType = 1;
    invited->admin = "810003";
    invited->nickName = "钱";
    invited->declared = "来吧";
    invited->confirm = 1;
    auto asked = new RVProposerMsg;
    asked->messageType = 2;
    asked->proposer = "810002";
    // Without a nickname the text falls back to the account, here "810002"; the quit notice below
    // does the same.
    asked->nickName = "";
    asked->confirm = 1;
    auto joined = new RVJoinGroupMsg;
    joined->messageType = 3;
    joined->member = "920001";
    joined->nickName = "陈一";
    auto quit = new RVQuitGroupMsg;
    quit->messageType = 4;
    quit->member = "920002";
    auto removed = new RVRemoveMemberMsg;
    removed->messageType = 5;
    removed->member = "920003";
    removed->nickName = "黄三";
    auto inviteAnswer = new RVReplyInviteGroupMsg;
    inviteAnswer->messageType = 6;
    inviteAnswer->member = "920004";
    inviteAnswer->nickName = "张四";
    // In the two replies confirm carries the answer itself: 2 is agreed, 1 is refused.
    inviteAnswer->confirm = 2;
    auto joinAnswer = new RVReplyJoinGroupMsg;
    joinAnswer->messageType = 7;
    joinAnswer->member = "920005";
    joinAnswer->nickName = "Emile";
    joinAnswer->confirm = 1;
    auto modified = new RVModifyGroupMsg;
    modified->messageType = 8;
    modified->member = "810006";
    // The changed values appear as JSON with the spaces taken out, so "新 群 名" is shown as "新群名".
    modified->modifyDic = {{"name", "新 群 名"}};
    struct Case {
        std::shared_ptr<RVGroupNoticeMessage> notice;
        std::string text;
        bool waits;
    };
    // The group's name is the local one if known (g7101), else the one in the notice (g7188), else
    // the bare id (g9999).
    const Case cases[] = {
        {dismissed, "讨论组\"g9999\"被解散", false},
        {make(invited, "g7101", "服务器群名"), "\"钱\"邀请您加入\"本地群名\"讨论组,理由:来吧", true},
        {make(asked, "g7188", "服务器群名"), "\"810002\"申请加入讨论组\"服务器群名\"", true},
        {make(joined, "g7101", ""), "\"陈一\"加入讨论组\"本地群名\"", false},
        {make(quit, "g7101", ""), "\"920002\"退出讨论组\"本地群名\"", false},
        {make(removed, "g7101", ""), "\"黄三\"被移除讨论组\"本地群名\"", false},
        {make(inviteAnswer, "g7101", ""), "\"张四\"同意讨论组\"本地群名\"的邀请加入", false},
        {make(joinAnswer, "g7101", ""), "讨论组\"本地群名\"拒绝\"Emile\"的加入申请", false},
        {make(modified, "g7101", ""), "\"810006\"修改讨论组\"本地群名\"信息:{\"name\":\"新群名\"}", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(groups::noticeRow(*c.notice).text, c.text) << c.notice->messageType;
        EXPECT_EQ(groups::waitsForAnswer(*c.notice), c.waits) << c.notice->messageType;
    }
    auto directly = std::make_shared<RVInviterMsg>();
    directly->confirm = 0;
    EXPECT_FALSE(groups::waitsForAnswer(*directly)) << "added without consent";
    auto answeredRequest = std::make_shared<RVProposerMsg>();
    answeredRequest->confirm = 2;
    EXPECT_FALSE(groups::waitsForAnswer(*answeredRequest));
}

TEST_F(GroupListsTest, AgreeingMakesTheAskerAMemberAndRefusingDoesNot) {
    signIn(kOwner);
    // Two further accounts sign in as peers, so one request can be refused and the other granted.
    auto asking = peer("810002");
    auto other = peer("810003");
    // Made before any request arrives but opened after the first, so the screen has to read that
    // notice from the store and take the second one live.
    auto noticeScreen = NavigationRegistry::shared().makeAs<GroupNoticeViewController>("GroupNoticeViewController");
    askToJoin(*asking, "g7103", "同店药师");
    // The notice travels from the service through the signed-in device into the local store, which
    // is why the store is watched and not the screen.
    ASSERT_TRUE(waitUntil([] { return DeviceDBHelper::sharedInstance().getLatestHundredGroupNotice().size() == 1; }))
        << IMMsgDBAccess::sharedInstance().getGroupNotices(std::numeric_limits<std::int64_t>::max(), 100).size() << " "
        << NSDate::date().timeIntervalSince1970();
    open(noticeScreen);
    EXPECT_EQ(noticeScreen->messageArray().size(), 1u) << "the stored notice";
    EXPECT_TRUE(driver.isShowing("点击查看"));
    askToJoin(*other, "g7103", "");
    ASSERT_TRUE(waitUntil([&] { return noticeScreen->messageArray().size() == 2; })) << "an arriving one on top";
    // The asker's account in the given row; the newest notice is in row 0.
    auto proposer = [&](int row) {
        return std::dynamic_pointer_cast<RVProposerMsg>(noticeScreen->messageArray()[row])->proposer;
    };
    EXPECT_EQ(proposer(0), "810003");
    struct Answer {
        std::string asker;
        const char* button;
        bool member;
    };
    // The newer request is refused and the older one granted, so both answers are seen on one
    // screen.
    const Answer answers[] = {{"810003", "拒绝", false}, {"810002", "同意", true}};
    for (const Answer& answer : answers) {
        // The row is looked up by the asker for each answer, and has to stay the same until the
        // cell reads as handled.
        const int row = proposer(0) == answer.asker ? 0 : 1;
        driver.selectRow(noticeScreen->tableView(), {0, row});
        driver.settle();
        ASSERT_TRUE(driver.isShowing("拒绝"));
        driver.tap(answer.button);
        ASSERT_TRUE(waitUntil([&] {
            auto cell = std::dynamic_pointer_cast<GroupNoticeTableViewCell>(
                noticeScreen->tableView()->cellForRowAtIndexPath({0, row}));
            return cell && cell->confirmLabel->text() == "已处理";
        })) << answer.asker;
        EXPECT_EQ(isMember("g7103", answer.asker), answer.member) << answer.asker;
        // Either answer removes the pending request from the service; only the membership tells
        // the two apart.
        EXPECT_TRUE(database->query("SELECT 1 FROM im_group_requests WHERE account = ?1", {answer.asker}).empty());
    }
    // The answers are stored: the notices read back answered.
    for (const auto& notice : DeviceDBHelper::sharedInstance().getLatestHundredGroupNotice())
        EXPECT_EQ(std::dynamic_pointer_cast<RVProposerMsg>(notice)->confirm, 2);
    // Tapping an answered row opens nothing; "清空" empties the screen only.
    driver.selectRow(noticeScreen->tableView(), {0, 0});
    driver.settle();
    EXPECT_FALSE(driver.isShowing("拒绝"));
    driver.tap("清空");
    EXPECT_EQ(noticeScreen->tableView()->numberOfRowsInSection(0), 0);
    // Both notices are still in the local store after the screen was emptied.
    EXPECT_EQ(DeviceDBHelper::sharedInstance().getLatestHundredGroupNotice().size(), 2u);
}

}  // namespace

// The members-by-tag segment driven over HTTPS to a sandbox in the test
// process: the tag groups, opening and closing sections, the all-members
// section page by page, a member opening its conversation through the
// "chart" notification, the shortcuts and the member search.

#include "messaging/PatientDB.h"
#include "messaging/PatientModel.h"
#include "messaging/home/TabRouting.h"
#include "messaging/members/SecondViewController.h"
#include "messaging/members/UserTableViewCell.h"
#include "tests/messaging/TabTestSupport.h"

#include <gmock/gmock.h>

namespace {

using namespace platform;

class MembersByTagTest : public MessagingTabTest {
protected:
    void SetUp() override {
        MessagingTabTest::SetUp();
        screen = std::make_shared<SecondViewController>();
        show(screen);
    }
    void openSection(const std::string& title) {
        driver.tap(title);
        settleRequests();
    }

    std::shared_ptr<SecondViewController> screen;
};

TEST_F(MembersByTagTest, TagGroupsOpenWithTheirMembersAndCloseAgain) {
    EXPECT_THAT(screen->titleArray(), testing::ElementsAre("会员分组", "全部会员", "VIP会员", "慢病标签", "糖尿病",
                                                           "高血压", "高血脂", "活动标签", "店内同事", "同事"));
    openSection("糖尿病");
    for (const char* name : {"陈一", "林二", "张四"}) EXPECT_TRUE(driver.isShowing(name)) << name;
    EXPECT_EQ(screen->tableViewList()->numberOfRowsInSection(4), 3);
    openSection("糖尿病");
    EXPECT_EQ(screen->tableViewList()->numberOfRowsInSection(4), 0);
    // A tag without members shows no rows.
    openSection("高血脂");
    EXPECT_EQ(screen->tableViewList()->numberOfRowsInSection(6), 0);

    // The picker reads the sections back from the selection store.
    auto stored = PatientModel::getInstance().getPatientInfo();
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->at("titleArray").array()->size(), 10u);
    EXPECT_EQ(*stored->at("friendArray").array()->at(4).string(), "201");
}

TEST_F(MembersByTagTest, AllMembersComePageByPageAndStartAgainWhenReopened) {
    openSection("全部会员");
    EXPECT_EQ(screen->tableViewList()->numberOfRowsInSection(1), 6);  // five members and "加载更多"
    driver.tap("加载更多");
    settleRequests();
    EXPECT_EQ(screen->tableViewList()->numberOfRowsInSection(1), 9);
    // The member without a name shows its IM account.
    for (const char* name : {"Zoe Li", "920007"}) EXPECT_TRUE(driver.isShowing(name)) << name;
    openSection("全部会员");
    openSection("全部会员");
    EXPECT_EQ(screen->tableViewList()->numberOfRowsInSection(1), 6);
}

// "加载更多" after another section was opened: the next page of all members
// joins the all-members section, not the section opened last, which keeps
// its own members.
TEST_F(MembersByTagTest, TheNextPageOfAllMembersJoinsItsOwnSection) {
    openSection("全部会员");
    openSection("VIP会员");
    const int vipMembers = screen->tableViewList()->numberOfRowsInSection(2);
    ASSERT_GT(vipMembers, 0);
    driver.tap("加载更多");
    settleRequests();
    EXPECT_EQ(screen->tableViewList()->numberOfRowsInSection(1), 9);
    EXPECT_EQ(screen->tableViewList()->numberOfRowsInSection(2), vipMembers);
}

TEST_F(MembersByTagTest, AMemberOpensItsConversationAndTheShortcutsCarryTheSections) {
    openSection("VIP会员");
    driver.tap("艾米");
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].name, tabrouting::kChart);
    const auto member = tabrouting::dictionaryOf(posted[0].userInfo);
    EXPECT_EQ(tabrouting::textOf(member, "voipAccount"), "920008");
    EXPECT_EQ(tabrouting::textOf(member, "userId"), "20008");
    EXPECT_EQ(tabrouting::textOf(member, "patientName"), "艾米");
    EXPECT_EQ(PatientDB::queryByVoip("920008").at("user_name"), "艾米");

    struct Case {
        std::string shortcut;
        std::string name;
    };
    for (const Case& c : {Case{"患教中心", tabrouting::kHuanjiao}, Case{"测量提醒", tabrouting::kSelect},
                          Case{"用药提醒", tabrouting::kSelect}, Case{"群发消息", tabrouting::kSelect}}) {
        posted.clear();
        driver.tap(c.shortcut);
        ASSERT_EQ(posted.size(), 1u) << c.shortcut;
        EXPECT_EQ(posted[0].name, c.name);
        const auto sections = tabrouting::dictionaryOf(posted[0].userInfo);
        EXPECT_EQ(tabrouting::textOf(sections, "title"), c.shortcut);
        EXPECT_EQ(sections.at("tagArray").array()->size(), 10u);
    }
}

TEST_F(MembersByTagTest, TheSearchFindsMembersByPhoneOnceEach) {
    for (int begun = 0; begun < 2; ++begun) {
        driver.typeText("搜索", "1390000000");
        settleRequests();
        auto results = screen->searchDisplayController()->searchResultsTableView();
        ASSERT_EQ(results->numberOfRowsInSection(0), 8);
        // A result shows the member's name as it came: none for the member without one.
        std::vector<std::string> names;
        for (int row = 0; row < 8; ++row) {
            auto cell = std::dynamic_pointer_cast<UserTableViewCell>(results->cellForRowAtIndexPath({0, row}));
            ASSERT_TRUE(cell) << row;
            names.push_back(cell->nameLabel->text());
        }
        EXPECT_THAT(names, testing::Contains(""));
        EXPECT_THAT(names, testing::Not(testing::Contains("920007")));
        driver.tap("取消");
    }
    driver.typeText("搜索", "13900000004");
    settleRequests();
    EXPECT_EQ(screen->searchDisplayController()->searchResultsTableView()->numberOfRowsInSection(0), 1);
    posted.clear();
    driver.tap("张四");
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(tabrouting::textOf(tabrouting::dictionaryOf(posted[0].userInfo), "voipAccount"), "920004");
}

}  // namespace

namespace {

TEST_F(MembersByTagTest, ListsGoToTheSectionOpenedLastAndComingBackCollapsesAll) {
    // Two sections opened before either list arrives: both lists land in
    // the one opened last, which shows the list that came last (高血压's one
    // member or 糖尿病's three: the two replies may cross); the first shows
    // nothing.
    driver.tap("糖尿病");
    driver.tap("高血压");
    settleRequests();
    EXPECT_EQ(screen->tableViewList()->numberOfRowsInSection(4), 0);
    EXPECT_THAT(screen->tableViewList()->numberOfRowsInSection(5), testing::AnyOf(1, 3));
    EXPECT_TRUE(driver.isShowing("林二"));

    navigation->pushViewController(std::make_shared<UIViewController>(), false);
    driver.settle();
    navigation->popViewControllerAnimated(false);
    settleRequests();
    for (int section = 0; section < 8; ++section) {
        EXPECT_EQ(screen->tableViewList()->numberOfRowsInSection(section), 0) << section;
    }
}

}  // namespace

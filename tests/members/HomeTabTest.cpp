// The home tab over HTTPS: the staff card, the folding header and its
// snapping, the audit gate, the notice pages with pull-down and pull-up, a
// pull-down emptying the table with the list, every link opening its page,
// the way back from a page to a folded header, the online service's
// stand-in, and the logout.

#include "app/core/DataCenter.h"
#include "app/core/MemberInfo.h"
#include "app/core/UserInfo.h"
#include "app/members/EnterMemberVC.h"
#include "app/screens/WebVC.h"
#include "app/ui/util/ServicePhoneNumber.h"
#include "app/ui/refresh/RefreshFooterView.h"
#include "app/ui/refresh/ScrollViewRefresh.h"
#include "platform/net/HTTPClient.h"
#include "platform/ui/UIAlertView.h"
#include "platform/ui/UITabBarController.h"
#include "tests/members/MembersTestSupport.h"

#include <gmock/gmock.h>

using namespace apptest;
using namespace memberstest;
using testing::ElementsAre;

namespace {

class HomeTabTest : public MembersTest {
protected:
    std::vector<std::string> noticeTitles() const {
        std::vector<std::string> titles;
        for (const auto& notice : home->dataNotice) titles.push_back(notice->title.value_or(""));
        return titles;
    }
    bool footerHidden() const {
        for (const auto& view : home->tableNotice->subviews())
            if (auto footer = std::dynamic_pointer_cast<RefreshFooterView>(view)) return footer->isHidden();
        return false;
    }
    void pullDown(const std::string& reply) {
        server().route("GET", apiPath("/articles/system"), json(reply));
        refresh::headerBeginRefreshing(*home->tableNotice);
        answer(1);
        driver.wait(1);
    }
    void pullUp(const testsupport::CannedReply& reply) {
        server().route("GET", apiPath("/articles/system"), reply);
        refresh::footerBeginRefreshing(*home->tableNotice);
        answer(1);
        driver.wait(1);
    }
};

TEST_F(HomeTabTest, TheCardAndTheFoldingHeader) {
    signIn();
    EXPECT_EQ(home->title(), "Veltrona");
    for (const char* text : {"欢迎使用Veltrona慢病健康管家！", "李已审核", "康宁大药房·滨江店", "36", "120", "当日测量",
                             "当日积分", "进入会员服务", "最新通知", "小薇在线", "注销"}) {
        EXPECT_TRUE(driver.isShowing(text)) << text;
    }
    auto requests = server().requestsTo(apiPath("/articles/system"));
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].queryValue("currentPage"), "1");
    EXPECT_EQ(requests[0].queryValue("size"), "10");

    const double W = 375;
    EXPECT_EQ(home->headImg->frame(), platform::CGRectMake((W - 70) / 2, 40.5, 70, 70));
    EXPECT_EQ(home->headImg->layer().cornerRadius, 35);
    EXPECT_EQ(home->labelRealName->frame().origin.y, 130.5);
    EXPECT_EQ(home->labelStoreName->frame().origin.y, 166.5);
    EXPECT_EQ(home->buttonService->frame().origin.y, 250);
    EXPECT_EQ(home->topBox->frame().size.height, 314);
    EXPECT_EQ(home->bottomBox->frame().origin.y, 324);
    EXPECT_FALSE(home->verticalLine->isHidden());

    home->scrollBox->setContentOffset({0, 0.5});
    EXPECT_TRUE(home->labelPoint->isHidden());
    home->scrollBox->setContentOffset({0, 118});
    EXPECT_EQ(home->headImg->frame(), platform::CGRectMake(15, 15, 45, 45));
    EXPECT_EQ(home->headImg->layer().cornerRadius, 22.5);
    EXPECT_EQ(home->labelRealName->frame().origin, (platform::CGPoint{75, 20}));
    EXPECT_EQ(home->labelStoreName->frame().origin, (platform::CGPoint{75, 42.5}));
    EXPECT_EQ(home->buttonService->frame().origin.y, 200);
    EXPECT_EQ(home->topBox->frame().size.height, 264);
    EXPECT_EQ(home->bottomBox->frame().origin.y, 274);
    EXPECT_TRUE(home->verticalLine->isHidden());

    // Snapping: a drag up snaps folded, a drag down snaps open, none stays.
    home->scrollBox->setContentOffset({0, 0});
    driver.scroll(home->scrollBox, 0, 40);
    driver.wait(1);
    EXPECT_EQ(home->scrollBox->contentOffset().y, 118);
    driver.scroll(home->scrollBox, 0, -30);
    driver.wait(1);
    EXPECT_EQ(home->scrollBox->contentOffset().y, 0);
    EXPECT_FALSE(home->labelPoint->isHidden());
}

TEST_F(HomeTabTest, TheAuditGateHoldsTheServiceButtonAndTwoTabs) {
    signIn(1);
    driver.tap("进入会员服务");
    driver.wait(1);
    EXPECT_EQ(top(), home);
    EXPECT_NO_THROW(driver.findByType<platform::UIAlertView>());  // the audit reminder
    auto tabs = std::dynamic_pointer_cast<platform::UITabBarController>(topScreen());
    ASSERT_TRUE(tabs);
    for (std::size_t index : {1u, 3u}) {
        EXPECT_FALSE(home->shouldSelectViewController(*tabs, *tabs->viewControllers()[index])) << index;
    }
    EXPECT_TRUE(home->shouldSelectViewController(*tabs, *tabs->viewControllers()[2]));
    EXPECT_TRUE(home->shouldSelectViewController(*tabs, *tabs->viewControllers()[4]));
}

TEST_F(HomeTabTest, AnAuditedStaffMemberEntersMemberServiceWithoutTheTabBar) {
    signIn(3);
    driver.tap("进入会员服务");
    driver.wait(1);
    ASSERT_TRUE(topAs<EnterMemberVC>());
    EXPECT_FALSE(topAs<EnterMemberVC>()->isQuickLogin());
    auto tabs = std::dynamic_pointer_cast<platform::UITabBarController>(topScreen());
    EXPECT_TRUE(tabs->tabBar()->isHidden());
}

TEST_F(HomeTabTest, NoticePagesPullDownAndPullUp) {
    server().route("GET", apiPath("/articles/system"), json(noticePage(1, 1, 10, true)));
    signIn();
    EXPECT_EQ(home->dataNotice.size(), 10u);
    EXPECT_FALSE(footerHidden());

    pullUp(json(noticePage(2, 11, 10, true)));
    EXPECT_EQ(home->dataNotice.size(), 20u);
    EXPECT_EQ(server().requests().back().queryValue("currentPage"), "2");
    // The same page again (two pull-ups before a reply) is listed twice.
    home->currentPage = 1;
    pullUp(json(noticePage(2, 11, 10, true)));
    EXPECT_EQ(home->dataNotice.size(), 30u);

    // A failed pull-up keeps the list and the page last reported.
    pullUp(testsupport::CannedReply(503, "down"));
    EXPECT_EQ(home->dataNotice.size(), 30u);
    EXPECT_EQ(home->currentPage, 2);
    pullUp(json(noticePage(3, 21, 3, false)));
    EXPECT_EQ(server().requests().back().queryValue("currentPage"), "3");
    EXPECT_EQ(home->dataNotice.size(), 33u);
    EXPECT_TRUE(footerHidden());

    // A failed pull-down has emptied the list at once.
    pullDown(failureReply(500));
    EXPECT_TRUE(home->dataNotice.empty());
    EXPECT_EQ(home->tableNotice->numberOfRowsInSection(0), 0);
    EXPECT_EQ(home->currentPage, 3);

    // A pull-down lists page 1; the footer stays hidden for good.
    pullDown(noticePage(1, 101, 2, true));
    EXPECT_THAT(noticeTitles(), ElementsAre("通知101", "通知102"));
    EXPECT_TRUE(footerHidden());
    EXPECT_EQ(home->tableNotice->numberOfRowsInSection(0), 2);
}

// A pull-down empties the list and, with it, the table at once: rows that
// the scroll brings back into view before the reply ask nothing of the
// emptied list.
TEST_F(HomeTabTest, APullDownEmptiesTheTableWithTheList) {
    server().route("GET", apiPath("/articles/system"), json(noticePage(1, 1, 10, true)));
    signIn();
    // Scrolled up to its end, the short list pulls up the next page.
    server().route("GET", apiPath("/articles/system"), json(noticePage(2, 11, 10, true)));
    driver.scroll(home->tableNotice, 0, 300);
    answer(1);
    driver.wait(1);
    ASSERT_EQ(home->tableNotice->numberOfRowsInSection(0), 20);

    server().route("GET", apiPath("/articles/system"), json(noticePage(1, 101, 2, true)).heldUntilReleased());
    ASSERT_NO_THROW(driver.scroll(home->tableNotice, 0, -600));
    EXPECT_EQ(platform::HTTPClient::shared().operationCount(), 1u) << "the pull-down";
    EXPECT_TRUE(home->dataNotice.empty());
    EXPECT_EQ(home->tableNotice->numberOfRowsInSection(0), 0);
    EXPECT_TRUE(home->tableNotice->visibleCells().empty());
    ASSERT_TRUE(waitForServer([] { return server().heldCount() == 1; }));
    server().releaseHeld();
    answer(1);
    driver.wait(1);
    EXPECT_THAT(noticeTitles(), ElementsAre("通知101", "通知102"));
    EXPECT_EQ(home->tableNotice->numberOfRowsInSection(0), 2);
}

// Every notice opens its link in a web page; the page itself loads only http
// and https addresses.
TEST_F(HomeTabTest, EveryNoticeOpensAPageWhateverItsLink) {
    server().route("GET", apiPath("/articles/system"),
                   json(R"({"success":true,"pushMessageList":[{"title":"甲","linkUrl":"https://a/1"},)"
                        R"({"title":"乙","linkUrl":"http://a/2"},{"title":"丙","linkUrl":"weixin://x"},)"
                        R"({"title":"丁","linkUrl":""}],"page":{"currentPage":1,"hasNextPage":false}})"));
    signIn();
    struct Case {
        int row;
        std::string address;
        bool loads;
    };
    for (const Case& c : {Case{0, "https://a/1", true}, Case{1, "http://a/2", true}, Case{2, "weixin://x", false},
                          Case{3, "", false}}) {
        SCOPED_TRACE(c.row);
        driver.selectRow(home->tableNotice, {0, c.row});
        driver.wait(1);
        auto web = topAs<WebVC>();
        ASSERT_TRUE(web);
        EXPECT_EQ(web->url, c.address);
        EXPECT_EQ(web->barTitle, "最新通知");
        EXPECT_EQ(web->web()->requests(), c.loads ? std::vector<std::string>{c.address} : std::vector<std::string>{});
        ASSERT_TRUE(waitForOverlayToEnd());
        driver.back();
        driver.wait(1);
        EXPECT_EQ(top(), home);
    }
}

// Back from a web page scrolls a home tab whose header is folded (its line
// hidden) to (0, 200); an unfolded one stays where it is.
TEST_F(HomeTabTest, BackFromAPageScrollsAFoldedHeaderTo200) {
    server().route("GET", apiPath("/articles/system"),
                   json(R"({"success":true,"pushMessageList":[{"title":"甲","linkUrl":"https://a/1"}],)"
                        R"("page":{"currentPage":1,"hasNextPage":false}})"));
    signIn();
    struct Case {
        const char* name;
        double offset;
        double after;
    };
    for (const Case& c : {Case{"folded", 118, 200}, Case{"open", 0, 0}}) {
        SCOPED_TRACE(c.name);
        home->scrollBox->setContentOffset({0, c.offset});
        EXPECT_EQ(home->verticalLine->isHidden(), c.offset != 0);
        driver.selectRow(home->tableNotice, {0, 0});
        driver.wait(1);
        ASSERT_TRUE(topAs<WebVC>());
        ASSERT_TRUE(waitForOverlayToEnd());  // the page's host does not answer
        driver.back();
        driver.wait(1);
        EXPECT_EQ(top(), home);
        EXPECT_EQ(home->scrollBox->contentOffset().y, c.after);
    }
}

TEST_F(HomeTabTest, OnlineServiceOpensTheStandInWithTheServiceNumber) {
    signIn();
    auto button = driver.findTappable("小薇在线");
    EXPECT_EQ(button->frame().size, (platform::CGSize{30, 30}));
    driver.tap("小薇在线");
    driver.wait(1);
    EXPECT_NE(top(), home);
    EXPECT_TRUE(driver.isShowing("小薇在线"));
    EXPECT_TRUE(driver.isShowing("此版本不提供在线客服"));
    EXPECT_TRUE(driver.isShowing("如需帮助，请拨打服务电话"));
    EXPECT_TRUE(driver.isShowing(std::string(servicePhoneNumber())));
    driver.back();
    driver.wait(1);
    EXPECT_EQ(top(), home);
}

TEST_F(HomeTabTest, LogoutClearsSessionAndDataCentreButKeepsTheCurrentMember) {
    signIn();
    MemberInfo& member = MemberInfo::sharedMemberInfo();
    member.setMemberCurrentPatientId("30001");
    member.setMemberCurrentPatientName("陈一");
    member.setMemberInfoUserId("20001");
    member.setMemberInfoPatientId1("30001");
    DataCenter::sharedInstance().setData("memberBaseInfoList", std::string("members"));
    driver.tap("注销");
    driver.wait(1);
    EXPECT_FALSE(UserInfo::sharedInstance().userId());
    EXPECT_FALSE(DataCenter::sharedInstance().getData("memberBaseInfoList"));
    // The current member stays until the next member is looked up.
    EXPECT_EQ(member.memberCurrentPatientId(), "30001");
    EXPECT_EQ(member.memberCurrentPatientName(), "陈一");
    EXPECT_EQ(member.memberInfoUserId(), "20001");
    EXPECT_EQ(member.memberInfoPatientId1(), "30001");
    EXPECT_TRUE(driver.isShowing("快速使用"));
}

}  // namespace

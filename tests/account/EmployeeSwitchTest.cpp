// The employee switch over HTTPS: the member entry screen in quick-use mode
// opens the list, whose two sections come from one reply; a cancelled
// confirmation sends nothing, a switch retitles the opener, a refused one
// goes back all the same with only the colleague's number in the session, and
// a lost one keeps the list.

#include "app/account/EmployeeListVC.h"
#include "app/core/UserInfo.h"
#include "app/members/EnterMemberVC.h"
#include "tests/account/AccountTestSupport.h"
#include "tests/support/app/OverlayTimeOut.h"

#include <gmock/gmock.h>

using namespace accounttest;
using namespace apptest;
using testing::ElementsAre;

namespace {

// Checks what the session, the opener's title and the screen on top become after each way a switch
// can end. Two canned replies feed the tests, one filling the list and one answering an accepted
// switch. SetUp signs in, marks the session as a quick login, shows the entry screen and opens the
// list from it, so a test begins on a loaded list and picks a colleague by section and row. The
// session is a shared singleton, read back once the reply is in.
const char* const kLists = R"({"success":true,"error":0,
    "employeeList":[{"userId":10002,"userName":"13800000001","realName":"钱待审核","headImg":""},
                    {"userId":10005,"userName":"13800000004","realName":"周已执业","headImg":""},
                    {"userId":10007,"userName":"13800000009","realName":"","headImg":""}],
    "employeeMostUsedList":[{"userId":10005,"userName":"13800000004","realName":"周已执业","headImg":""}]})";

// The user id here, 10006, differs from the 10005 of the chosen list entry, so a test can tell
// that the session takes its id from this reply. There is no userName in it: the number in the
// session has to come from the list entry.
const char* const kSwitched = R"({"success":true,"error":0,"password":"","auditStatus":4,"patientName":"周已执业",
    "realName":"周已执业","patientId1":"P10006","userId":"10006","headImgUrl":"","branchStoreId":"1001",
    "branchStoreName":"滨江店","mainStoreName":"康宁大药房","roleId":1,"points":0,"measureTimes":0,
    "voipAccount":"810006","voipPwd":"vp"})";

// In the list these tests share, section 0 row 0 and section 1 row 1 are the same colleague, and
// section 1 row 2 has an empty name.
class EmployeeSwitchTest : public AccountTest {
protected:
    void SetUp() override {
        AccountTest::SetUp();
        signIn(3);
        UserInfo::sharedInstance().setIsQuickLogin(true);
        // Routed before openList, because opening the list is what sends this request.
        server().route("GET", apiPath("/employees/infos/base"), json(kLists));
        entry = std::make_shared<EnterMemberVC>(true);
        show(entry);
        EXPECT_EQ(entry->title(), "李已审核");
        openList();
    }
    // Needs the entry screen on top, since it taps that screen's button, and replaces list with
    // the newly opened one. The loading text is checked before the reply is let in, because it is
    // gone afterwards.
    void openList() {
        driver.tap("切换");
        list = std::dynamic_pointer_cast<EmployeeListVC>(top());
        ASSERT_TRUE(list);
        EXPECT_TRUE(driver.isShowing("数据加载中"));
        finishRequests(1);
    }
    // Takes the section first, while indexPathForRow takes the row first.
    void choose(int section, int row) {
        driver.selectRow(list->tableView, platform::NSIndexPath::indexPathForRow(row, section));
    }

    std::shared_ptr<EnterMemberVC> entry;
    std::shared_ptr<EmployeeListVC> list;
};

TEST_F(EmployeeSwitchTest, TheListShowsBothSectionsInReplyOrder) {
    EXPECT_EQ(list->title(), "所有会员");
    EXPECT_FALSE(driver.isShowing("数据加载中"));
    ASSERT_TRUE(list->tableView);
    EXPECT_EQ(list->tableView->headerTitleForSection(0), "常用");
    EXPECT_EQ(list->tableView->headerTitleForSection(1), "全部");
    EXPECT_EQ(list->numberOfRowsInSection(*list->tableView, 0), 1);
    EXPECT_EQ(list->numberOfRowsInSection(*list->tableView, 1), 3);
    EXPECT_TRUE(driver.isShowing("钱待审核"));
    // One colleague is in both sections, so the name is found twice.
    EXPECT_EQ(driver.findAllByText("周已执业").size(), 2u);
    auto request = server().requestsTo(apiPath("/employees/infos/base"));
    ASSERT_EQ(request.size(), 1u);
    EXPECT_EQ(request[0].queryValue("mostUsedSize"), "5");
    EXPECT_EQ(request[0].queryValue("branchStoreId"), "1001");
}

TEST_F(EmployeeSwitchTest, ACancelledConfirmationSendsNothing) {
    choose(1, 2);
    // This row's name is empty, which leaves two spaces in the question: the row can still be
    // chosen, and the confirmation still appears.
    EXPECT_THAT(alertTexts(), ElementsAre("账号确认", "是否确定切换至  ?", "取消", "确定"));
    driver.chooseAlertButton("取消");
    choose(1, 0);
    EXPECT_THAT(alertTexts(), ElementsAre("账号确认", "是否确定切换至 钱待审核 ?", "取消", "确定"));
    driver.chooseAlertButton("取消");
    driver.wait(1);
    EXPECT_TRUE(server().requestsTo(apiPath("/users/loginInfo/quick")).empty());
    EXPECT_EQ(top(), list);
    // The tap on a row sets the selection, not the confirmation, so after two cancelled choices it
    // holds the second one.
    EXPECT_EQ(list->selectedEmployeeBaseInfo->realName, "钱待审核");
}

TEST_F(EmployeeSwitchTest, ASwitchSignsTheColleagueInAndRetitlesTheOpener) {
    server().route("POST", apiPath("/users/loginInfo/quick"), json(kSwitched));
    choose(0, 0);
    driver.chooseAlertButton("确定");
    finishRequests(1);
    driver.wait(1);
    EXPECT_EQ(top(), entry);
    EXPECT_EQ(entry->title(), "周已执业");
    EXPECT_EQ(UserInfo::sharedInstance().userId(), "10006");
    // This number belongs to the chosen list entry, as the reply has none.
    EXPECT_EQ(UserInfo::sharedInstance().userName(), "13800000004");
    EXPECT_EQ(server().requestsTo(apiPath("/users/loginInfo/quick"))[0].formValue("userName"), "13800000004");
}

TEST_F(EmployeeSwitchTest, ARefusedSwitchGoesBackWithOnlyTheColleaguesNumberInTheSession) {
    // Two different error numbers must end alike. A refusal leaves the entry screen on top, so
    // each pass opens the list again at its end for the next one to choose from.
    for (const int error : {4110, 429}) {
        SCOPED_TRACE(error);
        server().route("POST", apiPath("/users/loginInfo/quick"), json(failureReply(error)));
        choose(1, 1);
        driver.chooseAlertButton("确定");
        finishRequests(1);
        driver.settle();
        // Quick use shows no toast for its refusals; the overlay goes with the reply.
        EXPECT_FALSE(toastShown("请求次数过多"));
        EXPECT_FALSE(driver.isShowing("加载中"));
        EXPECT_EQ(top(), entry);
        EXPECT_EQ(entry->title(), "李已审核");
        // The colleague's number stays in the session although the switch was refused, while the
        // name and the opener's title are still those of the sign-in.
        EXPECT_EQ(UserInfo::sharedInstance().userName(), "13800000004");
        EXPECT_EQ(UserInfo::sharedInstance().userId(), "10005");
        EXPECT_EQ(UserInfo::sharedInstance().realName(), "李已审核");
        openList();
    }
}

TEST_F(EmployeeSwitchTest, ALostSwitchKeepsTheListAndItsOverlayUntilTheTimeOut) {
    // Here no error number comes back, unlike the refusals, which are replies in their own right
    // and close the list. The list therefore stays on top, and its overlay is left to run out.
    server().route("POST", apiPath("/users/loginInfo/quick"), testsupport::CannedReply(503, "down"));
    choose(1, 1);
    driver.chooseAlertButton("确定");
    finishRequests(1);
    driver.settle();
    EXPECT_TRUE(toastShown("网络错误"));
    EXPECT_TRUE(testsupport::overlayStaysUntilItsTimeOut(driver));
    EXPECT_EQ(top(), list);
    EXPECT_EQ(entry->title(), "李已审核");
    EXPECT_EQ(UserInfo::sharedInstance().userName(), "13800000004");
    EXPECT_EQ(UserInfo::sharedInstance().userId(), "10005");
}

}  // namespace

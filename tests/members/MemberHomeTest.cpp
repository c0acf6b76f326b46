// The member home over HTTPS: the member lookup into MemberInfo, one and two
// patients with the switch, every grid entry with what it hands on, the back
// alert, failed loads (the grid then opens nothing) and a late
// reply of an earlier lookup; the member list and its cache; the QR business
// card.

#include "launch/ApplicationScreens.h"
#include "app/core/DataCenter.h"
#include "app/core/MemberInfo.h"
#include "app/core/UserInfo.h"
#include "app/members/MemberBaseInfoListVC.h"
#include "app/members/MemberMainVC.h"
#include "app/members/QrCodeEngine.h"
#include "app/members/QrCodeVC.h"
#include "app/screens/NavigationRegistry.h"
#include "app/screens/WebVC.h"
#include "app/ui/LoadingView.h"
#include "platform/net/HTTPClient.h"
#include "platform/ui/UIAlertController.h"
#include "tests/members/MembersTestSupport.h"
#include "tests/support/app/OverlayTimeOut.h"

#include <gmock/gmock.h>

using namespace apptest;
using namespace memberstest;
using testing::ElementsAre;

namespace {

// A screen that keeps the arguments it was made with.
class ArgumentsVC : public BaseViewController {
public:
    ArgumentsVC(std::string key, ScreenArguments arguments) : key(std::move(key)), arguments(std::move(arguments)) {}
    std::string key;
    ScreenArguments arguments;
};

// The two ways a request fails: refused by the server, whose toast ends the
// loading overlay with it, or a failed connection ("网络错误"), after which the
// overlay stays until its own time-out.
struct Failure {
    const char* name;
    testsupport::CannedReply reply;
    const char* toast;
    bool overlayUntilTimeOut;
};

std::vector<Failure> failures() {
    return {
        {"refused", json(failureReply(500)), "服务器内部错误", false},
        {"no connection", testsupport::CannedReply(503, "down"), "网络错误", true},
    };
}

class MemberHomeTest : public MembersTest {
protected:
    // The overlay after the failure: ended with a refusal, kept until its
    // time-out after a failed connection.
    void expectOverlayFollows(const Failure& failure) {
        if (failure.overlayUntilTimeOut) {
            EXPECT_TRUE(testsupport::overlayStaysUntilItsTimeOut(driver));
        } else {
            EXPECT_FALSE(LoadingView::shareInstance()->isShowing());
        }
    }
    void SetUp() override {
        MembersTest::SetUp();
        signIn();
        // The member's functions as screens that keep their arguments.
        NavigationRegistry& registry = NavigationRegistry::shared();
        registry.clear();
        registerApplicationScreens();
        for (const char* key : {"BloodGlucoseMeasureVC", "HealthProfileVC", "PointVC", "DeviceListVC", "CouponListVC",
                                "MemberTagVC", "ServiceRecordVC", "HealthHistoryVC"}) {
            registry.replace(key, [key = std::string(key)](const ScreenArguments& arguments) {
                return std::make_shared<ArgumentsVC>(key, arguments);
            });
        }
    }
    // Opens the member home for the user name, answered with the reply.
    std::shared_ptr<MemberMainVC> openMember(const std::string& reply, const std::string& userName = "13900000001") {
        server().route("GET", apiPath("/users/userInfo/patientInfo"), json(reply));
        auto member = std::make_shared<MemberMainVC>();
        member->memberUserName = userName;
        member->setPopVCClass(BaseViewController::screenClass<HomePageMainVC>());
        navigation()->pushViewController(member, true);
        driver.wait(0.5);
        answer(1);
        return member;
    }
    std::vector<std::string> gridTexts(const MemberMainVC& member) const {
        std::vector<std::string> texts;
        for (const auto& button : member.buttonFunctions) {
            for (const auto& view : button->subviews())
                if (auto label = std::dynamic_pointer_cast<platform::UILabel>(view)) texts.push_back(label->text());
        }
        return texts;
    }
    std::shared_ptr<ArgumentsVC> openedBy(const std::string& text) {
        driver.tap(text);
        driver.wait(1);
        auto opened = topAs<ArgumentsVC>();
        if (opened) {
            navigation()->popViewControllerAnimated(false);
            driver.wait(1);
        }
        return opened;
    }
};

TEST_F(MemberHomeTest, OnePatientFillsTheRecordAndHasNoSwitch) {
    MemberInfo::sharedMemberInfo().setMemberCurrentPatientId("99999");
    auto member = openMember(R"({"success":true,"patientId":1024,"patientName":"林二","userId":true})");
    MemberInfo& info = MemberInfo::sharedMemberInfo();
    EXPECT_EQ(info.memberCurrentPatientId(), "1024");
    EXPECT_EQ(info.memberInfoPatientId1(), "1024");
    EXPECT_EQ(info.memberInfoPatientId2(), "");
    EXPECT_EQ(info.memberInfoPatientName2(), "");
    EXPECT_EQ(info.memberInfoUserId(), "true");
    EXPECT_EQ(member->labelMemberName->text(), "林二");
    EXPECT_EQ(member->labelEmployeeName->text(), "药师：李已审核");
    EXPECT_FALSE(LoadingView::shareInstance()->isShowing());
    EXPECT_EQ(member->buttonFunctions.size(), 9u);
    EXPECT_THAT(gridTexts(*member), ElementsAre("血糖测量", "健康档案", "会员积分", "健康营养", "绑定设备", "绑定微信",
                                                "优惠卷", "会员标签", "服务记录"));
    EXPECT_EQ(member->buttonFunctions[1]->frame().origin.x, (375 - 1) / 3.0 + 0.5);
    EXPECT_EQ(member->buttonFunctions[1]->frame().origin.y, 90.5);
    EXPECT_DOUBLE_EQ(member->buttonFunctions[3]->frame().origin.y, 90.5 + (375 - 1) / 3.0 * 6 / 5 + 0.5);
    driver.tap(member->headImg);
    EXPECT_THROW(driver.findByType<platform::UIAlertView>(), platform::ScreenDriverError);
}

TEST_F(MemberHomeTest, TwoPatientsSwitchBothWaysAndCancelKeepsThePatient) {
    auto member = openMember(memberReply("30001", "陈一", "30002", "陈一母亲", "20001"));
    EXPECT_EQ(member->labelMemberName->text(), "陈一（用户一）");
    driver.tap(member->headImg);
    EXPECT_THAT(alertTexts(), ElementsAre("切换用户", "您是否需要切换至用户二", "取消", "确定"));
    driver.chooseAlertButton("取消");
    EXPECT_EQ(MemberInfo::sharedMemberInfo().memberCurrentPatientId(), "30001");
    EXPECT_EQ(member->buttonFunctions.size(), 9u);

    driver.tap(member->headImg);
    driver.chooseAlertButton("确定");
    EXPECT_EQ(MemberInfo::sharedMemberInfo().memberCurrentPatientId(), "30002");
    EXPECT_EQ(member->labelMemberName->text(), "陈一母亲（用户二）");
    EXPECT_THAT(gridTexts(*member), ElementsAre("健康测量", "健康档案", "健康历史", "健康营养"));

    // The nutrition page follows the current patient.
    driver.tap("健康营养");
    driver.wait(1);
    auto web = topAs<WebVC>();
    ASSERT_TRUE(web);
    EXPECT_EQ(web->url,
              "http://127.0.0.1:" + std::to_string(server().port()) + "/hcms/wechat/nutrition.do?patientId=30002");
    EXPECT_EQ(web->barTitle, "健康档案");
    ASSERT_TRUE(waitForOverlayToEnd());
    driver.back();
    driver.wait(1);

    // "健康历史": the six values in their order, each opening its history.
    driver.tap("健康历史");
    driver.wait(1);
    auto sheet = std::dynamic_pointer_cast<platform::UIAlertController>(topScreen());
    ASSERT_TRUE(sheet);
    std::vector<std::string> titles;
    for (const auto& action : sheet->shownActions()) titles.push_back(action->title());
    EXPECT_THAT(titles, ElementsAre("空腹血糖", "糖化血红蛋白", "总胆固醇", "甘油三酯", "高密度脂蛋白", "低密度脂蛋白",
                                    "取消"));
    driver.chooseAlertButton("总胆固醇");
    driver.wait(1);
    auto history = topAs<ArgumentsVC>();
    ASSERT_TRUE(history);
    EXPECT_EQ(history->key, "HealthHistoryVC");
    EXPECT_EQ(history->arguments.at("type"), platform::PlistValue(2));
    EXPECT_EQ(history->arguments.at("name"), platform::PlistValue("总胆固醇"));
    navigation()->popViewControllerAnimated(false);
    driver.wait(1);

    driver.tap(member->headImg);
    EXPECT_THAT(alertTexts(), ElementsAre("切换用户", "您是否需要切换至用户一", "取消", "确定"));
    driver.chooseAlertButton("确定");
    EXPECT_EQ(MemberInfo::sharedMemberInfo().memberCurrentPatientId(), "30001");
    EXPECT_EQ(member->labelMemberName->text(), "陈一（用户一）");
    EXPECT_EQ(member->buttonFunctions.size(), 9u);
}

TEST_F(MemberHomeTest, EachGridEntryOpensItsScreen) {
    openMember(memberReply("30001", "陈一", "", "", "20001"));
    for (const auto& [text, key] :
         std::vector<std::pair<std::string, std::string>>{{"血糖测量", "BloodGlucoseMeasureVC"},
                                                          {"健康档案", "HealthProfileVC"},
                                                          {"绑定设备", "DeviceListVC"},
                                                          {"优惠卷", "CouponListVC"},
                                                          {"会员标签", "MemberTagVC"},
                                                          {"服务记录", "ServiceRecordVC"}}) {
        auto opened = openedBy(text);
        ASSERT_TRUE(opened) << text;
        EXPECT_EQ(opened->key, key);
    }
    auto points = openedBy("会员积分");
    ASSERT_TRUE(points);
    EXPECT_EQ(points->arguments.at("userId"), platform::PlistValue("20001"));
    EXPECT_EQ(points->arguments.at("roleType"), platform::PlistValue(2));

    server().route("GET", apiPath("/wechat/loginQrTicket"), json(R"({"success":true,"ticket":"abc"})"));
    driver.tap("绑定微信");
    driver.wait(0.5);
    answer(1);
    auto card = topAs<QrCodeVC>();
    ASSERT_TRUE(card);
    EXPECT_EQ(card->qrImgUrl, QrCodeEngine::baseQrImgUrl() + "abc");
    EXPECT_EQ(server().requestsTo(apiPath("/wechat/loginQrTicket"))[0].queryValue("userName"), "13800138000");
    EXPECT_TRUE(driver.isShowing("帮助顾客通过扫一扫成为他的健康专员哦"));
    EXPECT_TRUE(driver.isShowing("康宁大药房·滨江店"));
}

// A refused ticket ends the overlay with its toast; after a failed connection
// the overlay stays until its own time-out. The placeholder stays either way.
TEST_F(MemberHomeTest, AFailedTicketRequestLeavesThePlaceholder) {
    openMember(memberReply("30001", "陈一"));
    for (const Failure& failure : failures()) {
        SCOPED_TRACE(failure.name);
        server().route("GET", apiPath("/wechat/loginQrTicket"), failure.reply);
        driver.tap("绑定微信");
        driver.wait(0.5);
        answer(1);
        auto card = topAs<QrCodeVC>();
        ASSERT_TRUE(card);
        EXPECT_TRUE(toastShown(failure.toast));
        expectOverlayFollows(failure);
        EXPECT_TRUE(card->qrImgUrl.empty());
        ASSERT_TRUE(card->qrImg->image());
        EXPECT_EQ(card->qrImg->image()->name(), "QrDefault");
        navigation()->popViewControllerAnimated(false);
        driver.wait(2);
    }
}

TEST_F(MemberHomeTest, BackAsksFirstAndReturnsToTheOpenersScreen) {
    openMember(memberReply("30001", "陈一"));
    driver.back();
    EXPECT_THAT(alertTexts(), ElementsAre("操作信息", "确定退出该会员的服务？", "取消", "确定"));
    driver.chooseAlertButton("取消");
    EXPECT_TRUE(topAs<MemberMainVC>());
    driver.back();
    driver.chooseAlertButton("确定");
    driver.wait(1);
    EXPECT_EQ(top(), home);
}

// A failed lookup leaves the header empty and the record as the previous
// member left it; the grid opens nothing on that record. A refused reply ends
// the loading overlay at once; after a failed connection it stays until its
// own time-out.
TEST_F(MemberHomeTest, AFailedLoadOpensNothingOnThePreviousMemberAndTheOverlayFollowsTheFailure) {
    openMember(memberReply("30001", "陈一", "30002", "陈一母亲"));
    navigation()->popViewControllerAnimated(false);
    driver.wait(1);
    for (const Failure& failure : failures()) {
        SCOPED_TRACE(failure.name);
        server().route("GET", apiPath("/users/userInfo/patientInfo"), failure.reply);
        auto member = std::make_shared<MemberMainVC>();
        member->memberUserName = "13900000002";
        navigation()->pushViewController(member, true);
        driver.wait(0.5);
        answer(1);
        EXPECT_FALSE(member->memberLoaded);
        EXPECT_EQ(member->labelMemberName->text(), "");
        EXPECT_TRUE(toastShown(failure.toast));
        EXPECT_EQ(LoadingView::shareInstance()->isShowing(), failure.overlayUntilTimeOut);
        bool timedOut = false;
        for (int step = 0; step < 24 && !timedOut; ++step) {
            driver.wait(0.5);
            timedOut = toastShown("请求超时");
        }
        EXPECT_EQ(timedOut, failure.overlayUntilTimeOut);
        EXPECT_FALSE(LoadingView::shareInstance()->isShowing());
        driver.wait(2);

        EXPECT_EQ(MemberInfo::sharedMemberInfo().memberInfoPatientId1(), "30001");
        for (const char* function : {"健康档案", "会员积分"}) {
            SCOPED_TRACE(function);
            EXPECT_FALSE(openedBy(function));
            EXPECT_TRUE(toastShown("会员信息未加载，请返回后重新进入"));
            driver.wait(2);
        }
        // The staff member's own card needs no member.
        driver.tap("绑定微信");
        driver.wait(1);
        EXPECT_TRUE(topAs<QrCodeVC>());
        navigation()->popViewControllerAnimated(false);
        driver.wait(1);
        navigation()->popToViewController(home, false);
        driver.wait(1);
    }
}

TEST_F(MemberHomeTest, OnlyTheLatestLookupRewritesTheMember) {
    server().route("GET", apiPath("/users/userInfo/patientInfo"), [](const testsupport::RecordedRequest& request) {
        if (request.queryValue("userName") == "13900000001")
            return json(memberReply("30001", "陈一")).heldUntilReleased();
        return json(memberReply("30003", "林二"));
    });
    auto first = std::make_shared<MemberMainVC>();
    first->memberUserName = "13900000001";
    navigation()->pushViewController(first, false);
    driver.wait(0.5);
    auto second = std::make_shared<MemberMainVC>();
    second->memberUserName = "13900000002";
    navigation()->pushViewController(second, false);
    driver.wait(0.5);
    answer(1);
    EXPECT_EQ(MemberInfo::sharedMemberInfo().memberCurrentPatientId(), "30003");
    server().releaseHeld();
    ASSERT_TRUE(waitForServer([] { return platform::HTTPClient::shared().operationCount() == 0; }));
    driver.settle();
    EXPECT_EQ(MemberInfo::sharedMemberInfo().memberCurrentPatientId(), "30003");
    EXPECT_EQ(second->labelMemberName->text(), "林二");
    EXPECT_FALSE(first->memberLoaded);
    EXPECT_EQ(first->labelMemberName->text(), "") << "the late reply fills no header";
}

TEST_F(MemberHomeTest, TheMemberListIsSectionedCachedAndRefetchedForAnotherStore) {
    server().route(
        "GET", apiPath("/friends/patients"),
        json(R"({"success":true,"patientList":[{"userName":"1","patientName":"张四"},)"
             R"({"userName":"2","patientName":"Émile"},{"userName":"3","patientName":"3号床"},)"
             R"({"userName":"4"},{"userName":"5","patientName":"陈一"},{"userName":"6","patientName":"艾米"}]})"));
    auto list = std::make_shared<MemberBaseInfoListVC>();
    navigation()->pushViewController(list, true);
    driver.wait(0.5);
    answer(1);
    EXPECT_EQ(list->title(), "所有会员");
    EXPECT_THAT(list->sectionTitles, ElementsAre("#", "A", "C", "E", "Z"));
    EXPECT_EQ(list->dictData.at("#").size(), 2u);  // no name, then the digit
    EXPECT_EQ(list->tableView->numberOfSections(), 5);
    EXPECT_THAT(list->tableView->sectionIndexTitles(), ElementsAre("#", "A", "C", "E", "Z"));
    EXPECT_TRUE(driver.isShowing("张四"));

    // A row opens the member; back from the member home lands on the home tab.
    server().route("GET", apiPath("/users/userInfo/patientInfo"), json(memberReply("30005", "张四")));
    driver.selectRow(list->tableView, {4, 0});
    driver.wait(0.5);
    answer(1);
    ASSERT_TRUE(topAs<MemberMainVC>());
    EXPECT_EQ(topAs<MemberMainVC>()->memberUserName, "1");

    // Shown again: from the cache, no request.
    navigation()->popViewControllerAnimated(false);
    driver.wait(1);
    EXPECT_EQ(server().requestsTo(apiPath("/friends/patients")).size(), 1u);
    EXPECT_EQ(list->sectionTitles.size(), 5u);

    // Another store signed in: fetched anew.
    UserInfo::sharedInstance().setBranchStoreId("1002");
    auto other = std::make_shared<MemberBaseInfoListVC>();
    navigation()->pushViewController(other, true);
    driver.wait(0.5);
    answer(1);
    auto fetches = server().requestsTo(apiPath("/friends/patients"));
    ASSERT_EQ(fetches.size(), 2u);
    EXPECT_EQ(fetches[1].queryValue("branchStoreId"), "1002");
}

// A failed list: a refused one ends the overlay with its toast, after a
// failed connection the overlay stays until its own time-out; either way no
// table is built and nothing is cached, so the next showing asks again.
TEST_F(MemberHomeTest, AFailedMemberListLeavesTheScreenEmptyAndCachesNothing) {
    std::size_t asked = 0;
    for (const Failure& failure : failures()) {
        SCOPED_TRACE(failure.name);
        server().route("GET", apiPath("/friends/patients"), failure.reply);
        auto list = std::make_shared<MemberBaseInfoListVC>();
        navigation()->pushViewController(list, true);
        driver.wait(0.5);
        answer(1);
        EXPECT_EQ(server().requestsTo(apiPath("/friends/patients")).size(), ++asked);
        EXPECT_TRUE(toastShown(failure.toast));
        EXPECT_FALSE(list->tableView);
        expectOverlayFollows(failure);
        EXPECT_FALSE(list->tableView);
        navigation()->popToViewController(home, false);
        driver.wait(2);
    }
}

// The list is asked for the stored branch store as it is, an empty one too;
// only a session without a branch store gets an empty list without asking.
TEST_F(MemberHomeTest, TheMemberListAsksForAnEmptyBranchStoreButNotForNone) {
    server().route("GET", apiPath("/friends/patients"),
                   json(R"({"success":true,"patientList":[{"userName":"1","patientName":"张四"}]})"));
    UserInfo::sharedInstance().setBranchStoreId("");
    auto list = std::make_shared<MemberBaseInfoListVC>();
    navigation()->pushViewController(list, true);
    driver.wait(0.5);
    answer(1);
    auto fetches = server().requestsTo(apiPath("/friends/patients"));
    ASSERT_EQ(fetches.size(), 1u);
    EXPECT_THAT(fetches[0].rawTarget, testing::HasSubstr("/friends/patients?branchStoreId=&"));
    EXPECT_EQ(list->sectionTitles, std::vector<std::string>{"Z"});
    navigation()->popToViewController(home, false);
    driver.wait(1);

    UserInfo::sharedInstance().setBranchStoreId(std::nullopt);
    auto none = std::make_shared<MemberBaseInfoListVC>();
    navigation()->pushViewController(none, true);
    driver.wait(1);
    EXPECT_EQ(server().requestsTo(apiPath("/friends/patients")).size(), 1u);
    ASSERT_TRUE(none->tableView);
    EXPECT_TRUE(none->sectionTitles.empty());
    EXPECT_FALSE(LoadingView::shareInstance()->isShowing());
}

}  // namespace

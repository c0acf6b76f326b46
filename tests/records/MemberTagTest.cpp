// The member tag screen over HTTPS to the sandbox: the fixed tags' line and
// the count, switching tags off and on with requests naming the tag's name
// (one holding "&", "+" and a blank arrives whole), a refused switch kept as
// tapped, taps in quick succession, a selection other than 0 and 1, who the
// tags are asked for, and the flow of the labels.

#include "app/core/UserInfo.h"
#include "app/records/MemberTagVC.h"
#include "app/ui/LoadingView.h"
#include "platform/net/HTTPClient.h"
#include "tests/records/RecordsAppTest.h"

#include <functional>

namespace recordstest {

namespace {

TEST(MemberTagLinesTest, TheFixedTagsLineAndTheCount) {
    auto tag = [](const char* content) {
        auto made = std::make_shared<MemberTagModel>();
        made->content = content;
        return made;
    };
    EXPECT_EQ(MemberTagVC::systemTagText({}), "系统标签");
    EXPECT_EQ(MemberTagVC::systemTagText({tag("A"), tag("B")}), "系统标签：A，B");
    EXPECT_EQ(MemberTagVC::systemTagText({tag("A"), tag(""), tag("B")}), "系统标签：A，，B");
    EXPECT_EQ(MemberTagVC::countText(3), "共3个标签");
}

TEST(MemberTagLinesTest, TheFlowStartsARowWhereTheNextPositionReachesTheWidth) {
    using platform::CGRect;
    using platform::CGRectMake;
    struct Case {
        std::vector<platform::CGSize> sizes;
        std::vector<CGRect> frames;
        double height;
    };
    for (const Case& c : {
             // 38 + 12 + 38 + 12 = 100: the second label reaches the width.
             Case{{{38, 20}, {38, 20}}, {CGRectMake(0, 0, 38, 20), CGRectMake(0, 32, 38, 20)}, 52},
             Case{{{38, 20}, {37, 20}}, {CGRectMake(0, 0, 38, 20), CGRectMake(50, 0, 37, 20)}, 20},
             // The row step is the height of the label placed just before.
             Case{{{30, 40}, {30, 20}, {50, 20}},
                  {CGRectMake(0, 0, 30, 40), CGRectMake(42, 0, 30, 20), CGRectMake(0, 32, 50, 20)},
                  52},
             Case{{}, {}, 0},
         }) {
        const MemberTagVC::Flow flow = MemberTagVC::flowLayout(c.sizes, 100);
        EXPECT_EQ(flow.frames, c.frames);
        EXPECT_EQ(flow.height, c.height);
    }
}

class MemberTagTest : public RecordsAppTest {
protected:
    void openTags() {
        screen = open<MemberTagVC>("MemberTagVC");
        ASSERT_TRUE(screen);
        ASSERT_TRUE(waitForReplies());
    }
    // The contents of the labels that look switched on.
    std::vector<std::string> switchedOn() const {
        std::vector<std::string> on;
        for (const auto& label : screen->tagLabels)
            if (*label->textColor() == *platform::UIColor::whiteColor()) on.push_back(label->text());
        return on;
    }
    std::vector<std::string> carried(const std::string& patientId) {
        std::vector<std::string> names;
        for (const auto& row : sandboxRows("SELECT tag_name FROM patient_member_tags WHERE patient_id = '" + patientId +
                                           "' ORDER BY tag_name"))
            names.push_back(row.text("tag_name"));
        return names;
    }

    std::shared_ptr<MemberTagVC> screen;
};

TEST_F(MemberTagTest, TheLinesAndTheCount) {
    openTags();
    EXPECT_TRUE(driver.isShowing("会员标签"));
    EXPECT_TRUE(driver.isShowing("共2个标签"));
    EXPECT_TRUE(driver.isShowing("系统标签：老会员，医保"));
    EXPECT_EQ(screen->tagLabels.size(), 5u);
    EXPECT_EQ(switchedOn(), (std::vector<std::string>{"糖尿病", "饮食&运动 + 休息"}));
    EXPECT_TRUE(driver.isShowing("糖尿病 (selected)"));
    EXPECT_FALSE(driver.isShowing("高血压 (selected)"));
    for (const char* content : {"高血压", "高血脂", "慢阻肺"}) EXPECT_TRUE(driver.isShowing(content)) << content;
    driver.back();

    setCurrentPatient("30002");
    openTags();
    EXPECT_TRUE(driver.isShowing("共0个标签"));
    EXPECT_EQ(screen->labelSystemTag->text(), "系统标签");
    EXPECT_TRUE(switchedOn().empty());
}

TEST_F(MemberTagTest, SwitchingOffAndOnSendsTheTagsName) {
    openTags();
    driver.tap("糖尿病");
    EXPECT_TRUE(driver.isShowing("共1个标签"));
    ASSERT_TRUE(waitForReplies());
    EXPECT_EQ(carried("30001"), (std::vector<std::string>{"diet&exercise + rest", "insured", "senior"}));
    driver.tap("高血压");
    ASSERT_TRUE(waitForReplies());
    EXPECT_TRUE(driver.isShowing("共2个标签"));
    EXPECT_EQ(switchedOn(), (std::vector<std::string>{"高血压", "饮食&运动 + 休息"}));
    EXPECT_EQ(screen->tagArray[0]->selected, 1);
    EXPECT_EQ(carried("30001"),
              (std::vector<std::string>{"diet&exercise + rest", "hypertension", "insured", "senior"}));

    // A name holding "&", "+" and a blank reaches the server as one value.
    driver.tap("饮食&运动 + 休息");
    ASSERT_TRUE(waitForReplies());
    EXPECT_EQ(carried("30001"), (std::vector<std::string>{"hypertension", "insured", "senior"}));
    driver.tap("饮食&运动 + 休息");
    ASSERT_TRUE(waitForReplies());
    EXPECT_EQ(carried("30001"),
              (std::vector<std::string>{"diet&exercise + rest", "hypertension", "insured", "senior"}));
    EXPECT_TRUE(driver.isShowing("共2个标签"));
}

// A refused change shows its toast; the tag, its model and the count keep
// what the tap gave them.
TEST_F(MemberTagTest, ARefusedSwitchKeepsWhatTheTapShowed) {
    openTags();
    UserInfo::sharedInstance().setBranchStoreId("1002");
    driver.tap("糖尿病");
    ASSERT_TRUE(waitForReplies());
    EXPECT_TRUE(driver.isShowing("禁止访问"));
    EXPECT_TRUE(driver.isShowing("共1个标签"));
    EXPECT_EQ(switchedOn(), (std::vector<std::string>{"饮食&运动 + 休息"}));
    EXPECT_EQ(screen->tagArray[1]->selected, 0);
    EXPECT_EQ(carried("30001"), (std::vector<std::string>{"diabetes", "diet&exercise + rest", "insured", "senior"}));
}

// Each tap switches the tag at once and sends its change, also while the
// tag's previous change is on its way.
TEST_F(MemberTagTest, EveryTapSwitchesTheTagAndSendsItsChange) {
    openTags();
    screen->tagLabelClickAction(0);
    EXPECT_EQ(screen->selectedCount, 3);
    EXPECT_EQ(switchedOn(), (std::vector<std::string>{"高血压", "糖尿病", "饮食&运动 + 休息"}));
    screen->tagLabelClickAction(0);
    EXPECT_EQ(screen->selectedCount, 2);
    EXPECT_EQ(screen->tagArray[0]->selected, 0);
    EXPECT_EQ(platform::HTTPClient::shared().operationCount(), 2u) << "the set and the clear";
    EXPECT_EQ(switchedOn(), (std::vector<std::string>{"糖尿病", "饮食&运动 + 休息"}));
    ASSERT_TRUE(waitForReplies());
    EXPECT_EQ(switchedOn(), (std::vector<std::string>{"糖尿病", "饮食&运动 + 休息"}));
    EXPECT_TRUE(driver.isShowing("共2个标签"));
    screen->tagLabelClickAction(0);
    ASSERT_TRUE(waitForReplies());
    EXPECT_EQ(screen->selectedCount, 3);
    EXPECT_EQ(carried("30001").size(), 5u);
}

// Only a selection of 1 is switched on; a tap switches a tag of 0 on and any
// other off. Without a current patient nothing is asked.
TEST_F(MemberTagTest, OnlyASelectionOfOneIsSwitchedOn) {
    setCurrentPatient(std::nullopt);
    screen = open<MemberTagVC>("MemberTagVC");
    EXPECT_EQ(platform::HTTPClient::shared().operationCount(), 0u);
    EXPECT_FALSE(LoadingView::shareInstance()->isShowing());
    auto tag = [](const char* name, const char* content, std::optional<std::int64_t> selected) {
        auto made = std::make_shared<MemberTagModel>();
        made->name = name;
        made->content = content;
        made->selected = selected;
        return made;
    };
    auto copd = tag("copd", "慢阻肺", 2);
    screen->listMemberTagModelFinished({copd, tag("diabetes", "糖尿病", 1), tag("hypertension", "高血压", 0)}, {});
    EXPECT_TRUE(driver.isShowing("共1个标签"));
    EXPECT_EQ(switchedOn(), (std::vector<std::string>{"糖尿病"}));
    driver.tap("慢阻肺");
    EXPECT_EQ(copd->selected, 0);
    EXPECT_EQ(platform::HTTPClient::shared().operationCount(), 0u) << "no request without a patient";
    EXPECT_TRUE(driver.isShowing("共0个标签"));
    setCurrentPatient("30001");
    driver.tap("慢阻肺");
    ASSERT_TRUE(waitForReplies());
    EXPECT_EQ(copd->selected, 1);
    EXPECT_TRUE(driver.isShowing("共1个标签"));
    EXPECT_EQ(switchedOn(), (std::vector<std::string>{"慢阻肺", "糖尿病"}));
}

// A failed list leaves the count at 0, the fixed tags' line empty and no tag
// shown; a refusal ends the loading overlay with its toast, a failed
// connection leaves it to its own time-out.
TEST_F(MemberTagTest, AFailedListShowsNoTagsAndTheOverlayFollowsTheFailure) {
    struct Failure {
        const char* name;
        std::function<void()> cause;
        const char* toast;
        bool overlayUntilTimeOut;
    };
    const Failure failures[] = {
        {"refused", [] { UserInfo::sharedInstance().setBranchStoreId("1002"); }, "禁止访问", false},
        {"no connection", [this] { server.reset(); }, "网络错误", true},
    };
    for (const Failure& failure : failures) {
        SCOPED_TRACE(failure.name);
        failure.cause();
        screen = open<MemberTagVC>("MemberTagVC");
        ASSERT_TRUE(waitForReplies());
        EXPECT_TRUE(driver.isShowing(failure.toast));
        driver.wait(1.1);
        EXPECT_EQ(LoadingView::shareInstance()->isShowing(), failure.overlayUntilTimeOut);
        EXPECT_EQ(screen->labelTotalCount->text(), "共0个标签");
        EXPECT_EQ(screen->labelSystemTag->text(), "");
        EXPECT_TRUE(screen->tagLabels.empty());
        driver.wait(9.5);
        EXPECT_EQ(driver.isShowing("请求超时"), failure.overlayUntilTimeOut);
        EXPECT_FALSE(LoadingView::shareInstance()->isShowing());
        driver.back();
        driver.wait(2);
    }
}

// The tags are asked for with the current patient and the staff member's
// store as they are stored: an empty one is sent as it is.
TEST_F(MemberTagTest, AnEmptyStoreIsSentAsItIs) {
    UserInfo::sharedInstance().setBranchStoreId("");
    screen = open<MemberTagVC>("MemberTagVC");
    EXPECT_EQ(platform::HTTPClient::shared().operationCount(), 1u);
    ASSERT_TRUE(waitForReplies());
    EXPECT_TRUE(screen->tagLabels.empty());
}

}  // namespace

}  // namespace recordstest

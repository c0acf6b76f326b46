/*
 * Drives AlertView on a simulated screen and checks the boxes it shows, the closures their buttons
 * run and the message that fades by itself. The class functions show a box with no delegate, while
 * the shared instance keeps a closure that a later box replaces, so the order of calls decides
 * what runs. The tests tap through the driver, move time on with wait or settle, then compare the
 * log. Taking the log also empties it, so the next comparison counts afresh.
 */
#include "app/ui/AlertView.h"

#include "platform/ui/UIViewController.h"
#include "tests/ui/UiTestSupport.h"

using namespace platform;

namespace {

class AlertViewTest : public uitest::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        show(std::make_shared<UIViewController>());
    }

    std::shared_ptr<UIAlertView> topAlert() { return driver.findByType<UIAlertView>(); }

    uitest::CallLog log;
};

TEST_F(AlertViewTest, ClassOperationsShowBoxesWithoutDelegate) {
    AlertView::showAlert("请输入手机号");
    auto box = topAlert();
    EXPECT_EQ(box->title(), "操作信息");
    EXPECT_EQ(box->message(), "请输入手机号");
    EXPECT_EQ(box->numberOfButtons(), 1);
    EXPECT_EQ(box->buttonTitleAtIndex(0), "确定");
    // Without a delegate the tap below has nobody to report to; it just closes the box.
    EXPECT_EQ(box->delegate(), nullptr);
    driver.chooseAlertButton("确定");
    EXPECT_FALSE(driver.isShowing("请输入手机号"));

    AlertView::showAlert("审核中", "知道了");
    EXPECT_EQ(topAlert()->buttonTitleAtIndex(0), "知道了");
}

TEST_F(AlertViewTest, IsEmptyShowsTheMessageOnlyForTheEmptyText) {
    // A single space counts as text: nothing is trimmed, and a false result brings up no box.
    EXPECT_FALSE(AlertView::isEmpty(" ", "请输入姓名"));
    EXPECT_FALSE(driver.isShowing("请输入姓名"));
    EXPECT_TRUE(AlertView::isEmpty("", "请输入姓名"));
    EXPECT_TRUE(driver.isShowing("请输入姓名"));
}

TEST_F(AlertViewTest, CancelRunsNothingAndTheActionButtonRunsTheCompletionOnce) {
    auto alerts = AlertView::sharedInstance();
    alerts->showAlertWithCancel("是否退出", "退出", [this] { log.add("exit"); });
    auto box = topAlert();
    EXPECT_EQ(box->tag(), AlertView::cancelAlertTag);
    EXPECT_EQ(box->buttonTitleAtIndex(0), "取消");
    EXPECT_EQ(box->buttonTitleAtIndex(1), "退出");
    driver.chooseAlertButton("取消");
    // The wait gives a closure that was wrongly scheduled time to reach the log before it is read.
    driver.wait(1);
    EXPECT_TRUE(log.take().empty());

    // Cancel closed the first box, so the box and its closure are set up again for the other
    // button.
    alerts->showAlertWithCancel("是否退出", "退出", [this] { log.add("exit"); });
    driver.chooseAlertButton("退出");
    driver.wait(1);
    EXPECT_EQ(log.take(), std::vector<std::string>{"exit"});
}

TEST_F(AlertViewTest, DelayedCompletionRunsAfterItsDelayAndTheNextBoxHasNone) {
    auto alerts = AlertView::sharedInstance();
    alerts->showAlert("已保存", 2.0, [this] { log.add("first"); });
    driver.chooseAlertButton("确定");
    // The two waits bracket the delay of 2.0 seconds: nothing has run at 1.9, and the closure has
    // run by 2.1.
    driver.wait(1.9);
    EXPECT_TRUE(log.calls.empty());
    driver.wait(0.2);
    EXPECT_EQ(log.take(), std::vector<std::string>{"first"});
    // The delay goes back to 0 after use; otherwise the next box, which is given none, would
    // inherit the two seconds.
    EXPECT_EQ(alerts->delaySecond(), 0);

    alerts->showAlert("已提交", [this] { log.add("second"); });
    driver.chooseAlertButton("确定");
    driver.settle();
    EXPECT_EQ(log.take(), std::vector<std::string>{"second"});
}

TEST_F(AlertViewTest, TheInstanceRunsTheClosureOfTheBoxShownLast) {
    auto alerts = AlertView::sharedInstance();
    alerts->showAlert("第一个", [this] { log.add("first"); });
    auto first = topAlert();
    alerts->showAlert("第二个", [this] { log.add("second"); });
    auto second = topAlert();
    // If both lookups returned the same box, the taps below would prove nothing about the older
    // one.
    ASSERT_NE(first, second);

    // A tap on either box runs the closure of the second.
    first->tapButtonAtIndex(0);
    driver.settle();
    EXPECT_EQ(log.take(), std::vector<std::string>{"second"});
    second->tapButtonAtIndex(0);
    driver.settle();
    EXPECT_EQ(log.take(), std::vector<std::string>{"second"});

    // The closure is looked up when the delay ends: a box shown meanwhile replaced it.
    alerts->showAlert("已保存", 1.0, [this] { log.add("saved"); });
    // This tap starts the one-second wait. The next box is shown before it ends and is never
    // tapped, yet its closure is the one that runs at 1.1 seconds.
    driver.chooseAlertButton("确定");
    alerts->showAlert("已提交", [this] { log.add("sent"); });
    driver.wait(1.1);
    EXPECT_EQ(log.take(), std::vector<std::string>{"sent"});
}

TEST_F(AlertViewTest, FadingMessageSitsAboveTheBottomAndGoesAfterOneAndAHalfSeconds) {
    AlertView::showMessage("网络连接错误");
    // The box fades from the start, so it is read from the window rather than the screen.
    auto box = window->subviews().back();
    auto label = std::dynamic_pointer_cast<UILabel>(box->subviews().at(0));
    ASSERT_TRUE(label);
    EXPECT_EQ(label->text(), "网络连接错误");
    // Six characters measured in 17 points: 102 by 20.4.
    EXPECT_EQ(box->frame(), CGRectMake((375 - 102 - 20) * 0.5, 667 - 50, 122, 20.4 + 10));
    // The label is inset by 10 at the sides and 5 above and below, which is why the box is 122 by
    // 30.4 around it.
    EXPECT_EQ(label->frame(), CGRectMake(10, 5, 102, 20.4));
    EXPECT_TRUE(label->font()->isBold());
    EXPECT_EQ(label->font()->pointSize(), 15);
    EXPECT_EQ(box->layer().cornerRadius, 5);
    // Checks at 1.4 and 1.6 seconds bracket the removal at 1.5.
    driver.wait(1.4);
    EXPECT_EQ(box->superview(), window);
    driver.wait(0.2);
    EXPECT_EQ(box->superview(), nullptr);
}

}  // namespace

/*
 * Drives alert views, action sheets and alert controllers through the screen driver, by visible
 * text as a user would, and checks what the code behind them is told. The fixture puts a plain
 * controller on screen for them to appear over. Delegate calls go through a recorder that turns
 * each into a line of text, so one comparison covers order, index and visibility; controller
 * actions report through lambdas that write to the test's locals.
 */
#include "platform/ui/UIAlertController.h"
#include "platform/ui/UIAlertView.h"
#include "tests/ui/UiTestSupport.h"

using namespace platform;

namespace {

class AlertRecorder : public UIAlertViewDelegate {
public:
    uitest::CallLog log;
    // Visibility is logged as 1 or 0 at the moment of the call: the click must arrive with the
    // alert still up, the dismissal once it is gone.
    void alertViewClickedButtonAtIndex(UIAlertView& alert, int index) override {
        log.add("clicked " + std::to_string(index) + " tag " + std::to_string(alert.tag()) + " visible " +
                std::to_string(alert.isVisible()));
    }
    void alertViewDidDismissWithButtonIndex(UIAlertView& alert, int index) override {
        log.add("dismissed " + std::to_string(index) + " visible " + std::to_string(alert.isVisible()));
    }
};

class AlertTest : public uitest::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        // The tests reach this controller again as the window's root, to add views to it or
        // present from it.
        show(std::make_shared<UIViewController>());
    }
};

TEST_F(AlertTest, AlertViewReportsTheIndexOfTheTappedButton) {
    struct Case {
        std::string cancel;
        std::vector<std::string> others;
        std::string tapped;
        int expectedIndex;
        int expectedCancelIndex;
    };
    // A cancel title takes index 0 and moves the others up by one, so 确定 after 取消 is 1. With an
    // empty cancel title the cancel index is -1 and the others count from 0, which makes 从相册选择 1
    // as well.
    const Case cases[] = {
        {"取消", {"确定"}, "取消", 0, 0},
        {"取消", {"确定"}, "确定", 1, 0},
        {"", {"拍照", "从相册选择"}, "从相册选择", 1, -1},
        {"确定", {}, "确定", 0, 0},
    };
    for (auto& c : cases) {
        auto recorder = std::make_shared<AlertRecorder>();
        auto alert = std::make_shared<UIAlertView>("操作信息", "是否退出", recorder, c.cancel, c.others);
        alert->setTag(999);
        EXPECT_EQ(alert->cancelButtonIndex(), c.expectedCancelIndex);
        alert->show();
        EXPECT_TRUE(driver.isShowing("是否退出"));
        driver.chooseAlertButton(c.tapped);
        std::string index = std::to_string(c.expectedIndex);
        EXPECT_EQ(recorder->log.take(), (std::vector<std::string>{"clicked " + index + " tag 999 visible 1",
                                                                  "dismissed " + index + " visible 0"}))
            << c.tapped;
        EXPECT_FALSE(driver.isShowing("是否退出"));
    }
}

TEST_F(AlertTest, AnAlertHidesAndBlocksTheScreenBelow) {
    auto button = std::make_shared<UIButton>();
    button->setTitle("提交");
    window->rootViewController()->view()->addSubview(button);
    auto alert = std::make_shared<UIAlertView>("操作信息", "请稍候", nullptr, "确定");
    alert->show();
    EXPECT_FALSE(driver.isShowing("提交"));
    // The button is still in the root's view, so the throw comes from the alert over it.
    EXPECT_THROW(driver.tap(button), ScreenDriverError);
    driver.chooseAlertButton("确定");
    EXPECT_TRUE(driver.isShowing("提交"));
}

TEST_F(AlertTest, ActionSheetShowsCancelLastAndRunsTheHandlerAfterClosing) {
    std::vector<std::string> chosen;
    auto sheet = UIAlertController::alertControllerWithTitle("", "选择头像", UIAlertControllerStyle::ActionSheet);
    // Captures the sheet by reference, so its own actions hold no shared pointer back to it.
    auto record = [&](UIAlertAction& action) {
        chosen.push_back(action.title() + (sheet->presentingViewController() ? " open" : " closed"));
    };
    // Added first, yet expected last among the visible texts below: the style places it, not the
    // order of adding.
    sheet->addAction(UIAlertAction::actionWithTitle("取消", UIAlertActionStyle::Cancel, record));
    sheet->addAction(UIAlertAction::actionWithTitle("拍照", UIAlertActionStyle::Default, record));
    sheet->addAction(UIAlertAction::actionWithTitle("从相册选择", UIAlertActionStyle::Default, record));
    auto root = window->rootViewController();
    root->presentViewController(sheet, true);
    driver.settle();
    EXPECT_EQ(driver.visibleTexts(), (std::vector<std::string>{"选择头像", "拍照", "从相册选择", "取消"}));
    EXPECT_TRUE(root->isAppeared());  // an alert does not cover the screen for the lifecycle
    driver.chooseAlertButton("从相册选择");
    EXPECT_EQ(chosen, (std::vector<std::string>{"从相册选择 closed"}));
    EXPECT_EQ(root->presentedViewController(), nullptr);
}

TEST_F(AlertTest, AlertControllerTextFieldsTakeTyping) {
    auto alert = UIAlertController::alertControllerWithTitle("修改昵称", "", UIAlertControllerStyle::Alert);
    alert->addTextFieldWithConfigurationHandler([](UITextField& field) { field.setPlaceholder("昵称"); });
    std::string entered;
    // Reads the field only when the action runs, so the text typed after this set-up is what
    // arrives.
    alert->addAction(UIAlertAction::actionWithTitle("确定", UIAlertActionStyle::Default,
                                                    [&](UIAlertAction&) { entered = alert->textFields()[0]->text(); }));
    window->rootViewController()->presentViewController(alert, false);
    driver.typeText("昵称", "小薇");
    driver.chooseAlertButton("确定");
    EXPECT_EQ(entered, "小薇");
}

}  // namespace

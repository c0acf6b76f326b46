/*
 * Checks the screen driver and the renderer themselves, using small forms whose layout is known
 * exactly. The driver finds a view by text, identifier, type or item number and throws
 * ScreenDriverError when a touch could not land, while the renderer prints the visible views as
 * numbered or plain lines in reading order. The form fixtures place their screen in a navigation
 * controller and record what its controls receive, so a test can show that a refused action had no
 * effect. Many expected strings contain coordinates that follow from the frames and scroll offsets
 * set here, so a layout change has to be carried over to them.
 */
#include "platform/ui/ScreenRenderer.h"
#include "platform/ui/UIAlertView.h"
#include "platform/ui/UIBarButtonItem.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/UIPickerView.h"
#include "platform/ui/UIScrollView.h"
#include "platform/ui/UISwitch.h"
#include "platform/ui/UITextField.h"
#include "platform/ui/UITextView.h"
#include "tests/ui/FormScreen.h"
#include "tests/ui/UiTestSupport.h"

using namespace platform;

namespace {

// The message of the driver's refusal, without the screen after it.
std::string refusal(const std::function<void()>& action) {
    try {
        // Other exceptions are not caught here, so they fail the calling test instead of passing
        // for a refusal.
        action();
    } catch (const ScreenDriverError& error) {
        std::string message = error.what();
        // Without a line break find() gives npos, and substr then returns the whole message.
        return message.substr(0, message.find('\n'));
    }
    // An action that goes through returns this text, so the caller's comparison fails and shows
    // why.
    return "(not refused)";
}

// Keeps a pointer to the form beside the driver, so tests can look at its fields and its count of
// submissions directly.
class FormTest : public uitest::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        form = std::make_shared<formscreen::FormScreen>();
        show(std::make_shared<UINavigationController>(form));
    }
    std::shared_ptr<formscreen::FormScreen> form;
};

TEST_F(FormTest, TheFormChecksBothFieldsAndAnswersWithAnAlert) {
    EXPECT_EQ(driver.screenText(), "label 登记\nfield <姓名>\nfield <手机号>\nbutton [提交]\n");
    // Both fields are still empty, and the form asks for the name first.
    driver.tap("提交");
    EXPECT_TRUE(driver.isShowing("请输入姓名"));
    driver.chooseAlertButton("确定");

    driver.typeText("姓名", "王小明");
    driver.pressReturn();  // moves on to the mobile number
    EXPECT_TRUE(form->phoneField->isFirstResponder());
    EXPECT_EQ(driver.screenText(true),
              "1. label 登记\n2. field 王小明\n3. field <手机号> (editing)\n4. button [提交]\n");
    driver.typeText("手机号", "138-0013-8000x9");  // only digits are taken, at most 11
    // The hyphens and the x are dropped, leaving the twelve digits 138001380009; the limit of 11
    // then cuts off the final 9.
    EXPECT_EQ(form->phoneField->text(), "13800138000");
    driver.tap("提交");
    // The list holds nothing but the alert's title, message and button, because the alert covers
    // the form.
    EXPECT_EQ(driver.visibleTexts(), (std::vector<std::string>{"提交成功", "王小明 13800138000", "确定"}));
    driver.chooseAlertButton("确定");
    // The first attempt counts too, although it ended in the request for a name.
    EXPECT_EQ(form->submissions, 2);
    EXPECT_FALSE(driver.isShowing("提交成功"));
}

TEST_F(FormTest, FailedFindsSayWhatWasOnScreen) {
    try {
        driver.tap("登录");
        // FAIL() records the failure and returns from the test; it does not throw something that
        // the handler below would take for a refusal.
        FAIL() << "the find should fail";
    } catch (const ScreenDriverError& error) {
        std::string message = error.what();
        EXPECT_NE(message.find("nothing on screen shows \"登录\""), std::string::npos);
        // The error carries the numbered screen listing, so a failed find can be understood
        // without running it again.
        EXPECT_NE(message.find("4. button [提交]"), std::string::npos) << message;
    }
    form->submitButton->setEnabled(false);
    EXPECT_THROW(driver.tap("提交"), ScreenDriverError);
    // The button is enabled again so that the next refusal can come from its parent alone.
    form->submitButton->setEnabled(true);
    form->view()->setUserInteractionEnabled(false);  // a parent that takes no touches blocks its buttons
    EXPECT_THROW(driver.tap("提交"), ScreenDriverError);
    // None of the three refused taps got through to the form.
    EXPECT_EQ(form->submissions, 0);
    EXPECT_THROW(driver.findById("back"), ScreenDriverError);  // the root screen has no back button
}

TEST_F(FormTest, BackGoesToThePreviousScreen) {
    auto next = std::make_shared<UIViewController>();
    next->setTitle("详情");
    form->navigationController()->pushViewController(next, true);
    // The push is animated, so it has to run to its end before the new screen is examined.
    driver.settle();
    EXPECT_TRUE(driver.isShowing("详情"));
    EXPECT_TRUE(driver.isShowing("返回"));
    // The identifier "back" leads to the navigation bar's own button, the same object and not one
    // that merely looks alike.
    EXPECT_EQ(driver.findById("back"), form->navigationController()->navigationBar()->backButton());
    driver.back();
    EXPECT_TRUE(driver.isShowing("登记"));
    EXPECT_THROW(driver.back(), ScreenDriverError);  // the root has no way back
}

// A screen whose left item is a custom view: a back button with the title
// beside it, and a text area.
TEST_F(FormTest, BackTapsTheBackButtonOfACustomLeftItemAndClearEmptiesATextView) {
    auto next = std::make_shared<UIViewController>();
    auto bar = std::make_shared<UIView>(CGRectMake(0, 0, 100, 40));
    auto backButton = std::make_shared<UIButton>();
    backButton->setFrame(CGRectMake(0, 10, 20, 20));
    // The button has neither title nor picture, so this label is what marks it as the way back.
    backButton->setAccessibilityLabel("返回");
    // The screen owns its left item, which owns the button and this closure. A strong pointer in
    // the closure would close the circle and keep the screen alive.
    std::weak_ptr<UIViewController> weak = next;
    backButton->addTarget(UIControlEvents::TouchUpInside, [weak] {
        if (auto screen = weak.lock()) screen->navigationController()->popViewControllerAnimated(true);
    });
    bar->addSubview(backButton);
    auto title = std::make_shared<UILabel>(CGRectMake(40, 10, 60, 20));
    title->setText("详情");
    bar->addSubview(title);
    next->navigationItem().setLeftBarButtonItem(UIBarButtonItem::withCustomView(bar));
    auto text = std::make_shared<UITextView>(CGRectMake(0, 100, 300, 40));
    text->setText("写好的话");
    next->view()->addSubview(text);
    form->navigationController()->pushViewController(next, true);
    driver.settle();

    // Clearing works as a user would do it, so the text view has the focus afterwards. Going back
    // then has to work while it is still being edited.
    driver.clearText(text);
    EXPECT_EQ(text->text(), "");
    EXPECT_TRUE(text->isFirstResponder());
    driver.back();
    EXPECT_EQ(form->navigationController()->topViewController(), form);
}

// Going back is a finger on what the bar shows on its left, whatever it is:
// while something covers it (a message box over the bar), back is refused
// with what covers it and the screen stays.
TEST_F(FormTest, BackIsRefusedWhileSomethingCoversTheWayBack) {
    // Each case fills in the left item of a fresh screen. The function receives the action that
    // goes back, and a case may ignore it.
    struct Case {
        const char* name;
        std::function<void(UINavigationItem&, std::function<void()>)> leftItem;  // given what goes back
    };
    // The first case leaves the item untouched so that the bar shows its own back button; the
    // other two replace that button with an item of their own.
    const Case cases[] = {
        {"the bar's back button", [](UINavigationItem&, std::function<void()>) {}},
        {"a left item with a picture",
         [](UINavigationItem& item, std::function<void()> goBack) {
             item.setLeftBarButtonItem(UIBarButtonItem::withImage(UIImage::imageWithColor(*UIColor::whiteColor()),
                                                                  UIBarButtonItemStyle::Plain, std::move(goBack)));
         }},
        {"a custom left view holding the back button",
         [](UINavigationItem& item, std::function<void()> goBack) {
             auto holder = std::make_shared<UIView>(CGRectMake(0, 0, 100, 40));
             auto button = std::make_shared<UIButton>();
             button->setFrame(CGRectMake(0, 10, 20, 20));
             button->setAccessibilityLabel("返回");
             button->addTarget(UIControlEvents::TouchUpInside, std::move(goBack));
             holder->addSubview(button);
             item.setLeftBarButtonItem(UIBarButtonItem::withCustomView(holder));
         }},
    };
    auto navigation = form->navigationController();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto next = std::make_shared<UIViewController>();
        next->setTitle("详情");
        // The closure may be stored in a screen that the navigation controller holds, so it refers
        // back to the controller weakly.
        std::weak_ptr<UINavigationController> weak = navigation;
        c.leftItem(next->navigationItem(), [weak] {
            if (auto nav = weak.lock()) nav->popViewControllerAnimated(true);
        });
        navigation->pushViewController(next, true);
        // The navigation bar reaches from 20 to 64, so a box 120 points high covers it completely.
        // Being added to the window, it lies above the bar.
        auto message = std::make_shared<UIView>(CGRectMake(0, 0, 375, 120));
        message->setAccessibilityIdentifier("message");
        window->addSubview(message);
        // The push has to be finished before going back is tried, so that the box is the one thing
        // in the way.
        driver.settle();
        const std::string refused = refusal([&] { driver.back(); });
        // The start of the message names the covered item and differs between the cases, so the
        // comparison begins after it.
        EXPECT_NE(refused.find(" is covered by UIView \"message\" (0,0 375x120): a finger cannot reach it"),
                  std::string::npos)
            << refused;
        EXPECT_EQ(navigation->topViewController(), next);
        message->removeFromSuperview();
        // With the box gone the same call succeeds, and it also returns to the root from which the
        // next case starts.
        driver.back();
        EXPECT_EQ(navigation->topViewController(), form);
    }
}

// A sign-in screen with the traps of a real one: the navigation bar's title
// and the button say the same, the password field's side button hides while
// the field is edited, a row is a control with labels inside, and a plain
// label takes no taps.
class SignInScreen : public UIViewController {
public:
    void viewDidLoad() override {
        setTitle("登录");
        auto root = view();
        password = std::make_shared<UITextField>(CGRectMake(15, 80, 345, 45));
        password->setPlaceholder("填写密码");
        forget = std::make_shared<UIButton>();
        forget->setFrame(CGRectMake(0, 0, 22.5, 15));
        forget->setAccessibilityLabel("忘记密码");
        // The screen owns the buttons and therefore their closures, so capturing this makes no
        // ownership circle.
        forget->addTarget(UIControlEvents::TouchUpInside, [this] { calls.add("forget"); });
        password->setRightView(forget);
        // The button counts as visible until the field takes the focus, which the test of item
        // numbers relies on.
        password->setRightViewMode(UITextFieldViewMode::UnlessEditing);
        root->addSubview(password);
        login = std::make_shared<UIButton>();
        login->setFrame(CGRectMake(15, 145, 345, 44));
        login->setTitle("登录");
        login->addTarget(UIControlEvents::TouchUpInside, [this] { calls.add("login"); });
        root->addSubview(login);
        // The label has no action of its own. A tap at its centre, 45 points across and 37.5 down
        // inside the row, belongs to the row.
        auto row = std::make_shared<UIControl>(CGRectMake(0, 200, 375, 75));
        auto rowTitle = std::make_shared<UILabel>(CGRectMake(15, 30, 60, 15));
        rowTitle->setText("头像");
        row->addSubview(rowTitle);
        row->addTarget(UIControlEvents::TouchUpInside, [this] { calls.add("row"); });
        root->addSubview(row);
        auto note = std::make_shared<UILabel>(CGRectMake(15, 300, 345, 15));
        note->setText("欢迎使用");
        root->addSubview(note);
    }
    std::shared_ptr<UITextField> password;
    std::shared_ptr<UIButton> forget, login;
    uitest::CallLog calls;
};

class SignInTest : public uitest::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        screen = std::make_shared<SignInScreen>();
        show(std::make_shared<UINavigationController>(screen));
    }
    std::shared_ptr<SignInScreen> screen;
};

TEST_F(SignInTest, TapByTextActsOnTheControlAUserMeans) {
    driver.tap("登录");  // the button, not the navigation bar's title above it
    // The log entry is "row", which shows that the tap went up from the label to the control
    // around it.
    driver.tap("头像");  // a label inside a row: the row
    driver.tap("忘记密码");
    EXPECT_EQ(screen->calls.take(), (std::vector<std::string>{"login", "row", "forget"}));
}

TEST_F(SignInTest, ATapThatReachesNothingTappableFailsAndSaysWhy) {
    try {
        driver.tap("欢迎使用");
        FAIL() << "a plain label takes no tap";
    } catch (const ScreenDriverError& error) {
        EXPECT_NE(std::string(error.what()).find("nothing takes the tap on label \"欢迎使用\""), std::string::npos)
            << error.what();
    }
    // The button keeps its title and place but loses its size. The search by text must still mean
    // the button and report the missing size, not fall back to the bar's title with the same
    // words.
    screen->login->setFrame(CGRectMake(15, 145, 0, 0));
    try {
        driver.tap("登录");
        FAIL() << "a button of no size cannot be touched";
    } catch (const ScreenDriverError& error) {
        EXPECT_NE(std::string(error.what()).find("has no size on screen"), std::string::npos) << error.what();
    }
    // Neither attempt may have set off an action, including that of another control nearby.
    EXPECT_TRUE(screen->calls.take().empty());
}

TEST_F(SignInTest, ItemNumbersStayWhileAFieldHasTheFocus) {
    const std::string unfocused = driver.screenText(true);
    EXPECT_EQ(unfocused,
              "1. label 登录\n2. field <填写密码>\n3. button [忘记密码]\n4. button [登录]\n5. label 头像\n"
              "6. label 欢迎使用\n");
    // Item 2 is the password field, and typing into it gives it the focus.
    driver.typeText(driver.itemNumbered(2), "123");
    // The side button hides while the field is edited; the numbers after it stay.
    EXPECT_EQ(driver.screenText(true),
              "1. label 登录\n2. field 123 (editing)\n4. button [登录]\n5. label 头像\n6. label 欢迎使用\n");
    // Number 4 still means the sign-in button although number 3 has left the listing, so a number
    // read before the focus changed can be used after it.
    driver.tap(driver.itemNumbered(4));
    EXPECT_EQ(screen->calls.take(), (std::vector<std::string>{"login"}));
    // The number of a hidden item is refused rather than passed on to a neighbour.
    EXPECT_THROW(driver.itemNumbered(3), ScreenDriverError);
}

// Starts from the base fixture without a screen of its own, so each test shows the root controller
// it needs.
class RendererTest : public uitest::UiTest {};

TEST_F(RendererTest, PrintsTheVisibleViewsInReadingOrder) {
    auto root = std::make_shared<UIViewController>();
    show(root);
    auto view = root->view();
    // Views are added in a different order from the one expected in the output, so the listing
    // cannot simply follow the order of subviews.
    auto add = [&](std::shared_ptr<UIView> v, CGRect frame) {
        v->setFrame(frame);
        view->addSubview(v);
        return v;
    };
    auto right = std::make_shared<UILabel>();
    right->setText("当日积分");
    // Added before its left neighbour on the same line at y 300, yet it has to be printed after
    // it.
    add(right, CGRectMake(200, 300, 100, 13));
    auto left = std::make_shared<UILabel>();
    left->setText("当日测量");
    add(left, CGRectMake(0, 300, 100, 13));
    auto title = std::make_shared<UILabel>();
    title->setText("欢迎");
    add(title, CGRectMake(0, 15, 375, 11));
    auto hidden = std::make_shared<UILabel>();
    hidden->setText("隐藏");
    hidden->setHidden(true);
    add(hidden, CGRectMake(0, 0, 10, 10));
    auto offscreen = std::make_shared<UILabel>();
    offscreen->setText("屏幕外");
    // The window is 375 points wide, so a view starting at 400 lies wholly outside and must be
    // missing, just like the hidden label.
    add(offscreen, CGRectMake(400, 0, 10, 10));
    auto toggle = std::make_shared<UISwitch>();
    add(toggle, CGRectMake(300, 100, 51, 31));
    auto button = std::make_shared<UIButton>();
    button->setTitle("进入会员服务");
    button->setEnabled(false);
    add(button, CGRectMake(15, 200, 345, 44));
    auto back = std::make_shared<UIButton>();
    // A button without a title is printed with the name of its picture, and the same goes for a
    // background picture further down.
    back->setImage(UIImage::imageNamed("NavBack"));
    add(back, CGRectMake(0, 50, 44, 44));
    auto forget = std::make_shared<UIButton>();
    forget->setBackgroundImage(UIImage::imageNamed("ForgetPwd"));
    add(forget, CGRectMake(300, 50, 22.5, 15));
    auto share = std::make_shared<UIButton>();
    share->setBackgroundImage(UIImage::imageWithColor(*UIColor::blueColor()));
    // The plain colour has no picture name to print, so the accessibility label describes the
    // button.
    share->setAccessibilityLabel("分享");
    add(share, CGRectMake(340, 50, 30, 30));
    auto toast = std::make_shared<UILabel>();
    toast->setText("已保存");
    toast->setFrame(CGRectMake(100, 600, 175, 30));
    window->addSubview(toast);  // an overlay above the screen

    // Lines run from top to bottom and, at equal height, from left to right: at y 50 the buttons
    // at x 0, 300 and 340 become items 2, 3 and 4. The toast from the window comes last.
    EXPECT_EQ(ScreenRenderer::render(*window, true),
              "1. label 欢迎\n"
              "2. button [image NavBack]\n"
              "3. button [image ForgetPwd]\n"
              "4. button [分享]\n"
              "5. switch off\n"
              "6. button [进入会员服务] (disabled)\n"
              "7. label 当日测量\n"
              "8. label 当日积分\n"
              "9. label 已保存\n");
    // With the second argument set, a line ends with the frame as origin and size.
    EXPECT_EQ(ScreenRenderer::line(ScreenRenderer::items(*window)[0], true), "label 欢迎 (0,15 375x11)");
    // Seven characters are exactly "UIView" and its line break, so the comparison covers the root
    // line of the tree and nothing below it.
    EXPECT_EQ(ScreenRenderer::renderTree(*button->superview()).substr(0, 7), "UIView\n");
}

TEST_F(RendererTest, AFadingMessageIsOnScreenUntilItsFadeHasRun) {
    show(std::make_shared<UIViewController>());
    auto box = std::make_shared<UIView>(CGRectMake(100, 600, 175, 30));
    box->setAccessibilityIdentifier("message");
    auto label = std::make_shared<UILabel>(CGRectMake(10, 5, 150, 20));
    label->setText("网络错误");
    box->addSubview(label);
    window->addSubview(box);
    // The alpha is changed inside the animation, so the box is to count as visible while the 1.5
    // seconds run.
    UIView::animateWithDuration(1.5, [box] { box->setAlpha(0); });
    // Settling must not use up the fade: the message is still expected on screen after it.
    driver.settle();

    EXPECT_EQ(ScreenRenderer::render(*window), "label 网络错误\n");
    EXPECT_TRUE(driver.isShowing("网络错误"));
    EXPECT_EQ(driver.findById("message"), box);
    // 1.49 seconds stop just short of the end and the next 0.01 completes the 1.5, which fixes the
    // moment of disappearance.
    driver.wait(1.49);
    EXPECT_TRUE(driver.isShowing("网络错误"));
    driver.wait(0.01);
    // Renderer and driver agree: gone for both.
    EXPECT_EQ(ScreenRenderer::render(*window), "");
    EXPECT_FALSE(driver.isShowing("网络错误"));
    EXPECT_THROW(driver.findById("message"), ScreenDriverError);
    // The label inside the box is gone for a search by type too, although just its parent became
    // transparent.
    EXPECT_THROW(driver.findByType<UILabel>(), ScreenDriverError);
}

// One column of three rows, titled "2020年" to "2022年", which also notes the choices it is told
// about.
class Wheel : public UIPickerViewDataSource, public UIPickerViewDelegate {
public:
    std::vector<std::string> picked;
    int numberOfComponentsInPickerView(UIPickerView&) override { return 1; }
    int numberOfRowsInComponent(UIPickerView&, int) override { return 3; }
    std::string titleForRow(UIPickerView&, int row, int) override { return std::to_string(2020 + row) + "年"; }
    // The title is asked for through the picker, so the record holds what the user sees rather
    // than a row number.
    void didSelectRow(UIPickerView& picker, int row, int) override { picked.push_back(picker.titleForRow(row, 0)); }
};

// A long form as a user meets it. The screen starts under the see-through
// navigation bar, and its scroll view starts scrolled down a little: the
// submit button lies under the bar, the note, the wheel, the date and the
// save button below the screen's bottom edge.
class LongFormScreen : public UIViewController {
public:
    void viewDidLoad() override {
        setTitle("长表单");
        scroll = std::make_shared<UIScrollView>(CGRectMake(0, 0, 375, 667));
        // The content is 1500 points high in a view of 667, so the offset can grow to 833, enough
        // for the 800 used by the tests.
        scroll->setContentSize(CGSizeMake(375, 1500));
        view()->addSubview(scroll);
        submit = addButton("提交", 100);
        note = std::make_shared<UITextField>(CGRectMake(15, 800, 345, 40));
        note->setPlaceholder("备注");
        scroll->addSubview(note);
        wheel = std::make_shared<UIPickerView>();
        wheel->setFrame(CGRectMake(0, 900, 375, 160));
        wheel->setDataSource(kinds);
        wheel->setDelegate(kinds);
        scroll->addSubview(wheel);
        date = std::make_shared<UIDatePicker>();
        date->setFrame(CGRectMake(0, 1080, 375, 160));
        date->addTarget(UIControlEvents::ValueChanged, [this] { calls.add("date"); });
        scroll->addSubview(date);
        save = addButton("保存", 1300);
        // The offset moves everything up by 80. The submit button at 100 then appears at 20 and
        // ends at 60, inside the bar's range from 20 to 64.
        scroll->setContentOffset({0, 80});
    }
    std::shared_ptr<UIButton> addButton(const std::string& title, CGFloat y) {
        auto button = std::make_shared<UIButton>();
        button->setTitle(title);
        button->setFrame(CGRectMake(15, y, 345, 40));
        // The title is captured by copy, because the parameter is a reference that may not outlive
        // this call. The log then names the button that was tapped.
        button->addTarget(UIControlEvents::TouchUpInside, [this, title] { calls.add(title); });
        scroll->addSubview(button);
        return button;
    }
    std::shared_ptr<UIScrollView> scroll;
    std::shared_ptr<UIButton> submit, save;
    std::shared_ptr<UITextField> note;
    std::shared_ptr<UIPickerView> wheel;
    std::shared_ptr<UIDatePicker> date;
    // Made together with the screen, so it exists when viewDidLoad hands it to the wheel as both
    // data source and delegate.
    std::shared_ptr<Wheel> kinds = std::make_shared<Wheel>();
    uitest::CallLog calls;
};

class ReachTest : public uitest::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        form = std::make_shared<LongFormScreen>();
        show(std::make_shared<UINavigationController>(form));
    }
    std::shared_ptr<LongFormScreen> form;
};

TEST_F(ReachTest, WhatAFingerCannotReachIsRefusedWithWhereItIsAndWhatCoversIt) {
    // Positions in these messages are those on the screen: content position 100 less the offset of
    // 80 gives 20.
    const std::string underTheBar =
        "button \"提交\" at (15,20 345x40) is covered by UINavigationBar (0,20 375x44): a finger cannot reach it";
    // The note at 800 appears at 720, already below the edge at 667. In the same way the wheel
    // moves from 900 to 820 and the save button from 1300 to 1220.
    const std::string noteBelow =
        "field \"<备注>\" at (15,720 345x40) lies below the screen's bottom edge (667): a finger cannot reach it";
    const std::string wheelBelow =
        "picker \"2020年\" at (0,820 375x160) lies below the screen's bottom edge (667): a finger cannot reach it";
    // Just the end of this message is compared, so the date shown by the picker does not matter.
    const std::string dateBelow = "lies below the screen's bottom edge (667): a finger cannot reach it";
    const std::string saveBelow =
        "button \"保存\" at (15,1220 345x40) lies below the screen's bottom edge (667): a finger cannot reach it";
    // The same covered button is tried with a tap, a long press and a held press, since every way
    // of touching it has to be refused.
    const std::pair<std::function<void()>, std::string> cases[] = {
        {[&] { driver.tap("提交"); }, underTheBar},
        {[&] { driver.longPress(form->submit); }, underTheBar},
        {[&] { driver.press(form->submit); }, underTheBar},
        {[&] { driver.typeText(form->note, "饭后"); }, noteBelow},
        {[&] { driver.pickRow(form->wheel, 1); }, wheelBelow},
        {[&] { driver.pickDate(form->date, std::chrono::system_clock::from_time_t(1700000000)); }, dateBelow},
        {[&] { driver.tap(form->save); }, saveBelow},
    };
    for (const auto& [action, message] : cases) {
        const std::string refused = refusal(action);
        EXPECT_NE(refused.find(message), std::string::npos) << refused;
        // A refused press must not leave the driver with a finger down, or the next gesture would
        // begin in the wrong state.
        EXPECT_FALSE(driver.isPressing());
    }
    // A refusal has to come before any effect: no action was sent, no row was chosen and no text
    // was entered.
    EXPECT_TRUE(form->calls.take().empty());
    EXPECT_TRUE(form->kinds->picked.empty());
    EXPECT_EQ(form->note->text(), "");

    // A user scrolls back up to the button, then down to the rest.
    driver.scroll(form->scroll, 0, -80);
    driver.tap("提交");
    // At offset 400 the note appears at 400, and the wheel covers 500 to 660, just above the edge
    // at 667.
    driver.scroll(form->scroll, 0, 400);
    driver.typeText(form->note, "饭后");
    driver.pickRow(form->wheel, 1);
    // The offset is now 800, which puts the date picker at 280 and the save button at 500.
    driver.scroll(form->scroll, 0, 400);
    driver.pickDate(form->date, std::chrono::system_clock::from_time_t(1700000000));
    driver.tap(form->save);
    EXPECT_EQ(form->calls.take(), (std::vector<std::string>{"提交", "date", "保存"}));
    EXPECT_EQ(form->kinds->picked, (std::vector<std::string>{"2021年"}));
    EXPECT_EQ(form->note->text(), "饭后");
}

TEST_F(ReachTest, AnAlertCoversTheScreenUnderIt) {
    // The button is moved out from under the navigation bar first, so that the alert is what
    // covers it.
    driver.scroll(form->scroll, 0, -80);
    auto alert = std::make_shared<UIAlertView>("提示", "正在保存", nullptr, "确定");
    alert->show();
    driver.settle();
    EXPECT_FALSE(driver.isShowing("提交"));
    // The button is passed as an object, because the driver no longer shows its text while the
    // alert is up.
    EXPECT_EQ(refusal([&] { driver.tap(form->submit); }),
              "button \"提交\" at (15,100 345x40) is covered by UIAlertView (0,0 375x667): a finger cannot reach it");
    driver.chooseAlertButton("确定");
    // Once the alert is answered, the same button takes the tap without further scrolling.
    driver.tap(form->submit);
    EXPECT_EQ(form->calls.take(), (std::vector<std::string>{"提交"}));
}

TEST_F(ReachTest, TheScreenMarksWhatAFingerCannotReach) {
    // Held by a box that has no height: shown, but no touch gets into the box.
    auto box = std::make_shared<UIView>(CGRectMake(0, 200, 375, 0));
    box->setAccessibilityIdentifier("tools");
    auto share = std::make_shared<UIButton>();
    share->setTitle("分享");
    share->setFrame(CGRectMake(15, 0, 100, 30));
    box->addSubview(share);
    // The box belongs to the screen's view and not to the scroll view, so it stays at 200 when the
    // form scrolls.
    form->view()->addSubview(box);
    // A loading box over the middle of the screen, outside the screen's own views.
    auto loading = std::make_shared<UIView>(CGRectMake(100, 250, 175, 100));
    loading->setAccessibilityIdentifier("loading");
    window->addSubview(loading);
    auto under = std::make_shared<UILabel>(CGRectMake(120, 300, 100, 20));
    under->setText("加载中的内容");
    form->view()->addSubview(under);
    // A label its screen never gave a size: it paints nothing.
    auto unsized = std::make_shared<UILabel>(CGRectMake(15, 400, 0, 0));
    unsized->setText("未排版");
    form->view()->addSubview(unsized);
    driver.settle();

    // The marks give the reason an item cannot be touched: something on top of it, a parent it
    // lies outside of, or no size. The items are still listed, since they remain part of the
    // screen.
    EXPECT_EQ(driver.screenText(),
              "button [提交] [covered by UINavigationBar]\n"
              "label 长表单\n"
              "button [分享] [outside UIView \"tools\" (0,200 375x0)]\n"
              "label 加载中的内容 [covered by UIView \"loading\"]\n"
              "label 未排版 [no size]\n");
    // The message names both the button's place on the screen and the parent that stops the touch.
    EXPECT_EQ(refusal([&] { driver.tap("分享"); }),
              "button \"分享\" at (15,200 100x30) lies outside UIView \"tools\" (0,200 375x0), where touches do not "
              "reach: a finger cannot reach it");
    // Two obstacles are taken away here, the loading box and the bar over the submit button. The
    // other two marks come from the layout itself and stay.
    loading->removeFromSuperview();
    driver.scroll(form->scroll, 0, -80);
    // The submit button has moved from 20 to 100, so it is now listed after the bar's title
    // instead of before it.
    EXPECT_EQ(driver.screenText(), "label 长表单\nbutton [提交]\nbutton [分享] [outside UIView \"tools\" (0,200 375x0)]\nlabel 加载中的内容\nlabel 未排版 [no size]\n");
}

TEST_F(RendererTest, PickersShowTheirChoiceAndTellTheDelegate) {
    auto root = std::make_shared<UIViewController>();
    show(root);
    auto picker = std::make_shared<UIPickerView>();
    auto wheel = std::make_shared<Wheel>();
    picker->setDataSource(wheel);
    picker->setDelegate(wheel);
    root->view()->addSubview(picker);
    // Row 0 is shown before anyone has made a choice.
    EXPECT_TRUE(driver.isShowing("2020年"));
    driver.pickRow(driver.findByType<UIPickerView>(), 2);
    EXPECT_EQ(wheel->picked, (std::vector<std::string>{"2022年"}));
    EXPECT_TRUE(driver.isShowing("2022年"));
    // Three rows have the indexes 0 to 2, so 3 is refused.
    EXPECT_THROW(driver.pickRow(picker, 3), ScreenDriverError);

    auto datePicker = std::make_shared<UIDatePicker>();
    datePicker->datePickerMode = UIDatePickerMode::Date;
    // A fixed time keeps the test independent of the day on which it runs.
    auto day = std::chrono::system_clock::from_time_t(1700000000);
    datePicker->minimumDate = day;
    int changes = 0;
    datePicker->addTarget(UIControlEvents::ValueChanged, [&] { ++changes; });
    root->view()->addSubview(datePicker);
    // Two days before the minimum is moved up to the minimum. The listener is still told once, so
    // code behind it must read the date from the picker.
    driver.pickDate(datePicker, day - std::chrono::hours(48));
    EXPECT_EQ(datePicker->date(), day);  // kept within the range
    EXPECT_EQ(changes, 1);
    // The upper limit lies one day after the minimum, so a choice three days after it is brought
    // back to that limit and reported as the second change.
    datePicker->maximumDate = day + std::chrono::hours(24);
    driver.pickDate(datePicker, day + std::chrono::hours(72));
    EXPECT_EQ(datePicker->date(), *datePicker->maximumDate);
    EXPECT_EQ(changes, 2);
}

}  // namespace

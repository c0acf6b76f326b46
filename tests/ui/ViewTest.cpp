/*
 * Exercises the view layer from the bottom up: the view tree and its geometry, fades, buttons,
 * text inputs with their delegates, the keyboard, layout passes and resizing. Many tests build
 * views by hand and question them directly; those that need a screen show a controller, then tap
 * and settle through the driver. Time is the loop's virtual clock, so an animation moves on when a
 * test advances or settles, not while it waits. The loop, the application and the notification
 * centre are shared between tests: the fixture resets the first two, and a test that adds
 * observers removes them itself. The thread test at the end stands outside the fixture and resets
 * the loop on its own.
 */
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UIKeyboard.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UITextField.h"
#include "platform/ui/UITextView.h"
#include "platform/ui/UIViewController.h"
#include "tests/ui/UiTestSupport.h"

#include <thread>

using namespace platform;

namespace {

class ViewTest : public uitest::UiTest {};

// Lists the direct subviews' tags from back to front, so one comparison checks both membership and
// order.
std::vector<int> tags(const UIView& view) {
    std::vector<int> result;
    for (auto& v : view.subviews()) result.push_back(v->tag());
    return result;
}

TEST_F(ViewTest, SubviewsKeepTheirOrderAndParent) {
    auto parent = std::make_shared<UIView>(CGRectMake(0, 0, 100, 100));
    std::vector<std::shared_ptr<UIView>> children;
    for (int i = 1; i <= 3; ++i) {
        children.push_back(std::make_shared<UIView>());
        children.back()->setTag(i);
        parent->addSubview(children.back());
    }
    EXPECT_EQ(tags(*parent), (std::vector<int>{1, 2, 3}));
    // The front is the end of the list: 1, 2, 3 becomes 2, 3, 1, and sending the same view to the
    // back restores the first order.
    parent->bringSubviewToFront(children[0]);
    EXPECT_EQ(tags(*parent), (std::vector<int>{2, 3, 1}));
    parent->sendSubviewToBack(children[0]);
    EXPECT_EQ(tags(*parent), (std::vector<int>{1, 2, 3}));
    children[1]->removeFromSuperview();
    EXPECT_EQ(tags(*parent), (std::vector<int>{1, 3}));
    EXPECT_EQ(children[1]->superview(), nullptr);
    auto other = std::make_shared<UIView>();
    other->addSubview(children[2]);  // moving takes it from its old parent
    EXPECT_EQ(tags(*parent), (std::vector<int>{1}));
    EXPECT_EQ(children[2]->superview(), other);
    // Tag 3 now sits three levels down (parent, children[0], other, children[2]), so the lookup
    // and the descendant check must go deeper than the direct subviews.
    children[0]->addSubview(other);
    EXPECT_EQ(parent->viewWithTag(3), children[2]);
    EXPECT_TRUE(children[2]->isDescendantOfView(*parent));
}

TEST_F(ViewTest, GeometryConvertsThroughScrolledParents) {
    auto parent = std::make_shared<UIView>(CGRectMake(10, 20, 200, 200));
    auto child = std::make_shared<UIView>(CGRectMake(5, 5, 50, 50));
    window->addSubview(parent);
    parent->addSubview(child);
    // Without scrolling the origins add up: 10 + 5 across and 20 + 5 down.
    EXPECT_EQ(child->frameInWindow(), CGRectMake(15, 25, 50, 50));
    parent->setBounds(CGRectMake(0, 30, 200, 200));  // scrolled down by 30
    // The bounds' origin is subtracted on the way to the window: 20 + 5 - 30 = -5. Converting a
    // point from the window must add it back, which the next check does with the same corner.
    EXPECT_EQ(child->frameInWindow(), CGRectMake(15, -5, 50, 50));
    EXPECT_EQ(child->convertPointFromWindow({15, -5}), (CGPoint{0, 0}));
    // The centre is in the parent's coordinates, and the size stays: 100 - 50 / 2 = 75 for both
    // origins.
    child->setCenter({100, 100});
    EXPECT_EQ(child->frame(), CGRectMake(75, 75, 50, 50));
    // The point goes from window to parent as 90 - 10 = 80 and 70 - 20 + 30 = 80, which lies
    // within the child's 75 to 125 on both axes.
    EXPECT_EQ(window->hitTest({90, 70}), child);  // window (90,70) is the parent's (80, 80)
    child->setHidden(true);
    // A hidden view takes no hits, so the same point falls through to the parent behind it.
    EXPECT_EQ(window->hitTest({90, 70}), parent);
}

TEST_F(ViewTest, AnimationsSetTheEndAtOnceAndPresentAFadeUntilItHasRun) {
    auto view = std::make_shared<UIView>();
    bool completed = false;
    UIView::animateWithDuration(
        1.5, [&] { view->setAlpha(0); }, [&](bool finished) { completed = finished; });
    EXPECT_EQ(view->alpha(), 0);  // the model takes the end value, as on the phone
    // Two alphas differ while the fade runs: the model already holds 0, what is presented is still
    // 1, and isShownOnScreen follows the presented one.
    EXPECT_EQ(view->presentationAlpha(), 1);
    EXPECT_TRUE(view->isShownOnScreen());
    loop.advance(1.4);
    EXPECT_TRUE(view->isShownOnScreen());
    EXPECT_FALSE(completed);
    // 1.4 + 0.1 reaches the full 1.5 seconds. The view disappears and the completion runs in that
    // same step, so neither needs a further turn of the clock.
    loop.advance(0.1);
    EXPECT_FALSE(view->isShownOnScreen());
    EXPECT_TRUE(completed);

    // A delay counts too; a fade in shows at once; changes outside a block are immediate.
    UIView::animateWithDuration(0.3, 0.2, [&] { view->setAlpha(1); });
    EXPECT_TRUE(view->isShownOnScreen());
    // One second outlasts the duration and delay together (0.5), so the fade in is over before the
    // next line sets the alpha outside a block.
    loop.advance(1);
    view->setAlpha(0);
    EXPECT_FALSE(view->isShownOnScreen());
}

// A system button's title takes the tint of the nearest view up its
// hierarchy that has one, the platform's blue without; a colour of its own wins.
TEST_F(ViewTest, ASystemButtonsTitleTakesTheTintOfItsHierarchy) {
    auto outer = std::make_shared<UIView>();
    auto inner = std::make_shared<UIView>();
    auto button = std::make_shared<UIButton>(UIButtonType::System);
    auto custom = std::make_shared<UIButton>();
    outer->addSubview(inner);
    inner->addSubview(button);
    inner->addSubview(custom);
    const auto blue = UIColor::colorWithRed(0, 122 / 255.0, 1, 1);
    // Colours are compared through the pointers, by value, so the button need not hand back the
    // same colour object.
    EXPECT_EQ(*button->currentTitleColor(), *blue);
    outer->setTintColor(UIColor::grayColor());
    EXPECT_EQ(*button->currentTitleColor(), *UIColor::grayColor());
    EXPECT_EQ(*custom->currentTitleColor(), *UIColor::whiteColor()) << "a custom button keeps its white";
    // Both ancestors now have a tint; the nearer one, inner, wins over outer's grey.
    inner->setTintColor(UIColor::greenColor());
    EXPECT_EQ(*button->currentTitleColor(), *UIColor::greenColor());
    button->setTitleColor(UIColor::redColor());
    EXPECT_EQ(*button->currentTitleColor(), *UIColor::redColor());
    button->removeFromSuperview();
    // Both steps are needed to see the default again: inside inner the title would be green, and
    // with its own colour still set it would be red.
    button->setTitleColor(nullptr);
    EXPECT_EQ(*button->currentTitleColor(), *blue);
}

TEST_F(ViewTest, ButtonFallsBackToTheNormalStateAndSendsItsEvents) {
    auto button = std::make_shared<UIButton>();
    button->setTitle("登录");
    button->setTitle("登录中", UIControlState::Disabled);
    // Only the colour is set for the highlighted state, so the title must fall back to the normal
    // one while the colour does not.
    button->setTitleColor(UIColor::redColor(), UIControlState::Highlighted);
    EXPECT_EQ(button->currentTitle(), "登录");
    button->setHighlighted(true);
    EXPECT_EQ(*button->currentTitleColor(), *UIColor::redColor());
    EXPECT_EQ(button->currentTitle(), "登录");
    // The highlight is lifted before disabling, so that the disabled state is tested alone.
    button->setHighlighted(false);
    button->setEnabled(false);
    EXPECT_EQ(button->currentTitle(), "登录中");
    auto blue = UIImage::imageWithColor(*UIColor::blueColor());
    auto grey = UIImage::imageWithColor(*UIColor::grayColor());
    button->setBackgroundImage(blue);
    button->setBackgroundImage(grey, UIControlState::Disabled);
    // Images are compared by pointer: the button returns the very image it was given for the
    // state.
    EXPECT_EQ(button->backgroundImageForState(UIControlState::Disabled), grey);
    EXPECT_EQ(button->backgroundImageForState(UIControlState::Highlighted), blue);  // falls back to normal

    std::vector<std::string> events;
    button->addTarget(UIControlEvents::TouchDown, [&] { events.push_back("down"); });
    button->addTarget(UIControlEvents::TouchUpInside, [&] { events.push_back("up"); });
    button->sendActionsForControlEvents(UIControlEvents::TouchDown);
    button->sendActionsForControlEvents(UIControlEvents::TouchUpInside);
    EXPECT_EQ(events, (std::vector<std::string>{"down", "up"}));
}

// Writes each delegate call down in order and lets the change be refused through allowChange. A
// change is logged as "location,length text" before the answer is given, so refused keys show in
// the log too.
struct FieldRecorder : UITextFieldDelegate {
    uitest::CallLog log;
    bool allowChange = true;
    bool textFieldShouldBeginEditing(UITextField&) override {
        log.add("shouldBegin");
        return true;
    }
    void textFieldDidBeginEditing(UITextField&) override { log.add("didBegin"); }
    void textFieldDidEndEditing(UITextField&) override { log.add("didEnd"); }
    bool textFieldShouldChangeCharacters(UITextField&, NSRange range, const std::string& s) override {
        log.add("change " + std::to_string(range.location) + "," + std::to_string(range.length) + " " + s);
        return allowChange;
    }
    bool textFieldShouldReturn(UITextField&) override {
        log.add("return");
        // The test sees this answer again as the result of pressReturn.
        return false;
    }
    bool textFieldShouldClear(UITextField&) override {
        log.add("clear");
        return true;
    }
};

TEST_F(ViewTest, TextFieldAsksItsDelegateForEveryKey) {
    auto field = std::make_shared<UITextField>();
    auto other = std::make_shared<UITextField>();
    auto recorder = std::make_shared<FieldRecorder>();
    field->setDelegate(recorder);
    int changes = 0;
    field->addTarget(UIControlEvents::EditingChanged, [&] { ++changes; });

    EXPECT_TRUE(field->becomeFirstResponder());
    // The delegate is asked once for each character, and the range counts characters rather than
    // bytes: the second one is at 1, although the first takes three bytes in UTF-8.
    field->insertText("中1");
    recorder->allowChange = false;
    field->insertText("x");
    EXPECT_EQ(field->text(), "中1");
    // Two accepted characters make two events; the refused "x" sends none.
    EXPECT_EQ(changes, 2);
    // Changes are still refused here, yet clearing asks through its own delegate method, so the
    // log gets "clear" and no "change" entry.
    field->clear();
    EXPECT_FALSE(field->pressReturn());
    EXPECT_TRUE(other->becomeFirstResponder());  // takes the focus from the field
    EXPECT_FALSE(field->isFirstResponder());
    // The order is part of the contract: "didEnd" comes last, when the other field takes the
    // focus, and not with the return key, which left the field editing.
    EXPECT_EQ(recorder->log.take(),
              (std::vector<std::string>{"shouldBegin", "didBegin", "change 0,0 中", "change 1,0 1", "change 2,0 x",
                                        "clear", "return", "didEnd"}));

    field->setSecureTextEntry(true);
    field->setText("abc");
    // One bullet stands for each character. The placeholder further down is shown in angle
    // brackets and is not masked, though the field is still secure.
    EXPECT_EQ(field->screenText(), "•••");
    field->setText("");
    field->setPlaceholder("密码");
    EXPECT_EQ(field->screenText(), "<密码>");
}

TEST_F(ViewTest, TextFieldSideViewsShowAsTheirModesSay) {
    auto root = std::make_shared<UIViewController>();
    show(root);
    auto field = std::make_shared<UITextField>(CGRectMake(15, 100, 345, 44));
    auto side = [](const std::string& text) {
        auto label = std::make_shared<UILabel>(CGRectMake(0, 0, 60, 20));
        label->setText(text);
        return label;
    };
    field->setLeftView(side("账号"));
    field->setRightView(side("找回"));
    root->view()->addSubview(field);
    // At the field's edges, each centred on its height.
    driver.settle();
    // The frames are in the field's own coordinates. Down: (44 - 20) / 2 = 12 for both; across: 0
    // on the left and 345 - 60 = 285 on the right. The settle before this gives the layout its
    // turn.
    EXPECT_EQ(field->leftView()->frame(), CGRectMake(0, 12, 60, 20));
    EXPECT_EQ(field->rightView()->frame(), CGRectMake(285, 12, 60, 20));
    EXPECT_FALSE(driver.isShowing("账号"));  // never, by default
    field->setLeftViewMode(UITextFieldViewMode::Always);
    field->setRightViewMode(UITextFieldViewMode::WhileEditing);
    EXPECT_TRUE(driver.isShowing("账号"));
    EXPECT_FALSE(driver.isShowing("找回"));
    // The tap gives the field the focus, which is what brings up a view shown while editing.
    driver.tap(field);
    EXPECT_TRUE(driver.isShowing("找回"));
    // The field is still being edited, so the opposite mode hides the view until the focus is
    // given up.
    field->setRightViewMode(UITextFieldViewMode::UnlessEditing);
    EXPECT_FALSE(driver.isShowing("找回"));
    field->resignFirstResponder();
    EXPECT_TRUE(driver.isShowing("找回"));
}

struct NoteRecorder : UITextViewDelegate {
    std::vector<std::string> changes;
    bool textViewShouldChangeText(UITextView& view, std::size_t, std::size_t, const std::string&) override {
        // The text is measured before the change goes in, hence "less than 3": with two characters
        // a third is still accepted, with three a fourth is refused.
        return TextMeasure::characterCount(view.text()) < 3;  // a note of at most three characters
    }
    void textViewDidChange(UITextView& view) override { changes.push_back(view.text()); }
};

TEST_F(ViewTest, TextViewTakesTypingThroughItsDelegate) {
    auto note = std::make_shared<UITextView>();
    auto recorder = std::make_shared<NoteRecorder>();
    note->setTextViewDelegate(recorder);
    EXPECT_TRUE(note->becomeFirstResponder());
    note->insertText("按时服药");
    // Four characters are typed and asked about one by one. The last is refused and reports no
    // change, so the list ends at three.
    EXPECT_EQ(recorder->changes, (std::vector<std::string>{"按", "按时", "按时服"}));
    note->setEditable(false);
    EXPECT_EQ(note->screenKind(), "label");
}

TEST_F(ViewTest, KeyboardComesUpForTextInputsAndTellsTheObservers) {
    uitest::CallLog log;
    auto& center = NSNotificationCenter::defaultCenter();
    std::vector<NotificationObserverToken> tokens;
    for (const char* name :
         {UIKeyboardWillChangeFrameNotification, UIKeyboardWillShowNotification, UIKeyboardDidShowNotification,
          UIKeyboardWillHideNotification, UIKeyboardDidHideNotification, UIKeyboardDidChangeFrameNotification}) {
        // The observers write to a local log by reference while the centre outlives this test, so
        // the tokens are kept for removing them at the end.
        tokens.push_back(center.addObserverForName(name, [&log](const NSNotification& note) {
            const CGRect* begin = note.value<CGRect>(UIKeyboardFrameBeginUserInfoKey);
            const CGRect* end = note.value<CGRect>(UIKeyboardFrameEndUserInfoKey);
            const double* duration = note.value<double>(UIKeyboardAnimationDurationUserInfoKey);
            // A fatal assertion leaves just this lambda, not the test; it keeps the lines below
            // from reading through a null pointer.
            ASSERT_TRUE(begin && end && duration);
            // Cuts the ten letters of "UIKeyboard" from the name, then gives the keyboard's top
            // edge before and after, and the duration to two decimals: "0.250000" becomes "0.25".
            log.add(note.name.substr(10) + " " + std::to_string(int(begin->minY())) + "->" +
                    std::to_string(int(end->minY())) + " " + std::to_string(*duration).substr(0, 4));
        }));
    }
    auto root = std::make_shared<UIViewController>();
    show(root);
    auto name = std::make_shared<UITextField>(CGRectMake(15, 100, 345, 44));
    auto phone = std::make_shared<UITextField>(CGRectMake(15, 150, 345, 44));
    auto note = std::make_shared<UITextView>(CGRectMake(15, 200, 345, 100));
    note->setEditable(false);
    for (auto& view : std::vector<std::shared_ptr<UIView>>{name, phone, note}) root->view()->addSubview(view);

    driver.tap(name);
    EXPECT_TRUE(UIKeyboard::isVisible());
    EXPECT_EQ(UIKeyboard::frame(true), CGRectMake(0, 667 - 216, 375, 216));
    // The top edge rises from the bottom of the screen at 667 to 667 - 216 = 451. The "Did"
    // entries are already here, because the tap through the driver also lets the animation finish.
    EXPECT_EQ(log.take(), (std::vector<std::string>{
                              "WillChangeFrameNotification 667->451 0.25", "WillShowNotification 667->451 0.25",
                              "DidChangeFrameNotification 667->451 0.25", "DidShowNotification 667->451 0.25"}));
    driver.tap(phone);  // the focus moves on; the keyboard stays up
    EXPECT_TRUE(log.take().empty());
    // Called on the field directly, not through the driver, so the clock stands still: the
    // keyboard already counts as hidden, but the "Did" entries wait for the settle below.
    EXPECT_TRUE(phone->resignFirstResponder());
    EXPECT_FALSE(UIKeyboard::isVisible());
    EXPECT_EQ(log.take(), (std::vector<std::string>{"WillChangeFrameNotification 451->667 0.25",
                                                    "WillHideNotification 451->667 0.25"}));
    driver.settle();
    EXPECT_EQ(log.take(), (std::vector<std::string>{"DidChangeFrameNotification 451->667 0.25",
                                                    "DidHideNotification 451->667 0.25"}));
    EXPECT_FALSE(note->becomeFirstResponder());  // a text view that is not editable takes no keyboard
    EXPECT_TRUE(log.take().empty());

    driver.tap(name);
    // Drops the entries of the keyboard coming up again.
    log.take();
    name->removeFromSuperview();  // a field leaving the screen takes the keyboard with it
    EXPECT_FALSE(UIKeyboard::isVisible());
    // Must be reached before the log goes out of scope. A fatal assertion in the test body above
    // would return early and leave the shared centre with observers pointing at a dead log.
    for (auto token : tokens) center.removeObserver(token);
}

class LayoutCounting : public UIViewController {
public:
    std::vector<std::string> calls;
    // Notes the width at the moment of the pass, which shows whether the new frame was in place
    // before the controller was told.
    void viewWillLayoutSubviews() override { calls.push_back("will " + std::to_string(int(view()->frame().width()))); }
    void viewDidLayoutSubviews() override { calls.push_back("did"); }
};

TEST_F(ViewTest, ControllersHearAboutEachLayoutOfTheirView) {
    auto screen = std::make_shared<LayoutCounting>();
    show(screen);
    screen->view()->layoutIfNeeded();  // nothing changed: no pass
    screen->view()->setFrame(CGRectMake(0, 0, 320, 480));
    driver.settle();
    // Exactly two passes: the first from show at the screen's width of 375, the second after the
    // new frame. A repeated pass without a change would add entries here.
    EXPECT_EQ(screen->calls, (std::vector<std::string>{"will 375", "did", "will 320", "did"}));
}

// Subviews that follow their superview's size grow and shrink with it, by
// as much; the others keep their frames.
TEST_F(ViewTest, FlexibleSubviewsFollowTheirSuperviewsSize) {
    auto parent = std::make_shared<UIView>(CGRectMake(0, 0, 100, 100));
    auto fixed = std::make_shared<UIView>(CGRectMake(10, 10, 50, 50));
    auto higher = std::make_shared<UIView>(CGRectMake(10, 10, 50, 50));
    higher->setAutoresizingMask(UIViewAutoresizing::FlexibleHeight);
    auto both = std::make_shared<UIView>(CGRectMake(10, 10, 50, 50));
    both->setAutoresizingMask(UIViewAutoresizing::FlexibleWidthAndHeight);
    auto wider = std::make_shared<UIView>(CGRectMake(10, 10, 50, 50));
    wider->setAutoresizingMask(UIViewAutoresizing::FlexibleWidth);
    auto right = std::make_shared<UIView>(CGRectMake(40, 10, 50, 50));
    right->setAutoresizingMask(UIViewAutoresizing::FlexibleLeftMargin);
    auto inner = std::make_shared<UIView>(CGRectMake(0, 0, 50, 50));
    inner->setAutoresizingMask(UIViewAutoresizing::FlexibleHeight);
    // Inner hangs under a view that is itself resized, to show that the change is passed on level
    // by level.
    both->addSubview(inner);
    for (const auto& child : {fixed, higher, both, wider, right}) parent->addSubview(child);

    // The width grows by 20 and the height shrinks by 40; the parent's new origin of 64 leaves its
    // subviews' frames alone.
    parent->setFrame(CGRectMake(0, 64, 120, 60));
    EXPECT_EQ(fixed->frame(), CGRectMake(10, 10, 50, 50));
    EXPECT_EQ(higher->frame(), CGRectMake(10, 10, 50, 10));
    // 50 + 20 = 70 wide and 50 - 40 = 10 high; the two views that follow one dimension change in
    // that one alone.
    EXPECT_EQ(both->frame(), CGRectMake(10, 10, 70, 10));
    EXPECT_EQ(wider->frame(), CGRectMake(10, 10, 70, 50));
    // The flexible left margin takes up the 20 points: x goes from 40 to 60, and the gap on the
    // right stays 100 - 90 = 120 - 110 = 10.
    EXPECT_EQ(right->frame(), CGRectMake(60, 10, 50, 50)) << "as far from the right edge as before";
    EXPECT_EQ(inner->frame(), CGRectMake(0, 0, 50, 10)) << "a subview of a resized view follows it in turn";
    parent->setFrame(CGRectMake(0, 64, 120, 0));
    // The parent loses another 60, which would leave 10 - 60 = -50; the height stops at 0 instead.
    EXPECT_EQ(higher->frame(), CGRectMake(10, 10, 50, 0)) << "no height below nothing";
}

}  // namespace

// Views belong to the main thread: a worker that changes the view tree (or
// presents a screen, or drives one) stops a debug build with the entry's name.
TEST(ViewThreadDeathTest, AViewChangedFromAWorkerAborts) {
    // In this style each death test runs the test program anew up to its statement instead of
    // going on from a bare fork, which suits statements that start threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    platform::MainLoop::shared().reset();
    auto parent = std::make_shared<UIView>();
    auto child = std::make_shared<UIView>();
    parent->addSubview(child);  // on the main thread: fine
    // The join belongs inside the statement: it waits for the worker, and a thread dropped
    // unjoined would end the process by itself, without the expected message. The pattern names
    // insertSubview although addSubview is called, so it is that entry's name the message must
    // carry.
    EXPECT_DEATH(std::thread([&] { parent->addSubview(std::make_shared<UIView>()); }).join(),
                 "insertSubview called off the main thread");
    EXPECT_DEATH(std::thread([&] { child->removeFromSuperview(); }).join(),
                 "removeFromSuperview called off the main thread");
    EXPECT_DEATH(std::thread([] {
                     auto screen = std::make_shared<UIViewController>();
                     screen->presentViewController(std::make_shared<UIViewController>(), true);
                 }).join(),
                 "presentViewController called off the main thread");
    // The driver is also created on the worker, and the message expected is still the one from
    // settle.
    EXPECT_DEATH(std::thread([] { ScreenDriver().settle(); }).join(), "settle called off the main thread");
}

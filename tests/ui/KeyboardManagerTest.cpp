// The keyboard manager's touch outside: which taps end the editing of the
// text input being edited, through the driver (the terminal) and the
// window's pointer alike.

#include "platform/ui/IQKeyboardManager.h"
#include "platform/ui/PointerGestures.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIGestureRecognizer.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UITableView.h"
#include "platform/ui/UITextField.h"
#include "platform/ui/UITextView.h"
#include "platform/ui/UIViewController.h"
#include "tests/ui/UiTestSupport.h"

using namespace platform;

namespace {

// Tells the log when its field's editing ends.
class EditingLog : public UITextFieldDelegate {
public:
    explicit EditingLog(uitest::CallLog& log) : log_(log) {}
    // The placeholder names the field in the entry, so one delegate can serve both fields: the end
    // of the first one's editing logs "end 账号", that of the second "end 密码".
    void textFieldDidEndEditing(UITextField& field) override { log_.add("end " + field.placeholder()); }

private:
    uitest::CallLog& log_;
};

// Serves the table as data source and delegate in one. The cell's text is what a test taps by, and
// a selection adds "row" to the log.
class OneRow : public UITableViewDataSource, public UITableViewDelegate {
public:
    explicit OneRow(uitest::CallLog& log) : log_(log) {}
    int numberOfRowsInSection(UITableView&, int) override { return 1; }
    std::shared_ptr<UITableViewCell> cellForRowAtIndexPath(UITableView& table, NSIndexPath path) override {
        auto cell = table.dequeueReusableCellWithIdentifier("row", path);
        cell->textLabel()->setText("一行");
        return cell;
    }
    void didSelectRowAtIndexPath(UITableView&, NSIndexPath) override { log_.add("row"); }

private:
    uitest::CallLog& log_;
};

class KeyboardManagerTest : public uitest::UiTest {
protected:
    // Lays the views out in separate bands down the screen, from the first field at y 100 to the
    // table, which ends at y 500. A point such as (200, 600) therefore lies on none of them and
    // counts as background.
    void SetUp() override {
        UiTest::SetUp();
        screen = std::make_shared<UIViewController>();
        show(screen);
        auto view = screen->view();
        // Made before the fields, since addField hands it to each of them as the delegate.
        editingLog = std::make_shared<EditingLog>(log);

        field = addField("账号", 100);
        otherField = addField("密码", 150);

        button = std::make_shared<UIButton>();
        button->setFrame(CGRectMake(20, 200, 100, 40));
        button->setTitle("登录");
        button->addTarget(UIControlEvents::TouchUpInside, [this] { log.add("button"); });
        view->addSubview(button);

        // Has neither a recogniser nor an action of its own, so a tap here can log nothing but the
        // end of an editing.
        label = std::make_shared<UILabel>(CGRectMake(20, 250, 200, 30));
        label->setText("说明");
        view->addSubview(label);

        tappable = std::make_shared<UILabel>(CGRectMake(20, 290, 200, 30));
        tappable->setText("选择日期");
        // Labels take no touches by default in UIKit; the recogniser below needs this switched on.
        tappable->setUserInteractionEnabled(true);
        auto tap = std::make_shared<UITapGestureRecognizer>();
        tap->addTarget([this](UIGestureRecognizer&) { log.add("date"); });
        tappable->addGestureRecognizer(tap);
        view->addSubview(tappable);

        textView = std::make_shared<UITextView>(CGRectMake(20, 330, 200, 60));
        textView->setText("备注");
        view->addSubview(textView);

        rows = std::make_shared<OneRow>(log);
        table = std::make_shared<UITableView>(CGRectMake(0, 400, 375, 100));
        // The identifier has to match the one OneRow dequeues its cell with.
        table->registerClass("row", [](const std::string& id) {
            return std::make_shared<UITableViewCell>(UITableViewCellStyle::Default, id);
        });
        table->setDataSource(rows);
        table->setTableDelegate(rows);
        view->addSubview(table);
        driver.settle();
    }

    // Needs the screen and editingLog in place. Each field is 40 points high, so those at y 100
    // and 150 leave a gap of 10 between them.
    std::shared_ptr<UITextField> addField(const std::string& placeholder, CGFloat y) {
        auto made = std::make_shared<UITextField>(CGRectMake(20, y, 300, 40));
        made->setPlaceholder(placeholder);
        made->setDelegate(editingLog);
        screen->view()->addSubview(made);
        return made;
    }

    // The manager as the application's start configures it.
    static void configureAsAtStart() {
        // The manager is one shared object whose settings outlast a call, so each test sets the
        // values it depends on.
        auto& manager = IQKeyboardManager::sharedManager();
        manager.enable = true;
        manager.shouldResignOnTouchOutside = true;
        manager.shouldToolbarUsesTextFieldTintColor = false;
        manager.enableAutoToolbar = false;
    }

    // Emptying the log drops whatever the tap itself caused, so a test then reads only what
    // follows. A failed ASSERT leaves this helper alone; the calling test still runs on.
    void startEditing() {
        driver.tap(field);
        ASSERT_TRUE(field->isFirstResponder());
        log.take();
    }

    std::shared_ptr<UIViewController> screen;
    std::shared_ptr<EditingLog> editingLog;
    std::shared_ptr<UITextField> field, otherField;
    std::shared_ptr<UIButton> button;
    std::shared_ptr<UILabel> label, tappable;
    std::shared_ptr<UITextView> textView;
    std::shared_ptr<OneRow> rows;
    std::shared_ptr<UITableView> table;
    // Shared by the button, the recogniser, the fields' delegate and the table's, so the entries
    // show the order of calls across all of them.
    uitest::CallLog log;
};

TEST_F(KeyboardManagerTest, ATapOutsideTheFieldEndsItsEditingBeforeTheTapActs) {
    configureAsAtStart();
    struct Case {
        std::string where;
        std::function<void()> tap;
        std::vector<std::string> calls;
    };
    // The lists are compared whole, order included: {"end 账号", "date"} fails if the recogniser
    // acts before the editing ends. The row is reached both by its text and by its index path.
    const std::vector<Case> cases = {
        {"the screen's background", [this] { driver.pressAt({200, 600}), driver.release(); }, {"end 账号"}},
        {"a label", [this] { driver.tap(label); }, {"end 账号"}},
        {"a view with a tap recogniser", [this] { driver.tap(tappable); }, {"end 账号", "date"}},
        {"a table row", [this] { driver.tap("一行"); }, {"end 账号", "row"}},
        {"a table row selected", [this] { driver.selectRow(table, NSIndexPath::indexPathForRow(0, 0)); }, {"end 账号", "row"}},
    };
    for (const auto& c : cases) {
        // Every case ends the editing, so each round has to start it anew.
        startEditing();
        c.tap();
        EXPECT_FALSE(field->isFirstResponder()) << c.where;
        EXPECT_EQ(log.take(), c.calls) << c.where;
    }
}

TEST_F(KeyboardManagerTest, ControlsAndOtherTextInputsKeepOrTakeTheEditing) {
    configureAsAtStart();

    // A button does its action; the field goes on being edited.
    startEditing();
    driver.tap(button);
    EXPECT_TRUE(field->isFirstResponder());
    EXPECT_EQ(log.take(), std::vector<std::string>{"button"});

    // A tap on the field itself keeps it.
    driver.tap(field);
    EXPECT_TRUE(field->isFirstResponder());
    EXPECT_TRUE(log.take().empty());

    // Another field or an editable text view takes the editing over.
    driver.tap(otherField);
    EXPECT_TRUE(otherField->isFirstResponder());
    // Exactly one entry: the field's editing ends once, though the tap is both outside it and on
    // another input.
    EXPECT_EQ(log.take(), std::vector<std::string>{"end 账号"});
    driver.tap(textView);
    EXPECT_TRUE(textView->isFirstResponder());
    EXPECT_EQ(log.take(), std::vector<std::string>{"end 密码"});

    // An editable text view's editing ends on a tap outside as well.
    driver.tap(label);
    // The text view has no logging delegate here, so only its first responder state can tell.
    EXPECT_FALSE(textView->isFirstResponder());
}

// All steps share one editing, so the click that ends it must come last.
TEST_F(KeyboardManagerTest, NoTapNoEnd) {
    configureAsAtStart();

    // A long press is no tap.
    startEditing();
    driver.longPress(tappable, 1);
    EXPECT_TRUE(field->isFirstResponder());

    // A drag of the pointer over the list scrolls it and ends nothing.
    PointerGestures pointer(driver);
    pointer.down({200, 480});
    // The pointer goes up 60 points and stays within the table, which spans y 400 to 500.
    pointer.move({200, 420});
    pointer.up({200, 420});
    EXPECT_TRUE(field->isFirstResponder());

    // A click of the pointer on the background is a tap.
    pointer.down({200, 600});
    pointer.up({200, 600});
    EXPECT_FALSE(field->isFirstResponder());
    // The log was not read since the editing started, so this also shows that the long press
    // logged no "date" and the drag no "row".
    EXPECT_EQ(log.take(), std::vector<std::string>{"end 账号"});
}

TEST_F(KeyboardManagerTest, WithoutResigningOnTouchesOutsideTheEditingGoesOn) {
    // A manager nobody configured, and one switched off.
    for (const bool enabled : {true, false}) {
        // Clears what an earlier test or round set. Exactly one of the two switches is then on:
        // enable in the first round, shouldResignOnTouchOutside in the second. Neither ends the
        // editing alone.
        IQKeyboardManager::sharedManager().reset();
        IQKeyboardManager::sharedManager().enable = enabled;
        IQKeyboardManager::sharedManager().shouldResignOnTouchOutside = !enabled;
        startEditing();
        // Nothing takes a tap beside the controls then.
        EXPECT_THROW(driver.tap(label), ScreenDriverError);
        EXPECT_TRUE(field->isFirstResponder()) << enabled;
        driver.tap(tappable);
        EXPECT_TRUE(field->isFirstResponder()) << enabled;
        // The recogniser still acts, with no "end 账号" before it.
        EXPECT_EQ(log.take(), std::vector<std::string>{"date"});
    }
}

}  // namespace

/*
 * Drives the text terminal front end with scripts of commands and checks the exit status, the
 * printed text and what reached the screens behind it. The form tests start the terminal program
 * as a separate process on a virtual clock; the others run TerminalScreen inside the test against
 * small screens defined here. A script goes through a temporary file, the terminal finds the items
 * it names, and the screens note in a CallLog what their controls and delegates received. Status 0
 * means that the script got through or quit, 1 that a command failed, and a failure ends the run.
 * Scripts often name items by number, so the order in which a screen lays out its controls is part
 * of the tests.
 */
#include "platform/ui/TerminalScreen.h"
#include "platform/foundation/MainLoop.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIGestureRecognizer.h"
#include "platform/ui/UIImagePickerController.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIPickerView.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/UISegmentedControl.h"
#include "platform/ui/UITableView.h"
#include "tests/support/RunCommand.h"
#include "tests/ui/UiTestSupport.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

using Run = testsupport::CommandRun;

// Runs the form in the terminal screen with the script.
Run runScript(const std::string& name, const std::string& script) {
    // The name keeps the files of different tests apart; a test that calls this in a loop can
    // reuse its name because the file is removed after each run.
    auto path = std::filesystem::temp_directory_path() / ("form-" + name + ".txt");
    // The unnamed stream is closed at the end of this statement, so the whole script is on disk
    // before the program opens it.
    std::ofstream(path) << script;
    // Standard error is folded into standard output, so a message is found in run.output whichever
    // stream it went to.
    std::string command = std::string(FORM_TERMINAL) + " --virtual-clock --script " + path.string() + " 2>&1";
    Run run = testsupport::runCommand(command);
    std::filesystem::remove(path);
    return run;
}

// The first tap submits an empty form on purpose, and the message that asks for a name has to be
// dismissed before typing can go on. Fields are named by text as well as by number. The last
// expect could not succeed, so status 0 shows that quit ended the script before it.
TEST(TerminalScreenTest, AScriptFillsInTheFormAndChecksTheAnswer) {
    auto run = runScript("ok",
                         "# fill in the form\n"
                         "expect \"登记\"\n"
                         "tap \"提交\"\n"
                         "expect \"请输入姓名\"\n"
                         "pick \"确定\"\n"
                         "type \"姓名\" 王小明\n"
                         "type 3 13800138000\n"
                         "tap 4\n"
                         "wait 1\n"
                         "expect \"王小明 13800138000\"\n"
                         "show\n"
                         "pick \"确定\"\n"
                         "quit\n"
                         "expect \"never reached\"\n");
    EXPECT_EQ(run.status, 0) << run.output;
    // The success message is item 1 in the listing that show prints, ahead of whatever the form
    // behind it holds.
    EXPECT_NE(run.output.find("1. label 提交成功"), std::string::npos) << run.output;
}

// The name is left empty, so the submission is refused and the expect fails. The script has no
// show command, so the line with the label prefix must come from the failure report itself.
// Commands are echoed after a "> " before they run, so a missing "> pick" proves that the last one
// was not started.
TEST(TerminalScreenTest, TheFirstFailedCommandEndsTheRunWithAnError) {
    auto run = runScript("fail",
                         "type \"手机号\" 123\n"
                         "tap \"提交\"\n"
                         "expect \"提交成功\"\n"
                         "pick \"确定\"\n");
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_NE(run.output.find("failed: expect \"提交成功\""), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("label 请输入姓名"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("> pick"), std::string::npos) << run.output;
}

TEST(TerminalScreenTest, BadCommandsFailWithAMessageThatSaysWhy) {
    struct Case {
        std::string script;
        std::string message;
    };
    const Case cases[] = {
        {"fly away\n", "unknown command: fly (help lists the commands)"},
        {"tap 99\n", "there is no item 99"},
        {"scroll 2 100\n", "the item is not inside anything that scrolls"},  // the form does not scroll
        {"scroll 2 far\n", "\"far\" is not a number; usage: scroll N POINTS"},
        {"wait soon\n", "\"soon\" is not a number; usage: wait SECONDS"},
        {"wait\n", "missing argument; usage: wait SECONDS"},
        {"tap\n", "missing argument; usage: tap N | tap \"text\""},
        {"type 2\n", "missing argument; usage: type N TEXT"},
        {"expect\n", "missing argument; usage: expect \"text\""},
        {"pick 1\n", "item 1 is a label, not a button; pick takes the number of a button"},
    };
    // One process per case: a run stops at its first failure, so two bad commands in one script
    // would test just the first.
    for (auto& c : cases) {
        auto run = runScript("bad", c.script);
        EXPECT_EQ(run.status, 1) << c.script;
        EXPECT_NE(run.output.find(c.message), std::string::npos) << run.output;
    }
}

TEST(TerminalScreenTest, HelpListsTheCommands) {
    auto run = runScript("help", "help\n");
    EXPECT_EQ(run.status, 0) << run.output;
    for (const char* command :
         {"tap N", "longpress N [SECONDS]", "press N | release", "type N TEXT", "clear N", "return", "pick N",
          "wheel N ROW [COMPONENT]", "date N YYYY-MM-DD [HH:MM]", "pickimage PATH", "scroll N POINTS", "back",
          "wait SECONDS", "await \"text\" SECONDS", "expect \"text\"", "show", "help", "quit"}) {
        // The two leading spaces match the indent of the help list. They also keep the echoed ">
        // help", which has one space, from passing for the entry of the help command.
        EXPECT_NE(run.output.find("  " + std::string(command)), std::string::npos) << command << "\n" << run.output;
    }
}

// A screen with the devices the feature screens use: a hold-to-talk button,
// a card that takes a long press, a wheel, a date picker, a button that opens
// the photo picker, and a note that shows three seconds after the start.
class DevicesScreen : public platform::UIViewController,
                      public platform::UIPickerViewDataSource,
                      public platform::UIPickerViewDelegate,
                      public platform::UIImagePickerControllerDelegate {
public:
    // The controls are added from top to bottom, which gives the numbers the scripts use: button
    // 1, card 2, wheel 3, date picker 4, photo button 5. A control put in between shifts the ones
    // after it and breaks commands such as "wheel 3 3".
    void viewDidLoad() override {
        using namespace platform;
        auto root = view();
        auto talk = std::make_shared<UIButton>();
        talk->setTitle("按住说话");
        talk->setFrame(CGRectMake(15, 20, 345, 40));
        // Down and up are logged separately, so a test can tell a finger that is held from a
        // finished tap. The handlers capture a plain this because a shared pointer would make the
        // screen's own button keep the screen alive.
        talk->addTarget(UIControlEvents::TouchDown, [this] { calls.add("talk down"); });
        talk->addTarget(UIControlEvents::TouchUpInside, [this] { calls.add("talk up"); });
        root->addSubview(talk);
        auto card = std::make_shared<UILabel>(CGRectMake(15, 70, 345, 40));
        card->setText("张三");
        // In UIKit a label ignores touches until this is switched on, and the long press below
        // needs them.
        card->setUserInteractionEnabled(true);
        auto press = std::make_shared<UILongPressGestureRecognizer>();
        press->addTarget([this](UIGestureRecognizer& r) {
            // A long press goes through several states; logging Began alone gives one entry per
            // press.
            if (r.state() == UIGestureRecognizerState::Began) calls.add("card pressed");
        });
        card->addGestureRecognizer(press);
        root->addSubview(card);
        wheel = std::make_shared<UIPickerView>();
        wheel->setFrame(CGRectMake(0, 120, 375, 100));
        // selfAs hands out a shared pointer to this screen, so the screen must be owned by one, as
        // it is through make_shared in the fixture.
        wheel->setDataSource(selfAs<DevicesScreen>());
        wheel->setDelegate(selfAs<DevicesScreen>());
        root->addSubview(wheel);
        date = std::make_shared<UIDatePicker>();
        date->datePickerMode = UIDatePickerMode::DateAndTime;
        date->setFrame(CGRectMake(0, 230, 375, 100));
        date->addTarget(UIControlEvents::ValueChanged, [this] { calls.add("date " + date->screenText()); });
        root->addSubview(date);
        auto photo = std::make_shared<UIButton>();
        photo->setTitle("选择照片");
        photo->setFrame(CGRectMake(15, 340, 345, 40));
        photo->addTarget(UIControlEvents::TouchUpInside, [this] {
            auto picker = std::make_shared<UIImagePickerController>();
            picker->setDelegate(selfAs<DevicesScreen>());
            presentViewController(picker, true);
        });
        root->addSubview(photo);
        // The three seconds count from the loading of the view. The task holds the root view
        // itself and not the screen, so it needs nothing from this object when it runs.
        platform::MainLoop::shared().postAfter(3, [root] {
            auto note = std::make_shared<UILabel>(CGRectMake(15, 400, 345, 20));
            note->setText("已上传");
            root->addSubview(note);
        });
    }
    int numberOfComponentsInPickerView(platform::UIPickerView&) override { return 1; }
    int numberOfRowsInComponent(platform::UIPickerView&, int) override { return 3; }
    // Rows count from 0 here and from 1 in the wheel command: "wheel 3 3" arrives as row 2, 体重.
    // The row count above must not exceed the length of kinds.
    std::string titleForRow(platform::UIPickerView&, int row, int) override { return kinds[row]; }
    void didSelectRow(platform::UIPickerView&, int row, int) override { calls.add(std::string("wheel ") + kinds[row]); }
    void didFinishPickingMediaWithInfo(platform::UIImagePickerController& picker,
                                       const platform::UIImagePickerInfo& info) override {
        // The size is cut to whole numbers to give a plain text such as "photo 8x6".
        auto size = info.originalImage->size();
        calls.add("photo " + std::to_string(int(size.width)) + "x" + std::to_string(int(size.height)));
        // The picker is closed by its delegate, which brings this screen back to the front for the
        // commands that follow.
        picker.dismissViewControllerAnimated(true);
    }

    static constexpr const char* kinds[] = {"血压", "血糖", "体重"};
    std::shared_ptr<platform::UIPickerView> wheel;
    std::shared_ptr<platform::UIDatePicker> date;
    uitest::CallLog calls;
};

class TerminalDevicesTest : public uitest::UiTest {
protected:
    // Runs the commands in this process on a new screen and returns the terminal's status. The
    // screen and the output stay in the fixture for the checks afterwards, and both are replaced
    // by the next call, so read them before calling again.
    int run(const std::string& commands) {
        // The process id keeps test processes that run side by side from sharing a script file.
        auto path = std::filesystem::temp_directory_path() / ("devices-" + std::to_string(::getpid()) + ".txt");
        std::ofstream(path) << commands;
        // Left empty: the commands come from the script file, not from typed input.
        std::istringstream input;
        output.str("");
        platform::TerminalScreen terminal(input, output);
        screen = std::make_shared<DevicesScreen>();
        int status = terminal.run({"--script", path.string()}, screen);
        std::filesystem::remove(path);
        return status;
    }
    std::shared_ptr<DevicesScreen> screen;
    std::ostringstream output;
};

TEST_F(TerminalDevicesTest, FingersWheelsDatesPicturesAndWaitsForText) {
    auto picture = std::filesystem::temp_directory_path() / ("photo-" + std::to_string(::getpid()) + ".jpg");
    auto bytes = platform::UIImageJPEGRepresentation(
        *platform::UIImage::imageWithColor(*platform::UIColor::blueColor(), {8, 6}), 0.9);
    // A real picture file is needed because pickimage reads one from a path. Binary mode keeps the
    // bytes as they are, and the stream is closed at the end of the statement, before the script
    // runs.
    std::ofstream(picture, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());

    // The wheel is turned once by row title and once by row number. The second date command gives
    // a time alone and keeps the day set before it, hence "date 2024-05-01 21:05". The await
    // allows five seconds for a note that is due three seconds after loading, part of which the
    // earlier wait has used up.
    int status =
        run("press \"按住说话\"\n"
            "wait 2\n"
            "release\n"
            "longpress \"张三\"\n"
            "wheel 3 \"血糖\"\n"
            "wheel 3 3\n"
            "date 4 2024-05-01 08:30\n"
            "date 4 21:05\n"
            "tap \"选择照片\"\n"
            "pickimage " +
            picture.string() +
            "\n"
            "await \"已上传\" 5\n");
    std::filesystem::remove(picture);
    EXPECT_EQ(status, 0) << output.str();
    // The whole log is compared, so the test also fails on an extra event, such as a second "card
    // pressed", and on events in a different order.
    EXPECT_EQ(screen->calls.take(),
              (std::vector<std::string>{"talk down", "talk up", "card pressed", "wheel 血糖", "wheel 体重",
                                        "date 2024-05-01 08:30", "date 2024-05-01 21:05", "photo 8x6"}));
    // The note is posted for three seconds after loading, so the loop's clock must have got at
    // least that far for await to succeed.
    EXPECT_GE(loop.now(), 3);
}

// Each case runs on a new screen, so a finger left down or a picker left open by one does not
// reach the next through the screen. The messages use the numbering of the command: a wheel of
// three rows has rows 1 to 3. 2024-02-30 is well formed but no such day exists, as February 2024
// ends on the 29th.
TEST_F(TerminalDevicesTest, DeviceCommandsSayWhatWentWrong) {
    const std::pair<std::string, std::string> cases[] = {
        {"await \"never\" 1\n", "\"never\" did not show within 1 s"},
        {"release\n", "no finger is down"},
        {"press 1\npress 1\n", "a finger is down already"},
        {"wheel 1 2\n", "the item is not a wheel picker"},
        {"wheel 3 \"身高\"\n", "the wheel has no row \"身高\"; its rows: 血压, 血糖, 体重"},
        {"wheel 3 9\n", "the wheel has rows 1 to 3, not 9"},
        {"date 3 2024-05-01\n", "the item is not a date picker"},
        {"date 4 2024-02-30\n", "\"2024-02-30\" is not a date"},
        {"tap \"选择照片\"\npickimage /nonexistent/photo.png\n", "cannot read the picture /nonexistent/photo.png"},
    };
    for (const auto& [script, message] : cases) {
        EXPECT_EQ(run(script), 1) << script;
        EXPECT_NE(output.str().find(message), std::string::npos) << script << output.str();
    }
    // The last case opened the photo picker, so this run puts up a new screen without one before
    // the driver is called directly. Its status does not matter here.
    run("quit\n");
    EXPECT_THROW(driver.pickImage(platform::UIImage::imageWithColor(*platform::UIColor::blueColor())),
                 platform::ScreenDriverError);  // no photo picker is open
}

// A screen where a button and a segment share a title, as the "会员" tab and
// the "会员" segment of the messaging tab do.
class SharedTitleScreen : public platform::UIViewController {
public:
    // The segment 会员 comes first and the button with the same title second, both in the order of
    // adding and from top to bottom. The numbers after the text in the test's taps rely on that.
    void viewDidLoad() override {
        using namespace platform;
        auto segments = std::make_shared<UISegmentedControl>(std::vector<std::string>{"消息", "会员"});
        segments->setFrame(CGRectMake(15, 20, 345, 30));
        // The control owns its handler, so a shared pointer to the control inside it would be a
        // cycle that never frees either. The weak pointer is locked for the time of the call.
        std::weak_ptr<UISegmentedControl> weakSegments = segments;
        segments->addTarget(UIControlEvents::ValueChanged, [this, weakSegments] {
            if (auto shown = weakSegments.lock()) calls.add("segment " + std::to_string(shown->selectedSegmentIndex()));
        });
        view()->addSubview(segments);
        auto tab = std::make_shared<UIButton>();
        tab->setTitle("会员");
        tab->setFrame(CGRectMake(15, 600, 100, 40));
        tab->addTarget(UIControlEvents::TouchUpInside, [this] { calls.add("tab"); });
        view()->addSubview(tab);
    }
    uitest::CallLog calls;
};

class TerminalSharedTitleTest : public uitest::UiTest {
protected:
    // The caller supplies the stream, so a test can pass one with its own buffer and watch when
    // output is flushed. As in the devices fixture, a call replaces the screen that the checks
    // look at.
    int run(const std::string& commands, std::ostream& output) {
        auto path = std::filesystem::temp_directory_path() / ("shared-" + std::to_string(::getpid()) + ".txt");
        std::ofstream(path) << commands;
        std::istringstream input;
        platform::TerminalScreen terminal(input, output);
        screen = std::make_shared<SharedTitleScreen>();
        int status = terminal.run({"--script", path.string()}, screen);
        std::filesystem::remove(path);
        return status;
    }
    std::shared_ptr<SharedTitleScreen> screen;
};

TEST_F(TerminalSharedTitleTest, ANumberAfterTheTextPicksOneOfSeveralItemsThatShowIt) {
    std::ostringstream output;
    EXPECT_EQ(run("tap \"会员\" 2\ntap \"会员\" 1\ntap \"会员\"\n", output), 0) << output.str();
    // Number 2 reaches the button and number 1 the segment at index 1. The tap without a number
    // goes to the first match and is logged again although that segment is selected already.
    EXPECT_EQ(screen->calls.take(), (std::vector<std::string>{"tab", "segment 1", "segment 1"})) << output.str();
    EXPECT_NE(output.str().find("note: 2 items show \"会员\"; this taps the first (tap \"会员\" 2 taps the second)"),
              std::string::npos)
        << output.str();

    std::ostringstream refused;
    // Two items match, so 3 is out of range. The run has its own new screen, and its empty log
    // shows that the terminal did not fall back to another match.
    EXPECT_EQ(run("tap \"会员\" 3\n", refused), 1);
    EXPECT_NE(refused.str().find("2 items that take taps show \"会员\", not 3"), std::string::npos) << refused.str();
    EXPECT_TRUE(screen->calls.take().empty());
}

// A conversation's bottom as it went wrong once: the emoji keyboard drawn
// over the input toolbar's send button.
class CoveredSendScreen : public platform::UIViewController {
public:
    void viewDidLoad() override {
        using namespace platform;
        auto send = std::make_shared<UIButton>();
        send->setTitle("发送");
        send->setFrame(CGRectMake(300, 629, 60, 30));
        send->addTarget(UIControlEvents::TouchUpInside, [this] { calls.add("send"); });
        view()->addSubview(send);
        // Added after the button and therefore in front of it. The button spans y 629 to 659 and
        // the keyboard starts at 633, so a strip of 4 points stays free while the middle, at 644,
        // is covered.
        auto keyboard = std::make_shared<UIView>(CGRectMake(0, 633, 375, 216));
        keyboard->setAccessibilityIdentifier("emoji keyboard");
        view()->addSubview(keyboard);
    }
    uitest::CallLog calls;
};

class TerminalReachTest : public uitest::UiTest {};

TEST_F(TerminalReachTest, ATapOnACoveredItemFailsAndSaysWhatCoversIt) {
    auto path = std::filesystem::temp_directory_path() / ("covered-" + std::to_string(::getpid()) + ".txt");
    // The show comes first because the failing tap ends the run: the listing must mark the item as
    // covered even before anything tries to touch it.
    std::ofstream(path) << "show\ntap \"发送\"\n";
    std::istringstream input;
    std::ostringstream output;
    platform::TerminalScreen terminal(input, output);
    auto covered = std::make_shared<CoveredSendScreen>();
    EXPECT_EQ(terminal.run({"--script", path.string()}, covered), 1);
    std::filesystem::remove(path);
    EXPECT_NE(output.str().find("1. button [发送] [covered by UIView \"emoji keyboard\"]\n"), std::string::npos)
        << output.str();
    EXPECT_NE(output.str().find("failed: tap \"发送\"\nbutton \"发送\" at (300,629 60x30) is covered by UIView "
                                "\"emoji keyboard\" (0,633 375x216): a finger cannot reach it\n"),
              std::string::npos)
        << output.str();
    // The refusal must come before any touch is sent, so the button's handler has not run.
    EXPECT_TRUE(covered->calls.take().empty());
}

// A member list longer than the screen, pushed over a first screen, with a
// message box that came up over the navigation bar once it appeared.
class LongListScreen : public platform::UIViewController, public platform::UITableViewDataSource {
public:
    void viewDidLoad() override {
        using namespace platform;
        table = std::make_shared<UITableView>(CGRectMake(0, 0, 375, 603));
        // shared_from_this works once a shared pointer owns the object, so this belongs in
        // viewDidLoad and could not be done in a constructor.
        table->setDataSource(std::static_pointer_cast<LongListScreen>(shared_from_this()));
        view()->addSubview(table);
    }
    void viewDidAppear(bool) override {
        auto message = std::make_shared<platform::UIView>(platform::CGRectMake(0, 0, 375, 100));
        message->setAccessibilityIdentifier("message");
        // Added to the window and not to this screen's view, so that it lies over the navigation
        // bar too. At 100 points high it covers the back button, which spans y 20 to 64.
        view()->window()->addSubview(message);
    }
    int numberOfRowsInSection(platform::UITableView&, int) override { return 40; }
    std::shared_ptr<platform::UITableViewCell> cellForRowAtIndexPath(platform::UITableView&,
                                                                     platform::NSIndexPath path) override {
        auto cell = std::make_shared<platform::UITableViewCell>(platform::UITableViewCellStyle::Default, "");
        cell->textLabel()->setText("会员" + std::to_string(path.row));
        return cell;
    }
    std::shared_ptr<platform::UITableView> table;
};

// On the terminal, a tap on a row further down the list and a back under
// the message box fail with what keeps the finger away.
TEST_F(TerminalReachTest, TapsOnRowsFurtherDownAndBackSayWhatKeepsTheFingerAway) {
    const std::pair<std::string, std::string> cases[] = {
        {"tap \"会员35\"",
         "\"会员35\" lies below the visible rows of UITableView (0,0 375x603); scroll to reach it"},
        {"back", "button \"返回\" at (8,20 30x44) is covered by UIView \"message\" (0,0 375x100): a finger cannot "
                 "reach it"},
    };
    for (const auto& [command, refusal] : cases) {
        auto path = std::filesystem::temp_directory_path() / ("list-" + std::to_string(::getpid()) + ".txt");
        std::ofstream(path) << command << "\n";
        std::istringstream input;
        std::ostringstream output;
        platform::TerminalScreen terminal(input, output);
        auto first = std::make_shared<platform::UIViewController>();
        auto list = std::make_shared<LongListScreen>();
        auto navigation = std::make_shared<platform::UINavigationController>(first);
        // The callback sets up the window itself because the test needs a stack of two screens:
        // without the first one there would be nothing to go back to. The push is not animated, so
        // the list is in place without waiting for a transition.
        const int status = terminal.run({"--script", path.string()}, [&](const std::shared_ptr<platform::UIWindow>& window) {
            window->setRootViewController(navigation);
            navigation->pushViewController(list, false);
        });
        std::filesystem::remove(path);
        EXPECT_EQ(status, 1) << output.str();
        EXPECT_NE(output.str().find("failed: " + command + "\n" + refusal + "\n"), std::string::npos) << output.str();
        // A refused command changes nothing: after the failed back the list is still on top.
        EXPECT_EQ(navigation->topViewController(), list);
    }
}

// A group list whose reply comes in while a command reads the screen: the
// heading, once read, posts the rebuilt list (a new button of the same title
// in the old one's place), as a reply that lands between the command's
// finding of its item and its finger would.
class RebuiltListScreen : public platform::UIViewController {
public:
    class Heading : public platform::UILabel {
    public:
        // Reading the text is what sets off the reply, which places it in the middle of a command.
        // The rebuild is posted and not called here, because the reader may still be going through
        // the views that it would replace. The flag is cleared first, so later reads just return
        // the text.
        std::string screenText() const override {
            if (auto screen = replyPending ? owner.lock() : nullptr) {
                replyPending = false;
                platform::MainLoop::shared().post([screen] { screen->rebuild(); });
            }
            return UILabel::screenText();
        }
        // Weak because the screen owns the heading; a shared pointer back would keep both alive.
        std::weak_ptr<RebuiltListScreen> owner;
        // Mutable because screenText is const and still has to remember that the reply was sent.
        mutable bool replyPending = true;
    };
    void viewDidLoad() override {
        heading = std::make_shared<Heading>();
        heading->owner = std::static_pointer_cast<RebuiltListScreen>(shared_from_this());
        heading->setText("会员分组");
        heading->setFrame(platform::CGRectMake(15, 20, 345, 20));
        view()->addSubview(heading);
        rebuild();
    }
    // Called once on loading and once by the reply. The old button is taken out before the new one
    // is added, so the group remains item 2, after the heading.
    void rebuild() {
        if (group) group->removeFromSuperview();
        group = std::make_shared<platform::UIButton>();
        group->setTitle("全部会员");
        group->setFrame(platform::CGRectMake(15, 60, 345, 44));
        // Each handler keeps its own copy of the number. Reading builds inside the handler would
        // report the latest list even when the old button was tapped.
        const int built = ++builds;
        group->addTarget(platform::UIControlEvents::TouchUpInside,
                         [this, built] { calls.add("group of list " + std::to_string(built)); });
        view()->addSubview(group);
    }
    std::shared_ptr<Heading> heading;
    std::shared_ptr<platform::UIButton> group;
    int builds = 0;
    uitest::CallLog calls;
};

// The finger lands on the item the command found, and a tap is over before
// the reply is handled: by text on the screen as it is once what was due has
// run (the rebuilt list), by number on the screen the number was read from.
// A finger held down is lifted after the reply: the old list's button, gone
// from under it, takes no tap.
TEST_F(TerminalReachTest, ACommandTouchesTheItemItFoundWhileAReplyRebuildsItsList) {
    const std::pair<std::string, std::vector<std::string>> cases[] = {
        {"tap \"全部会员\"", {"group of list 2"}},
        {"tap 2", {"group of list 1"}},
        {"longpress 2 0.1", {}},
    };
    for (const auto& [command, tapped] : cases) {
        auto path = std::filesystem::temp_directory_path() / ("rebuilt-" + std::to_string(::getpid()) + ".txt");
        std::ofstream(path) << command << "\n";
        std::istringstream input;
        std::ostringstream output;
        platform::TerminalScreen terminal(input, output);
        auto list = std::make_shared<RebuiltListScreen>();
        const int status = terminal.run({"--script", path.string()}, list);
        std::filesystem::remove(path);
        EXPECT_EQ(status, 0) << command << "\n" << output.str();
        // One build on loading and one from the reply, in all three cases. The reply is therefore
        // handled every time, and the logs differ only in when the finger came.
        EXPECT_EQ(list->builds, 2) << command;
        EXPECT_EQ(list->calls.take(), tapped) << command << "\n" << output.str();
    }
}

// What the application throws in a command is no refusal of a finger: it
// goes on to the terminal's caller (and ends the application, as on the
// phone), while what a finger cannot do is refused and the session goes on.
TEST_F(TerminalReachTest, WhatTheApplicationThrowsIsNotTakenForARefusal) {
    auto screen = std::make_shared<platform::UIViewController>();
    std::istringstream input;
    std::ostringstream output;
    platform::TerminalScreen terminal(input, output);
    // The fixture puts the screen up here and the test calls execute directly, without run, so it
    // sees the result or the exception of a single command.
    show(screen);
    auto broken = std::make_shared<platform::UIButton>();
    broken->setTitle("刷新");
    broken->setFrame(platform::CGRectMake(15, 60, 100, 44));
    // at on an empty vector throws std::out_of_range, which stands for an error in the
    // application's own code.
    broken->addTarget(platform::UIControlEvents::TouchUpInside, [] { (void)std::vector<int>{}.at(0); });
    screen->view()->addSubview(broken);

    // A refusal is a return value of false plus a printed reason, and the terminal can still be
    // used for the next command.
    EXPECT_FALSE(terminal.execute("tap \"没有\""));
    EXPECT_NE(output.str().find("failed: tap \"没有\"\nnothing on screen shows \"没有\""), std::string::npos)
        << output.str();
    EXPECT_THROW(terminal.execute("tap \"刷新\""), std::out_of_range);
}

// Keeps what had been written at each flush.
class FlushRecorder : public std::stringbuf {
public:
    std::vector<std::string> flushed;

protected:
    // Flushing the stream ends up here. str() returns all that was written so far, so the entries
    // build on each other instead of holding one piece each. Returning 0 reports success; -1 would
    // put the stream into a failed state.
    int sync() override {
        flushed.push_back(str());
        return 0;
    }
};

TEST_F(TerminalSharedTitleTest, AScriptsOutputGoesOutCommandByCommand) {
    FlushRecorder recorder;
    std::ostream output(&recorder);
    EXPECT_EQ(run("tap \"会员\" 2\nexpect \"消息\"\n", output), 0) << recorder.str();
    // The line of each command is out before the command runs, its output before the next one.
    ASSERT_GE(recorder.flushed.size(), 4u) << recorder.str();
    // Entry 0 is the echo before the tap and entry 1 the flush after it, equal because this tap
    // prints nothing. Entry 2 adds the echo of the second command. The size is asserted beforehand
    // because the indexing is unchecked.
    EXPECT_EQ(recorder.flushed[0], "> tap \"会员\" 2\n");
    EXPECT_EQ(recorder.flushed[1], "> tap \"会员\" 2\n");
    EXPECT_EQ(recorder.flushed[2], "> tap \"会员\" 2\n> expect \"消息\"\n");
}

}  // namespace

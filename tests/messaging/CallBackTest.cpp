// The free call, the call-back and the meeting-room entry screens and the
// colleague list, driven over HTTPS to a sandbox in the test process: the
// free minutes of two stores, the alert's two ways, replies that are not the
// screen's, and 32 colleagues (one without a name, one without a portrait)
// reached by scrolling. The call-back request itself goes to the IM service
// (CallBackIMTest).

#include "app/core/UserInfo.h"
#include "app/screens/NavigationRegistry.h"
#include "clientlib/RVDevice.h"
#include "messaging/AddressBookReader.h"
#include "messaging/MessagingScreens.h"
#include "messaging/calls/CallUserVC.h"
#include "messaging/calls/ConversationVC.h"
#include "messaging/calls/MeetingVC.h"
#include "messaging/groups/AddressBook.h"
#include "messaging/groups/GroupTableCell.h"
#include "messaging/groups/GroupUserVC.h"
#include "messaging/home/TabRouting.h"
#include "messaging/members/SecondViewController.h"
#include "platform/foundation/Settings.h"
#include "platform/ui/TextMeasure.h"
#include "platform/ui/UIAlertController.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UILabel.h"
#include "tests/foundation/TemporaryDirectory.h"
#include "tests/messaging/TabTestSupport.h"
#include "tests/support/WalkRun.h"
#include "tests/tools/SharedSandbox.h"
#include "tools/sandbox/SignedInStaff.h"

#include <gmock/gmock.h>

#include <ctime>
#include <functional>
#include <fstream>
#include <map>

namespace {

using namespace platform;

const PlistValue::Dictionary kMember = {
    {"patientName", "陈一"}, {"telephone", "13900000001"}, {"voipAccount", "920001"}, {"userName", "13900000001"}};

// The session's name and phone are set after the base's SetUp, so the screens show this staff
// member whichever account useStaff chooses later.
class CallBackTest : public MessagingTabTest {
protected:
    void SetUp() override {
        MessagingTabTest::SetUp();
        UserInfo::sharedInstance().setPatientName(std::string("王演示"));
        UserInfo::sharedInstance().setUserName(std::string("13800138000"));
    }
    // The staff member of that phone signed in at the sandbox and in the session.
    void useStaff(const std::string& phone) {
        // Works on the sandbox's own database, so the running server sees the sign-in without a
        // request for it.
        sandbox::SandboxDatabase database(sandboxDatabase());
        auto rows = database.query("SELECT user_id, branch_store_id FROM employees WHERE user_name = ?1", {phone});
        // A failed ASSERT leaves only this helper; the calling test goes on with the previous
        // staff member.
        ASSERT_EQ(rows.size(), 1u);
        // recordSignIn is called outside any request, so the request's parts of the context stay
        // empty; it still needs a clock, here the real time in seconds.
        sandbox::RouteContext context{database, {}, {}, [] { return static_cast<std::int64_t>(std::time(nullptr)); }};
        sandbox::recordSignIn(context, rows[0].integer("user_id"), sandbox::SignInKind::Password);
        // The session takes its ids from the same row, so that the app and the sandbox agree on
        // who is signed in and for which store.
        UserInfo::sharedInstance().setUserId(rows[0].text("user_id"));
        UserInfo::sharedInstance().setBranchStoreId(rows[0].text("branch_store_id"));
    }
    std::shared_ptr<CallUserVC> showFreeCall(const PlistValue::Dictionary& member = kMember) {
        auto screen = CallUserVC::initWithData(member);
        show(screen);
        return screen;
    }
    // Null when nothing is presented and also when what is presented is not an alert, so it serves
    // as a check both ways.
    std::shared_ptr<UIAlertController> alert() const {
        return std::dynamic_pointer_cast<UIAlertController>(navigation->presentedViewController());
    }
    // The alert depends on the server's reply, so the tap is followed by settling the requests; a
    // test may look at alert() directly afterwards.
    void startCall() {
        driver.tap("开始通话");
        settleRequests();
    }
};

TEST_F(CallBackTest, TheFreeCallScreenShowsBothPartiesAndTheTerms) {
    struct Case {
        PlistValue::Dictionary member;
        std::string portrait;  // the member portrait's picture while nothing is downloaded
    };
    const Case cases[] = {
        {kMember, "user_person"},
        {{{"patientName", "张四"}, {"telephone", "13900000004"}, {"headImgUrl", "https://127.0.0.1:1/no-such.jpg"}},
         "user_person"},
    };
    for (const Case& c : cases) {
        showFreeCall(c.member);
        const std::string name = *c.member.at("patientName").string();
        // isShowing finds pictures by name as well as text, so the list mixes the wording with the
        // phone and staff pictures.
        for (const std::string& text :
             {std::string("免费通话"), std::string("王演示"), name, std::string("免费电话将由Veltrona转接"),
              std::string("通过4006018118拨打给您"), std::string("通话全免  号码隐藏"), std::string("开始通话"),
              std::string("pic_phone"), std::string("user_doc")}) {
            EXPECT_TRUE(driver.isShowing(text)) << text;
        }
        EXPECT_TRUE(driver.isShowing(c.portrait));
    }
    // Each line of the terms shows whole: it fits its frame or shrinks to it.
    for (const char* line : {"免费电话将由Veltrona转接", "通过4006018118拨打给您", "通话全免  号码隐藏"}) {
        auto views = driver.findAllByText(line);
        // Exactly one match is required, so that the label measured next is the one with this
        // line.
        ASSERT_EQ(views.size(), 1u) << line;
        auto label = std::dynamic_pointer_cast<UILabel>(views.front());
        ASSERT_TRUE(label) << line;
        // Compares the line's natural width in the label's own font with the room it has. A wider
        // line passes only if the label may shrink its text.
        EXPECT_TRUE(TextMeasure::sizeWithAttributes(line, *label->font()).width <= label->bounds().width() ||
                    label->adjustsFontSizeToFitWidth())
            << line;
    }
}

// The two accounts belong to stores with 30 and 0 minutes left. The amount changes only the
// message: with 0 minutes "继续" is still offered and still opens the call-back screen.
TEST_F(CallBackTest, FreeMinutesOfTheStoreAreShownAndContinueWhateverTheyAre) {
    struct Case {
        std::string staff;
        std::string message;
    };
    for (const Case& c :
         {Case{"13800138000", "今日免费电话时间剩余30分钟"}, Case{"13800000005", "今日免费电话时间剩余0分钟"}}) {
        // The staff member has to be switched before the call is started, because the minutes
        // asked for are those of the signed-in member's store.
        useStaff(c.staff);
        auto screen = showFreeCall();
        startCall();
        ASSERT_TRUE(alert()) << c.staff;
        EXPECT_EQ(alert()->title(), "系统提示");
        EXPECT_EQ(alert()->message(), c.message);
        std::vector<std::string> buttons;
        for (const auto& action : alert()->shownActions()) buttons.push_back(action->title());
        EXPECT_THAT(buttons, testing::ElementsAre("取消", "继续"));

        // Cancelling closes the alert and leaves the same free-call screen on top, ready for the
        // next tap.
        driver.chooseAlertButton("取消");
        EXPECT_FALSE(alert());
        EXPECT_EQ(navigation->topViewController(), screen);

        // Each "继续" opens a new call-back screen with the service's number.
        std::shared_ptr<UIViewController> previous;
        for (int i = 0; i < 2; ++i) {
            startCall();
            driver.chooseAlertButton("继续");
            auto callBack = top<ConversationVC>();
            ASSERT_TRUE(callBack);
            // previous still owns the last screen, so a new one cannot reuse its address and
            // unequal pointers do mean a new object. In the first round it is compared with null.
            EXPECT_NE(callBack, previous);
            EXPECT_TRUE(driver.isShowing("400-601-8118"));
            previous = callBack;
            // Returns to the free-call screen, whose button the next round taps.
            navigation->popViewControllerAnimated(false);
            driver.settle();
        }
    }
}

TEST_F(CallBackTest, RepliesThatAreNotTheScreensChangeNothing) {
    auto screen = showFreeCall();
    // A reply that would raise the alert if the screen were waiting for one; it is handed over
    // first without any request.
    const auto minutes = YMNetLib::parseReply(R"({"success": 1, "leftMinutes": 30})");
    // Before any request of its own, the screen reads no reply.
    screen->NetDoOverSuccess(minutes);
    driver.settle();
    EXPECT_FALSE(alert());
    // A refusal shows nothing and the button can be tapped again.
    screen->getLeftTime();
    // Carries the same 30 minutes as the good reply, so only the success field can make the
    // difference.
    screen->NetDoOverSuccess(YMNetLib::parseReply(R"({"success": 0, "leftMinutes": 30})"));
    driver.settle();
    EXPECT_FALSE(alert());
    // Now the real reply to getLeftTime arrives and raises the alert: the refusal before it did
    // not stop the screen from reading it.
    settleRequests();
    ASSERT_TRUE(alert());
    driver.chooseAlertButton("取消");

    // A screen gone before its reply gets nothing.
    auto root = std::make_shared<UIViewController>();
    navigation = std::make_shared<UINavigationController>(root);
    window->setRootViewController(navigation);
    // Drops the test's hold on the old screen, so that only the one pushed below matters from here
    // on.
    screen.reset();
    {
        // The inner block ends the test's own reference to the pushed screen. It is popped after
        // the tap but before the requests are settled, so its reply has no screen left to go to.
        auto pushed = CallUserVC::initWithData(kMember);
        navigation->pushViewController(pushed, false);
        driver.settle();
        driver.tap("开始通话");
        navigation->popViewControllerAnimated(false);
        driver.settle();
    }
    // Lets the late reply through. It must neither crash nor present an alert on the navigation
    // that is still there.
    settleRequests();
    EXPECT_FALSE(navigation->presentedViewController());
    EXPECT_FALSE(driver.isShowing("系统提示"));
}

// The entry shows the terms without portraits, and "立即加入" changes
// nothing (what the IM service sees of it is the room screens' test).
TEST_F(CallBackTest, TheMeetingRoomEntryJoinsNothing) {
    show(std::make_shared<MeetingVC>());
    for (const char* text : {"会议室", "通过4006018118拨打给您", "立即加入", "pic_phone"})
        EXPECT_TRUE(driver.isShowing(text)) << text;
    // The staff member's name belongs to the free-call screen with its two parties; its absence
    // shows that this entry has the terms only.
    EXPECT_FALSE(driver.isShowing("王演示"));
    // The whole screen's text is kept for comparison, so that any change made by the tap is
    // noticed, not just an alert or a pushed screen.
    const std::string before = driver.screenText();
    driver.tap("立即加入");
    settleRequests();
    EXPECT_FALSE(navigation->presentedViewController());
    EXPECT_EQ(navigation->viewControllers().size(), 1u);
    EXPECT_EQ(driver.screenText(), before);
}

TEST_F(CallBackTest, TheCallBackNumbersAreSettings) {
    // Writing replaces the whole settings file, so the sandbox's host and port are given again
    // beside the two numbers. The stream closes with the statement, before the reload reads the
    // file.
    std::ofstream(dataDirectory.path() / "settings.json")
        << R"({"HOST_RELEASE": "127.0.0.1:)" << sandboxtest::sharedSandbox().server.port()
        << R"(", "CALL_CENTRE_NUMBER": "01012345678", "SERVICE_TELEPHONE_NUMBER": "010-1234-5678"})";
    Settings::shared().reload();
    showFreeCall();
    // The two numbers are separate settings: CALL_CENTRE_NUMBER goes into the terms here,
    // SERVICE_TELEPHONE_NUMBER onto the call-back screen below.
    EXPECT_TRUE(driver.isShowing("通过01012345678拨打给您"));
    navigation->pushViewController(ConversationVC::initWithData(kMember), false);
    driver.settle();
    EXPECT_TRUE(driver.isShowing("010-1234-5678"));
}

// Adds the colleague list to the call fixture and keeps its useStaff, which decides whose store's
// colleagues are listed.
class ColleagueListTest : public CallBackTest {
protected:
    // The list is pushed over a plain root, and the requests are settled because its table is made
    // only when the colleagues have arrived.
    std::shared_ptr<GroupUserVC> showColleagues() {
        auto root = std::make_shared<UIViewController>();
        show(root);
        auto screen = std::make_shared<GroupUserVC>();
        navigation->pushViewController(screen, false);
        settleRequests();
        return screen;
    }
    // Looks only at the cells on screen, so a colleague further down gives null until the table is
    // scrolled there. The screen member must be set before the call.
    std::shared_ptr<GroupTableCell> rowShowing(const std::string& name) const {
        for (const auto& cell : screen->tableView()->visibleCells()) {
            auto row = std::dynamic_pointer_cast<GroupTableCell>(cell);
            if (row && row->userName->text() == name) return row;
        }
        return nullptr;
    }
    std::shared_ptr<GroupUserVC> screen;
};

TEST_F(ColleagueListTest, ColleaguesShowWithTheirNumbersAndStandInsForWhatIsMissing) {
    screen = showColleagues();
    ASSERT_TRUE(screen->tableView());
    EXPECT_TRUE(driver.isShowing("群成员(32)"));
    EXPECT_TRUE(screen->tableView()->isPagingEnabled());
    auto self = rowShowing("王演示");
    ASSERT_TRUE(self);
    EXPECT_EQ(self->phoneNum->text(), "13800138000");
    EXPECT_EQ(self->selectionStyle(), UITableViewCellSelectionStyle::None);

    // Tapping a row opens nothing.
    driver.tap("王演示");
    EXPECT_EQ(navigation->topViewController(), screen);
    EXPECT_FALSE(navigation->presentedViewController());

    // Scrolling a page at a time reaches every colleague down to the last.
    const CGRect table = screen->tableView()->frame();
    // The table ends at least one margin above the bottom of the view, even with more rows than
    // fit.
    EXPECT_LE(table.maxY(), screen->view()->bounds().height() - GroupUserVC::kMargin);
    // The last colleague must be out of sight at first, or the scrolling below would prove
    // nothing.
    EXPECT_FALSE(driver.isShowing("罗志祥"));
    struct Row {
        std::string name;
        std::string phone;
        bool portrait;
    };
    // Listed from top to bottom, because the loop below only scrolls down and never returns to the
    // start. The colleague without a name is looked up by phone number, which the row shows in the
    // name's place.
    const Row rows[] = {{"范晓东", "13700030007", false},      // no portrait
                        {"13700030013", "13700030013", true},  // no name
                        {"雷鸣", "", true},                    // no telephone number
                        {"罗志祥", "13700030026", true}};
    for (const Row& row : rows) {
        // Moves one table height at a time. The limit of 40 pages ends the loop if a colleague
        // never appears, and the ASSERT on the cell then reports who is missing.
        for (int page = 0; page < 40 && !driver.isShowing(row.name); ++page) {
            driver.scroll(screen->tableView(), 0, table.height());
        }
        auto cell = rowShowing(row.name);
        ASSERT_TRUE(cell) << row.name;
        EXPECT_EQ(cell->phoneNum->text(), row.phone) << row.name;
        // A colleague without a portrait shows the stand-in at once, without a download.
        ASSERT_TRUE(cell->headImg->image()) << row.name;
        if (!row.portrait) {
            EXPECT_EQ(cell->headImg->image()->name(), "user_person");
        }
    }
}

TEST_F(ColleagueListTest, AFewColleaguesMakeATableAsHighAsTheirRows) {
    // This staff member's store has a single colleague to list, so the table should be one row of
    // 50 high and not fill the screen.
    useStaff("13800000005");
    screen = showColleagues();
    ASSERT_TRUE(screen->tableView());
    EXPECT_TRUE(driver.isShowing("群成员(1)"));
    const CGRect table = screen->tableView()->frame();
    EXPECT_EQ(table.minX(), 10);
    EXPECT_EQ(table.minY(), 10);
    EXPECT_EQ(table.height(), 50);
}

TEST_F(ColleagueListTest, ARefusedRequestLeavesTheScreenEmpty) {
    // The session ends before the list is asked for. The table, the title and the bar button all
    // depend on a good reply, so none of them may appear.
    setSignedIn(false);
    screen = showColleagues();
    EXPECT_FALSE(screen->tableView());
    EXPECT_FALSE(driver.isShowing("群成员(0)"));
    EXPECT_FALSE(screen->navigationItem().leftBarButtonItem());
}

TEST_F(ColleagueListTest, AColleaguesChatOpensFromTheMembersTab) {
    auto members = std::make_shared<SecondViewController>();
    show(members);
    driver.tap("同事");
    settleRequests();
    EXPECT_TRUE(driver.isShowing("钱待审核"));
    driver.tap("钱待审核");
    // The tap only posts a notification, and opening the chat is left to whoever listens. The
    // ASSERT also guards the posted[0] reads below.
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].name, tabrouting::kChart);
    const auto colleague = tabrouting::dictionaryOf(posted[0].userInfo);
    // Checks that the colleague's own account is passed on: it starts with 8, unlike the 920001 of
    // the member used elsewhere here.
    EXPECT_EQ(tabrouting::textOf(colleague, "voipAccount").substr(0, 1), "8");
    EXPECT_EQ(tabrouting::textOf(colleague, "telephone"), "13800000001");
}

// Each screen's own bar: its title, and a back button that pops it.
TEST_F(ColleagueListTest, TheBackButtonOfEachScreensBarPopsIt) {
    // make is a function, so each screen is built only when its turn comes and the one before has
    // been popped.
    struct Case {
        std::string title;
        std::function<std::shared_ptr<UIViewController>()> make;
    };
    const Case cases[] = {
        {"免费通话", [] { return CallUserVC::initWithData(kMember); }},
        {"返回", [] { return ConversationVC::initWithData(kMember); }},
        {"会议室", [] { return std::make_shared<MeetingVC>(); }},
        {"群成员(32)", [] { return std::make_shared<GroupUserVC>(); }},
    };
    auto root = std::make_shared<UIViewController>();
    show(root);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        auto pushed = c.make();
        navigation->pushViewController(pushed, false);
        // Needed for the colleague list, whose title with the count and whose back button come
        // only with the reply.
        settleRequests();
        auto item = pushed->navigationItem().leftBarButtonItem();
        ASSERT_TRUE(item && item->customView);
        EXPECT_TRUE(driver.isShowing(c.title));
        // Relies on the back button being the first subview of the bar's custom view; with another
        // view in front, the cast gives null and the ASSERT stops the test.
        auto back = std::dynamic_pointer_cast<UIButton>(item->customView->subviews().front());
        ASSERT_TRUE(back);
        driver.tap(back);
        driver.settle();
        EXPECT_EQ(navigation->topViewController(), root);
    }
}

TEST_F(ColleagueListTest, TheRegistryOpensTheScreensOfTheChat) {
    // Starts from an empty registry, so that every screen found below was put there by
    // registerMessagingScreens.
    NavigationRegistry::shared().clear();
    registerMessagingScreens(NavigationRegistry::shared());
    EXPECT_TRUE(
        std::dynamic_pointer_cast<CallUserVC>(NavigationRegistry::shared().make("CallUserVC", {{"member", kMember}})));
    // The free call cannot be shown without a member, so the registry gives null when the
    // parameter is left out. The other two screens need none.
    EXPECT_FALSE(NavigationRegistry::shared().make("CallUserVC"));
    EXPECT_TRUE(std::dynamic_pointer_cast<MeetingVC>(NavigationRegistry::shared().make("MeetingVC")));
    EXPECT_TRUE(std::dynamic_pointer_cast<GroupUserVC>(NavigationRegistry::shared().make("GroupUserVC")));
}

}  // namespace

namespace {

// scripts/walks/callback.txt through scripts/run on the sandbox, with what
// the build made; the run's first start writes the address book.
TEST(CallBackWalkTest, TheCallBackWalkRunsToItsEndOverTheAddressBookItWrote) {
    foundation_test::TemporaryDirectory home;
    // A path inside the temporary home, so the address book read back later can only be the one
    // this run wrote.
    const auto data = home.path() / "data";
    const auto [status, output] = testsupport::runWalk("callback.txt", data);
    EXPECT_EQ(status, 0) << output;
    const auto entries = readAddressBookFile(data / "contacts.vcf");
    std::map<std::string, std::string> numbers;
    // Keyed by name for the two checks below. Asking for a name that was never read gives an empty
    // string, so a missing entry fails the comparison and does not throw.
    for (const auto& entry : entries) numbers[entry->name()] = entry->firstPhone();
    EXPECT_EQ(numbers["王演示"], "810001");
    EXPECT_EQ(numbers["陈一"], "920001");
}

}  // namespace

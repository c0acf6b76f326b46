// The health screens over HTTPS to the sandbox, as a user drives them: the
// measurement history of member 13900000001's patient 2 (30002) with its
// empty state, rows, adding, failed adding, deleting by long press and what
// it reports on leaving; the add screen's checks; the two editors opened as
// the profile tree opens them; and the profile's load, save and case photos
// through the business logic.

#include "app/core/BaseEngine.h"
#include "app/core/MemberInfo.h"
#include "app/core/parsers/ResponseParser.h"
#include "app/health/HealthBaseInfo.h"
#include "app/health/HealthProfileBL.h"
#include "app/health/HealthProfileEdits.h"
#include "app/health/screens/AddHealthHistoryVC.h"
#include "app/health/screens/HealthBaseInfoEditVC.h"
#include "app/health/screens/HealthClassDetailVC.h"
#include "app/health/screens/HealthHistoryVC.h"
#include "app/screens/NavigationRegistry.h"
#include "app/ui/LoadingView.h"
#include "tests/devices/DevicesAppTest.h"
#include "tests/support/app/OverlayTimeOut.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace devicestest {

namespace {

// Keeps each report in arrival order as a pair of type and value, so a test can check what was
// reported and how often. An empty list means that leaving a screen reported nothing, which a
// single last value could not tell from a reported 0.
class RecordingHistoryListener : public HealthHistoryChangeDelegate {
public:
    void healthHistoryDidChange(HealthHistoryVC&, std::int64_t type, double value) override {
        reports.emplace_back(type, value);
    }
    std::vector<std::pair<std::int64_t, double>> reports;
};

// The tests compare three views of the same entries: the rows on screen, the rows stored in the
// sandbox and the reports the listener received. They differ on purpose in some cases, since a
// refused value is reported but neither listed nor stored.
class HealthHistoryTest : public DevicesAppTest {
protected:
    // The patient is set after the base set-up, so 30002 is the current one when a test body
    // begins. Tests that need a refusal switch to 30004 later themselves.
    void SetUp() override {
        DevicesAppTest::SetUp();
        MemberInfo::sharedMemberInfo().setMemberCurrentPatientId("30002");
    }

    // Returns once the list request is answered, so the rows can be read straight away. Calling it
    // again replaces the screen in history but keeps the same listener, so the reports of both
    // screens collect in one list. Its assertions end only this helper, and the calling test runs
    // on.
    void openHistory(std::int64_t type, const std::string& name) {
        history =
            NavigationRegistry::shared().makeAs<HealthHistoryVC>("HealthHistoryVC", {{"type", type}, {"name", name}});
        ASSERT_TRUE(history);
        history->healthHistoryChangeDelegate = listener;
        open(history);
        ASSERT_TRUE(waitForReplies());
    }
    // The value texts of the rows, top to bottom.
    std::vector<std::string> values() {
        std::vector<std::string> shown;
        // A history without entries has no table at all, so no table and no rows both give an
        // empty list here. Tests that care about the difference check tableView themselves.
        if (!history->tableView) return shown;
        for (int row = 0; row < history->tableView->numberOfRowsInSection(0); ++row) {
            auto cell = std::dynamic_pointer_cast<HistoryCell>(
                history->tableView->cellForRowAtIndexPath(platform::NSIndexPath::indexPathForRow(row, 0)));
            // A cell of another class shows up as "?" in the comparison instead of stopping the
            // test at a null pointer.
            shown.push_back(cell ? cell->labelValue->text() : "?");
        }
        return shown;
    }
    // Adds the value through the add screen, as a user does.
    void addThroughTheScreen(const std::string& text) {
        // The history must be the top screen when this is called. The field belongs to a newly
        // opened add screen, so no earlier text has to be cleared.
        driver.tap("添加");
        ASSERT_TRUE(std::dynamic_pointer_cast<AddHealthHistoryVC>(topScreen()));
        driver.typeText(std::dynamic_pointer_cast<AddHealthHistoryVC>(topScreen())->textField, text);
        driver.tap("完成");
        // By now the add screen has handed its value to the history, which sends it. Only after
        // the wait can a test tell a listed value from a refused one.
        ASSERT_TRUE(waitForReplies());
    }
    // Returns with the confirmation still open, so the caller has to answer it with
    // chooseAlertButton. The row counts from 0 at the top.
    void longPressRow(int row) {
        auto cell = history->tableView->cellForRowAtIndexPath(platform::NSIndexPath::indexPathForRow(row, 0));
        ASSERT_TRUE(cell);
        driver.longPress(cell);
        ASSERT_TRUE(driver.isShowing("确定要删除吗？")) << driver.screenText();
    }
    // Asks the database and not the screen, and for patient 30002 whichever patient is current. It
    // thus shows whether a change really reached the server.
    std::size_t storedEntries(int type) {
        return sandboxRows("SELECT id FROM health_histories WHERE patient_id = '30002' AND type = " +
                           std::to_string(type))
            .size();
    }

    std::shared_ptr<HealthHistoryVC> history;
    // The fixture owns the listener, so its reports can still be read after the screen that made
    // them has been left.
    std::shared_ptr<RecordingHistoryListener> listener = std::make_shared<RecordingHistoryListener>();
};

TEST_F(HealthHistoryTest, AnEmptyHistoryShowsItsEmptyStateAndTheFirstAddCreatesTheTable) {
    openHistory(3, "高密度脂蛋白");
    EXPECT_TRUE(driver.isShowing("亲，暂无数据"));
    EXPECT_TRUE(driver.isShowing("赶紧去添加一条吧"));
    EXPECT_TRUE(driver.isShowing("高密度脂蛋白"));
    EXPECT_FALSE(history->tableView);

    driver.tap("添加");
    auto add = std::dynamic_pointer_cast<AddHealthHistoryVC>(topScreen());
    ASSERT_TRUE(add);
    EXPECT_EQ(add->labelUnit->text(), "mmol/L");
    EXPECT_EQ(add->labelType->text(), "高密度脂蛋白");
    driver.typeText(add->textField, "1.25");
    driver.tap("完成");
    // Checked before the wait, so the table must come from the add itself and not from the
    // server's reply. The row is looked for only once the reply is in.
    EXPECT_TRUE(history->tableView) << "the table is made at once";
    ASSERT_TRUE(waitForReplies());
    EXPECT_EQ(topScreen(), history);
    // Two decimals are kept as typed, while a whole number gains one: 7 is shown as 7.0 in the
    // other tests.
    EXPECT_EQ(values(), (std::vector<std::string>{"1.25mmol/L"}));
    EXPECT_EQ(storedEntries(3), 1u);
    EXPECT_FALSE(driver.isShowing("亲，暂无数据")) << driver.screenText();

    driver.back();
    EXPECT_EQ(listener->reports, (std::vector<std::pair<std::int64_t, double>>{{3, 1.25}}));
}

TEST_F(HealthHistoryTest, TheRowsShowValueUnitAndDateInTheServersOrder) {
    openHistory(5, "空腹血糖");
    EXPECT_EQ(values(), (std::vector<std::string>{"5.6mmol/L", "6.1mmol/L", "7.0mmol/L"}));
    EXPECT_TRUE(driver.isShowing("2026年12月01日 08时05分")) << driver.screenText();
    driver.back();
    EXPECT_TRUE(listener->reports.empty()) << "nothing added, nothing reported";

    // The unit follows the type: type 1 is shown in %, the other types opened in these tests in
    // mmol/L.
    openHistory(1, "糖化血红蛋白");
    EXPECT_EQ(values(), (std::vector<std::string>{"7.0%"}));
}

// A failed add lists nothing, but the value is the last one added and is
// reported on leaving all the same.
TEST_F(HealthHistoryTest, AFailedAddListsNothingButIsReportedOnLeaving) {
    openHistory(5, "空腹血糖");
    // The member changed under the screen to a patient of another store.
    MemberInfo::sharedMemberInfo().setMemberCurrentPatientId("30004");
    // The add goes out for the patient who is current when it is sent, not for the one whose list
    // was opened. The list of 30002 therefore stays on screen while the add for 30004 draws the
    // 403.
    addThroughTheScreen("8");
    EXPECT_TRUE(driver.isShowing(std::string(*BaseEngine::errorText(403)))) << driver.screenText();
    EXPECT_EQ(values(), (std::vector<std::string>{"5.6mmol/L", "6.1mmol/L", "7.0mmol/L"}));
    driver.back();
    EXPECT_EQ(listener->reports, (std::vector<std::pair<std::int64_t, double>>{{5, 8}}));
}

// A failed list leaves the empty state: a refused one ends the overlay with
// its toast, after a failed connection the overlay stays until its own
// time-out.
TEST_F(HealthHistoryTest, AFailedListLeavesTheEmptyStateAndTheOverlayFollowsTheFailure) {
    // Switched before opening, so this time the list request itself is refused.
    MemberInfo::sharedMemberInfo().setMemberCurrentPatientId("30004");
    openHistory(5, "空腹血糖");
    EXPECT_TRUE(driver.isShowing(std::string(*BaseEngine::errorText(403)))) << driver.screenText();
    // The overlay appears only after a delay. Looking at once would find it absent even if it were
    // still about to come up, so the check waits out that delay first.
    driver.wait(LoadingView::shareInstance()->defaultDelayMinute());
    EXPECT_FALSE(LoadingView::shareInstance()->isShowing()) << "the refusal ended it";
    EXPECT_TRUE(driver.isShowing("亲，暂无数据"));
    EXPECT_FALSE(history->tableView);
    driver.back();
    driver.wait(2);

    // Back to the patient whose list is allowed, so that the failure below can only come from the
    // lost connection.
    MemberInfo::sharedMemberInfo().setMemberCurrentPatientId("30002");
    // From here on no request can reach the sandbox, which is why this half comes last. The wait
    // in openHistory must still succeed, so a failed connection has to count as an answered
    // request.
    server.reset();
    openHistory(5, "空腹血糖");
    EXPECT_TRUE(driver.isShowing("网络错误")) << driver.screenText();
    driver.wait(LoadingView::shareInstance()->defaultDelayMinute());  // the overlay's delayed show
    EXPECT_TRUE(testsupport::overlayStaysUntilItsTimeOut(driver));
    EXPECT_TRUE(driver.isShowing("亲，暂无数据"));
    EXPECT_FALSE(history->tableView);
}

TEST_F(HealthHistoryTest, ALongPressAsksAndOnlyAConfirmationDeletes) {
    openHistory(5, "空腹血糖");
    longPressRow(1);
    driver.chooseAlertButton("取消");
    // Nothing should have been sent after the cancel. Waiting all the same gives a wrongly sent
    // delete the time to take effect before the counts are read.
    ASSERT_TRUE(waitForReplies());
    EXPECT_EQ(values().size(), 3u);
    EXPECT_EQ(storedEntries(5), 3u);

    longPressRow(1);
    driver.chooseAlertButton("确定");
    ASSERT_TRUE(waitForReplies());
    EXPECT_EQ(values(), (std::vector<std::string>{"5.6mmol/L", "7.0mmol/L"}));
    EXPECT_EQ(storedEntries(5), 2u);
}

// The entry to delete has to be fixed when the row is pressed, not looked up by row number on
// confirmation. The press is on row 1, 6.1; adding 9 on top moves it to row 2 and puts 5.6 in row
// 1. Deleting by the old number would remove 5.6.
TEST_F(HealthHistoryTest, ADeleteAfterAnAddMovedTheRowsRemovesThePressedEntry) {
    openHistory(5, "空腹血糖");
    longPressRow(1);  // 6.1
    // A value added while the confirmation is up moves every row down.
    history->healthHistoryDidAdd(*std::make_shared<AddHealthHistoryVC>(), 9);
    ASSERT_TRUE(waitForReplies());
    EXPECT_EQ(values(), (std::vector<std::string>{"9.0mmol/L", "5.6mmol/L", "6.1mmol/L", "7.0mmol/L"}));
    driver.chooseAlertButton("确定");
    ASSERT_TRUE(waitForReplies());
    EXPECT_EQ(values(), (std::vector<std::string>{"9.0mmol/L", "5.6mmol/L", "7.0mmol/L"}));
    auto left = sandboxRows("SELECT value FROM health_histories WHERE patient_id = '30002' AND type = 5");
    std::vector<std::string> stored;
    for (const auto& row : left) stored.push_back(row.text("value"));
    // The query sets no order, so the values are sorted before comparing. They are compared as
    // text, where the stored 7 and 9 lack the .0 that the screen adds.
    std::sort(stored.begin(), stored.end());
    EXPECT_EQ(stored, (std::vector<std::string>{"5.6", "7", "9"}));

    // The added value deleted again is still the last one added: it is reported.
    longPressRow(0);
    driver.chooseAlertButton("确定");
    ASSERT_TRUE(waitForReplies());
    EXPECT_EQ(values(), (std::vector<std::string>{"5.6mmol/L", "7.0mmol/L"}));
    driver.back();
    EXPECT_EQ(listener->reports, (std::vector<std::pair<std::int64_t, double>>{{5, 9}}));
}

// An entry whose add reply gave no id is sent for deletion with its empty
// id; the server refuses it and the row stays.
TEST_F(HealthHistoryTest, AnEntryWithoutAnIdIsSentForDeletionAsItIs) {
    openHistory(6, "低密度脂蛋白");
    // New entries go on top, so the added 3.1 becomes row 0, the front of historyData, above the
    // stored 2.9. The steps below rely on that position.
    addThroughTheScreen("3.1");
    ASSERT_EQ(values(), (std::vector<std::string>{"3.1mmol/L", "2.9mmol/L"}));
    history->historyData.front()->id = "";  // as an add reply without "id" leaves it
    longPressRow(0);
    driver.chooseAlertButton("确定");
    ASSERT_TRUE(waitForReplies());
    EXPECT_TRUE(driver.isShowing(std::string(*BaseEngine::errorText(400)))) << driver.screenText();
    EXPECT_EQ(storedEntries(6), 2u) << "nothing was deleted";
    EXPECT_EQ(values(), (std::vector<std::string>{"3.1mmol/L", "2.9mmol/L"}));
}

// Both adds are called directly with no wait between them, so the second is made before the first
// reply is awaited. Each reply must then complete its own entry, or two entries would share an id
// or one would have none.
TEST_F(HealthHistoryTest, TwoQuickAddsEachGetTheirOwnReply) {
    openHistory(2, "总胆固醇");
    auto add = std::make_shared<AddHealthHistoryVC>();
    history->healthHistoryDidAdd(*add, 5.1);
    history->healthHistoryDidAdd(*add, 5.2);
    ASSERT_TRUE(waitForReplies());
    auto rows = values();
    // Sorted because the test leaves open which of the two new entries ends up on top.
    std::sort(rows.begin(), rows.end());
    EXPECT_EQ(rows, (std::vector<std::string>{"4.8mmol/L", "5.1mmol/L", "5.2mmol/L"}));
    std::set<std::string> ids;
    // A missing id is counted as an empty one. Three different ids could still include one empty
    // id, hence the separate check for it below.
    for (const auto& entry : history->historyData) ids.insert(entry->id.value_or(""));
    EXPECT_EQ(ids.size(), 3u) << "every entry has its own id";
    EXPECT_FALSE(ids.contains(""));
    driver.back();
    EXPECT_EQ(listener->reports, (std::vector<std::pair<std::int64_t, double>>{{2, 5.2}}));
}

// Leaving gives one report for the whole visit, not one for each add: 1.5 and 1.7 are both listed,
// newest first, but only 1.7 is reported.
TEST_F(HealthHistoryTest, LeavingAfterTwoAddsReportsTheSecond) {
    openHistory(4, "甘油三酯");
    addThroughTheScreen("1.5");
    addThroughTheScreen("1.7");
    EXPECT_EQ(values(), (std::vector<std::string>{"1.7mmol/L", "1.5mmol/L", "1.2mmol/L"}));
    driver.back();
    EXPECT_EQ(listener->reports, (std::vector<std::pair<std::int64_t, double>>{{4, 1.7}}));
}

// The add screen hands on what reads wholly as a number, the words inf and
// nan included; the sandbox, like the service, takes finite values only.
TEST_F(HealthHistoryTest, TheAddScreenHandsOnNumbersOnly) {
    openHistory(1, "糖化血红蛋白");
    driver.tap("添加");
    auto add = std::dynamic_pointer_cast<AddHealthHistoryVC>(topScreen());
    ASSERT_TRUE(add);
    EXPECT_EQ(add->labelUnit->text(), "%");
    // An empty field has a message of its own, different from the one for text that is no number.
    driver.tap("完成");
    EXPECT_TRUE(driver.isShowing("请添加数据"));
    EXPECT_EQ(topScreen(), add);
    // Apart from abc, these are texts a lenient reader such as strtod would accept in whole or in
    // part: it knows nan(1), reads 6.5 out of 6.5.1 and skips a leading space. The screen must
    // refuse them all.
    for (const char* text : {"abc", "nan(1)", "6.5.1", " 6.5"}) {
        // A refused text stays in the field, so without clearing it the next one would be typed
        // after it.
        driver.clearText(add->textField);
        driver.typeText(add->textField, text);
        driver.tap("完成");
        EXPECT_TRUE(driver.isShowing("请输入数字，例如 6.5")) << text;
        EXPECT_EQ(topScreen(), add) << text;
        // Each round expects the same message. Without the pause, the message left by the previous
        // text could satisfy the next check.
        driver.wait(2);
    }
    ASSERT_TRUE(waitForReplies());
    EXPECT_EQ(values(), (std::vector<std::string>{"7.0%"})) << "nothing was sent";

    driver.back();  // the add screen, without handing on
    // Adding has to work with no listener attached too. It is attached again before the screen is
    // left, so the one report at the end still arrives.
    history->healthHistoryChangeDelegate.reset();
    for (const auto& [text, shown] :
         std::vector<std::pair<std::string, std::string>>{{"6.5", "6.5%"}, {"-2", "-2.0%"}, {"1e1", "10.0%"}}) {
        // The screen checks the form of a number, not its range: -2 is accepted, and 1e1 is read
        // as 10 and shown as 10.0%.
        addThroughTheScreen(text);
        EXPECT_EQ(values().front(), shown) << text;
        EXPECT_EQ(topScreen(), history);
    }
    history->healthHistoryChangeDelegate = listener;
    addThroughTheScreen("inf");
    EXPECT_EQ(topScreen(), history);
    EXPECT_TRUE(driver.isShowing(std::string(*BaseEngine::errorText(400)))) << driver.screenText();
    EXPECT_EQ(values().front(), "10.0%") << "refused, not listed";
    driver.back();
    // The refused inf is the last value handed on, so it is reported in place of the listed 10.
    // The size is asserted first because the next line reads the first report.
    ASSERT_EQ(listener->reports.size(), 1u);
    EXPECT_TRUE(std::isinf(listener->reports[0].second));
}

// The tree's side of the two editors.
class RecordingEditorListener : public HealthBaseInfoEditDelegate, public HealthClassDetailChangeDelegate {
public:
    // The text is recorded first and then written into the profile, as the tree would do, so an
    // editor opened later starts from the saved value. The record is made even if no profile is
    // set.
    void HealthBaseInfoDidEdit(HealthBaseInfoEditVC&, const std::string& value, const std::string& tagStr) override {
        texts.emplace_back(tagStr, value);
        if (profile) health::storeBaseTextForTag(*profile, tagStr, value);
    }
    void healthClassDetailDidChange(HealthClassDetailVC&, const std::shared_ptr<health::HealthDetail>& detail,
                                    const std::string& tagStr) override {
        details.emplace_back(tagStr, detail);
        if (profile) health::storeHealthDetailForTag(*profile, tagStr, *detail);
    }
    // While this is null, the edits are only recorded.
    std::shared_ptr<HealthProfileModel> profile;
    std::vector<std::pair<std::string, std::string>> texts;
    std::vector<std::pair<std::string, std::shared_ptr<health::HealthDetail>>> details;
};

// The editors and the listener work on one profile: each editor is filled from it, and what is
// saved goes back into it through the listener. Later steps of a test therefore build on earlier
// saves.
class HealthEditorsTest : public DevicesAppTest {
protected:
    void SetUp() override {
        DevicesAppTest::SetUp();
        // The values set the starting ticks the tests expect: no drink or smoke row, labour level
        // 2 as the second row, and two diabetes rows at once. The contact's phone is left out so
        // that its editor opens empty.
        listener->profile = ResponseParser::parseHealthProfile(JsonValue::parse(
            R"({"patientName":"陈一","labourLevel":2,"isSmoke":0,"isDrink":0,"neverDrinkSmoke":0,
                "isHavingDm2":1,"isHavingDmG":1})"));
    }
    // As the tree opens the base field editor for a node.
    std::shared_ptr<HealthBaseInfoEditVC> openBaseEditor(const std::string& tag, const std::string& title) {
        auto editor = std::make_shared<HealthBaseInfoEditVC>();
        editor->setNavTitle(title);
        editor->labelType->setText(title);
        editor->textField->setPlaceholder("请输入" + title);
        auto held = health::baseTextForTag(*listener->profile, tag);
        // Absent and empty text are treated alike: the field stays untouched and shows its
        // placeholder.
        if (held && !held->empty()) editor->textField->setText(*held);
        editor->tagStr = tag;
        editor->healthBaseInfoEditDelegate = listener;
        open(editor);
        return editor;
    }
    // As the tree opens the category editor for a node.
    std::shared_ptr<HealthClassDetailVC> openCategoryEditor(const std::string& tag, const std::string& title) {
        auto editor = std::make_shared<HealthClassDetailVC>();
        editor->setNavTitle(title);
        editor->healthClassDetailChangeDelegate = listener;
        editor->tagStr = tag;
        // Taken from the profile at opening, so an editor opened after a save shows the saved
        // choice.
        editor->healthDetail = health::healthDetailForTag(*listener->profile, tag);
        open(editor);
        return editor;
    }
    // "text✓" for a ticked row, "text" for another.
    std::vector<std::string> rows(const std::shared_ptr<HealthClassDetailVC>& editor) {
        std::vector<std::string> shown;
        for (int row = 0; row < editor->tableView->numberOfRowsInSection(0); ++row) {
            auto cell = std::dynamic_pointer_cast<DetailCell>(
                editor->tableView->cellForRowAtIndexPath(platform::NSIndexPath::indexPathForRow(row, 0)));
            shown.push_back(cell->labelName->text() + (cell->imgSelected->isHidden() ? "" : "✓"));
        }
        return shown;
    }
    // Finds the row by its text in detailData and taps the same index in the table, so the two
    // must keep the same order.
    void tapRow(const std::shared_ptr<HealthClassDetailVC>& editor, const std::string& text) {
        for (int row = 0; row < static_cast<int>(editor->detailData.size()); ++row) {
            if (editor->detailData[static_cast<std::size_t>(row)].content == text) {
                driver.selectRow(editor->tableView, platform::NSIndexPath::indexPathForRow(row, 0));
                return;
            }
        }
        // Reached only when no row has this text; the failure names the text that was looked for.
        FAIL() << text;
    }

    std::shared_ptr<RecordingEditorListener> listener = std::make_shared<RecordingEditorListener>();
};

TEST_F(HealthEditorsTest, TheBaseFieldEditorRefusesEmptyTextAndHandsBackAnyOther) {
    auto name = openBaseEditor("nodeBaseName", "姓名");
    EXPECT_EQ(name->textField->text(), "陈一");
    EXPECT_TRUE(name->textField->isFirstResponder()) << "the keyboard is up";
    // Saving unchanged text still hands it back and closes the editor. Whether it counts as an
    // edit is decided when it is stored, where equal text leaves the changed mark unset.
    driver.tap("保存");
    EXPECT_EQ(listener->texts, (std::vector<std::pair<std::string, std::string>>{{"nodeBaseName", "陈一"}}));
    EXPECT_FALSE(listener->profile->patientName->changed) << "the same text is no edit";
    EXPECT_EQ(topScreen(), memberHome);

    auto phone = openBaseEditor("nodeBaseRelationshipTel", "紧急联系人电话");
    EXPECT_EQ(phone->textField->text(), "");
    EXPECT_TRUE(driver.isShowing("请输入紧急联系人电话"));
    driver.tap("保存");
    EXPECT_TRUE(driver.isShowing("请添加数据"));
    EXPECT_EQ(topScreen(), phone);
    // Only empty text is refused. A single space passes, is handed back as it is and marks the
    // field as changed.
    driver.typeText(phone->textField, " ");
    driver.tap("保存");
    EXPECT_EQ(listener->texts.back(), (std::pair<std::string, std::string>{"nodeBaseRelationshipTel", " "}));
    EXPECT_TRUE(listener->profile->relativePhone->changed);

    auto card = openBaseEditor("nodeBaseMsCardId", "会员卡号");
    driver.typeText(card->textField, "VM-9");
    driver.back();
    // The two are the name and the space typed for the phone; the card number typed before going
    // back is not among them.
    EXPECT_EQ(listener->texts.size(), 2u) << "the back item hands nothing back";
}

TEST_F(HealthEditorsTest, TheCategoryEditorFollowsTheCategorysRules) {
    auto drinkSmoke = openCategoryEditor("nodeHealthDrinkSmoke", "饮酒吸烟");
    EXPECT_EQ(rows(drinkSmoke), (std::vector<std::string>{"饮酒", "吸烟", "无"}));
    // The last row excludes the other two: ticking it clears them, and ticking either of them
    // clears it. Unticking the only other tick brings it back, so after the first tap some row is
    // always ticked in these steps.
    tapRow(drinkSmoke, "无");
    EXPECT_EQ(rows(drinkSmoke), (std::vector<std::string>{"饮酒", "吸烟", "无✓"}));
    tapRow(drinkSmoke, "饮酒");
    EXPECT_EQ(rows(drinkSmoke), (std::vector<std::string>{"饮酒✓", "吸烟", "无"}));
    tapRow(drinkSmoke, "饮酒");
    EXPECT_EQ(rows(drinkSmoke), (std::vector<std::string>{"饮酒", "吸烟", "无✓"}));
    tapRow(drinkSmoke, "无");
    EXPECT_EQ(rows(drinkSmoke), (std::vector<std::string>{"饮酒", "吸烟", "无✓"})) << "the never row stays";
    tapRow(drinkSmoke, "吸烟");
    driver.tap("保存");
    ASSERT_EQ(listener->details.size(), 1u);
    EXPECT_EQ(listener->profile->drinkSmoke->isDrink, 1);
    EXPECT_EQ(listener->profile->drinkSmoke->isSmoke, 0);
    EXPECT_EQ(health::healthDetailForTag(*listener->profile, "nodeHealthDrinkSmoke")->getSummary(), "吸烟");

    auto labour = openCategoryEditor("nodeHealthLabourLevel", "劳动强度");
    EXPECT_EQ(rows(labour), (std::vector<std::string>{"卧床休息", "轻体力✓", "中体力", "重体力"}));
    // Exactly one level is ticked, so tapping the ticked row leaves it on instead of clearing it.
    tapRow(labour, "轻体力");
    EXPECT_EQ(rows(labour), (std::vector<std::string>{"卧床休息", "轻体力✓", "中体力", "重体力"}));
    driver.tap("保存");
    EXPECT_EQ(listener->details.size(), 1u) << "the same level is no change";
    labour = openCategoryEditor("nodeHealthLabourLevel", "劳动强度");
    tapRow(labour, "重体力");
    EXPECT_EQ(rows(labour), (std::vector<std::string>{"卧床休息", "轻体力", "中体力", "重体力✓"}));
    driver.tap("保存");
    // Levels count from 1 in row order: the stored 2 ticked the second row, and the fourth row is
    // saved as 4.
    EXPECT_EQ(listener->profile->labourLevel->labourLevel, 4);

    // Kept so that the check after going back can compare the object itself as well as its
    // content.
    auto held = listener->profile->dm;
    auto dm = openCategoryEditor("nodeDiseaseHistoryDm", "糖尿病");
    EXPECT_EQ(rows(dm), (std::vector<std::string>{"糖尿病家族史", "1型糖尿病", "2型糖尿病✓", "妊娠期糖尿病✓",
                                                  "特殊类型糖尿病", "无糖尿病"}));
    // Type 1 excludes the two ticks held before, type 2 and gestational, and clears both in one
    // tap. The row for no diabetes then clears type 1 in turn.
    tapRow(dm, "1型糖尿病");
    EXPECT_EQ(rows(dm), (std::vector<std::string>{"糖尿病家族史", "1型糖尿病✓", "2型糖尿病", "妊娠期糖尿病",
                                                  "特殊类型糖尿病", "无糖尿病"}));
    tapRow(dm, "无糖尿病");
    EXPECT_EQ(rows(dm), (std::vector<std::string>{"糖尿病家族史", "1型糖尿病", "2型糖尿病", "妊娠期糖尿病",
                                                  "特殊类型糖尿病", "无糖尿病✓"}));
    driver.back();
    EXPECT_EQ(listener->profile->dm, held) << "the back item leaves the item as it was";
    // The taps above cleared this tick on screen. The held item still has it, so the editor must
    // not write to the profile's own item before saving.
    EXPECT_EQ(held->isHavingDm2, 1);
    dm = openCategoryEditor("nodeDiseaseHistoryDm", "糖尿病");
    driver.tap("保存");
    // The two are the saves of the drink and smoke choice and of the labour level.
    EXPECT_EQ(listener->details.size(), 2u) << "no tap, nothing handed back";
}

TEST_F(HealthEditorsTest, TheProfileLoadsSavesItsEditedPartsAndListsCasePhotos) {
    class Receiver : public HealthProfileBLDelegate {
    public:
        void getHealthProfileFinished(const std::shared_ptr<HealthProfileModel>& loaded) override { profile = loaded; }
        void listCaseImgModelFinished(const ModelList<CaseImgModel>& list) override { photos = list; }
        void updateHealthProfileFinished(const PublicResponseParams& reply) override { saved = reply.success; }
        void requestFailed(const ReplyFailure& failure) override { failures.push_back(failure.code); }
        std::shared_ptr<HealthProfileModel> profile;
        ModelList<CaseImgModel> photos;
        // Empty until an update reply arrives. A refused request goes to requestFailed instead and
        // leaves it empty, so no answer of this kind differs from an answer of false.
        std::optional<bool> saved;
        std::vector<std::int64_t> failures;
    };
    auto receiver = std::make_shared<Receiver>();
    auto bl = std::make_shared<HealthProfileBL>();
    bl->setDelegate(receiver);
    // Loading takes the patient id as an argument, whereas saving further down uses the member's
    // current patient.
    bl->getHealthProfile("30001");
    bl->listCaseImgModel("30001");
    ASSERT_TRUE(waitForReplies());
    ASSERT_TRUE(receiver->profile);
    auto& profile = *receiver->profile;
    EXPECT_EQ(health::BaseInfoItem<health::Weight>(profile.weight).getSummary(), "62.5公斤");
    EXPECT_EQ(health::BaseInfoItem<health::Height>(profile.height).getSummary(), "170.0厘米");
    EXPECT_EQ(health::healthDetailForTag(profile, "nodeHealthDrinkSmoke")->getSummary(), "饮酒");
    EXPECT_EQ(health::healthDetailForTag(profile, "nodeHealthLabourLevel")->getSummary(), "轻体力");
    EXPECT_EQ(health::healthDetailForTag(profile, "nodeDrugCtd")->getSummary(), "无");
    EXPECT_EQ(profile.healthValue->valueFbg, 6.4);
    ASSERT_EQ(receiver->photos.size(), 2u);
    EXPECT_EQ(receiver->photos[0]->createDate, "2026-11-01 09:00:00");

    // Nothing edited: only the patient, not worth sending.
    EXPECT_EQ(health::getValueChanged(profile).size(), 1u);
    // The value and its changed mark have to be set together, as the mark is what selects a part
    // for sending. The height keeps its mark unset and so is left out.
    profile.birthday->birthday = "1962-11-21";
    profile.birthday->changed = true;
    profile.weight->weight = 0.0;
    profile.weight->changed = true;
    // The change is made on a copy and reaches the profile only through the store call, the same
    // path the editor's listener takes.
    auto dm = health::healthDetailForTag(profile, "nodeDiseaseHistoryDm")->copy();
    dm->setValue("isHavingDm1", 1);
    health::storeHealthDetailForTag(profile, "nodeDiseaseHistoryDm", *dm);
    ASSERT_TRUE(bl->updateHealthProfile(profile));
    ASSERT_TRUE(waitForReplies());
    EXPECT_EQ(receiver->saved, true);
    EXPECT_EQ(sandboxRows("SELECT birthday FROM patient_base_infos WHERE patient_id = '30001'")[0].text("birthday"),
              "1962-11-21");
    std::map<std::string, std::string> stored;
    // Collected into a map so that a key that was never stored reads as empty text and fails its
    // comparison.
    for (const auto& row : sandboxRows("SELECT key, value FROM health_profile_values WHERE patient_id = '30001'"))
        stored[row.text("key")] = row.text("value");
    EXPECT_EQ(stored["weight"], "0") << "a weight of 0 is sent";
    EXPECT_EQ(stored["isHavingDm1"], "1");
    // Setting type 1 alone also turned type 2 off, the same exclusion the editor applies, while
    // the family history flag below stays on.
    EXPECT_EQ(stored["isHavingDm2"], "0");
    EXPECT_EQ(stored["isHavingDmFhod"], "1");
    EXPECT_EQ(stored["height"], "170") << "not edited, not sent";

    // A save for a patient of another store is refused; nothing arrives.
    receiver->saved.reset();
    MemberInfo::sharedMemberInfo().setMemberCurrentPatientId("30004");
    // True means only that a request went out. Whether it was accepted shows later in the
    // receiver, here as the 403.
    ASSERT_TRUE(bl->updateHealthProfile(profile));
    ASSERT_TRUE(waitForReplies());
    EXPECT_FALSE(receiver->saved);
    EXPECT_EQ(receiver->failures, (std::vector<std::int64_t>{403}));

    // A stored empty patient id is sent as it is, and refused like the service refuses it.
    receiver->failures.clear();
    MemberInfo::sharedMemberInfo().setMemberCurrentPatientId("");
    EXPECT_EQ(health::getValueChanged(profile).at("patientId"), health::FormValue(std::string()));
    ASSERT_TRUE(bl->updateHealthProfile(profile));
    bl->getHealthProfile("");
    ASSERT_TRUE(waitForReplies());
    EXPECT_FALSE(receiver->saved);
    // One failure comes from the save and one from the load, both sent with the empty id.
    EXPECT_EQ(receiver->failures.size(), 2u);

    // No patient at all differs from an empty id: the empty id above still went to the server,
    // whereas here the call itself returns false.
    MemberInfo::sharedMemberInfo().setMemberCurrentPatientId(std::nullopt);
    EXPECT_FALSE(bl->updateHealthProfile(profile)) << "no request without a current patient";
}

}  // namespace

}  // namespace devicestest

// The medication screens over HTTPS to the sandbox: the list (empty, three
// entries, "拍照" for an entry without a name), adding a drug from the library
// (sections with the digits first, search by initials, the editor opened from
// a result), the editor (times a day, the reminder screen's doses and times,
// back without saving), saving once and then updating, a refused save, and an
// up-to-date library showing the stored one.

#include "app/medication/DrugDao.h"
#include "app/medication/DrugLibVC.h"
#include "app/medication/MemberDrugCell.h"
#include "app/medication/MemberDrugDetailVC.h"
#include "app/medication/MemberDrugListVC.h"
#include "app/medication/MemberDrugTimeVC.h"
#include "app/screens/LoginManager.h"
#include "app/screens/NavigationRegistry.h"
#include "app/ui/ActionSheetDatePicker.h"
#include "app/ui/ActionSheetStringPicker.h"
#include "app/ui/util/DateUtils.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/ui/TerminalScreen.h"
#include "platform/ui/UILabel.h"
#include "tests/devices/DevicesAppTest.h"

#include <ctime>
#include <fstream>
#include <sstream>

namespace {

using namespace medication;

// Drives the screens through the driver and checks them from two sides: what the controllers hold
// or show, and what the sandbox has stored. Requests are answered later, so a test calls
// waitForReplies before it reads anything a reply fills in.
class MedicationScreensTest : public devicestest::DevicesAppTest {
protected:
    // Makes a new list screen on each call, so a test that changes the current member sees the
    // change by opening the list again.
    std::shared_ptr<MemberDrugListVC> openList() {
        auto list = NavigationRegistry::shared().makeAs<MemberDrugListVC>(screenkey::kMemberDrugList);
        EXPECT_TRUE(list);
        open(list);
        EXPECT_TRUE(waitForReplies());
        return list;
    }
    // Asks the data source for the cells directly, so rows that are scrolled out of sight are
    // covered too.
    std::vector<std::string> rows(const std::shared_ptr<MemberDrugListVC>& list) {
        std::vector<std::string> texts;
        for (int row = 0; row < static_cast<int>(list->memberDrugList.size()); ++row) {
            auto cell = std::dynamic_pointer_cast<MemberDrugCell>(list->tableView->dataSource()->cellForRowAtIndexPath(
                *list->tableView, platform::NSIndexPath::indexPathForRow(row, 0)));
            // The dash stands for a visible separator: its colour differs from the cell's
            // background. A row that ends without the dash has its separator hidden.
            texts.push_back(cell->labelName->text() + " " + cell->labelTimesPerDay->text() +
                            (*cell->line->backgroundColor() == *cell->backgroundColor() ? "" : " —"));
        }
        return texts;
    }
    // Gives null if the library is not the top screen after the tap, so callers check the result
    // before using it.
    std::shared_ptr<DrugLibVC> openLibrary() {
        auto list = openList();
        driver.tap("添加");
        EXPECT_TRUE(waitForReplies());
        return std::dynamic_pointer_cast<DrugLibVC>(topScreen());
    }
    template <class Sheet>
    std::shared_ptr<Sheet> sheet() {
        // A sheet may hang on the navigation controller or on a screen in its stack. This loop
        // follows the chain of presented screens from the navigation; the next one looks at the
        // screen presented by each stacked controller. Null means that no such sheet is open.
        for (auto screen = std::dynamic_pointer_cast<platform::UIViewController>(navigation); screen;
             screen = screen->presentedViewController()) {
            if (auto found = std::dynamic_pointer_cast<Sheet>(screen)) return found;
        }
        for (const auto& screen : navigation->viewControllers())
            if (auto found = std::dynamic_pointer_cast<Sheet>(screen->presentedViewController())) return found;
        return nullptr;
    }
    // Picks the row in the string sheet open now and taps "完成".
    void pickInSheet(int row) {
        // The row is an index, not the value shown in it. A failed assertion leaves only this
        // helper, and the calling test carries on.
        auto picker = sheet<ActionSheetStringPicker>();
        ASSERT_TRUE(picker);
        driver.pickRow(picker->pickerView, row);
        driver.tap(picker->buttonDone);
    }
    std::vector<std::string> doseLines(const std::shared_ptr<MemberDrugDetailVC>& editor) {
        std::vector<std::string> lines;
        // The caption "服药剂量" sits among the dose labels in the same view and is skipped by its
        // text.
        for (const auto& view : editor->dosageView->subviews())
            if (auto label = std::dynamic_pointer_cast<platform::UILabel>(view); label && label->text() != "服药剂量")
                lines.push_back(label->text());
        return lines;
    }
    std::int64_t entries(const std::string& patient = "30001") {
        // Counts in the sandbox's table rather than on the screen, so it tells whether a save
        // really added a row.
        return sandboxRows("SELECT COUNT(*) AS n FROM patient_drugs WHERE patient_id = '" + patient + "'")
            .at(0)
            .integer("n");
    }
};

TEST_F(MedicationScreensTest, TheListShowsTheMembersEntriesNewestFirst) {
    auto list = openList();
    EXPECT_TRUE(driver.isShowing("用药信息"));
    EXPECT_EQ(rows(list), (std::vector<std::string>{"拍照 2次/天 —", "阿莫西林胶囊 1次/天 —", "二甲双胍片 3次/天"}));

    driver.back();
    // The list asks for the member named in the defaults, so this must be set before the next list
    // is opened.
    platform::NSUserDefaults::standardUserDefaults().setString("30002", "memberCurrentPatientId");
    auto empty = openList();
    EXPECT_TRUE(empty->memberDrugList.empty());
    EXPECT_EQ(empty->tableView->numberOfRowsInSection(0), 0);
}

TEST_F(MedicationScreensTest, AnEntryOpensInTheEditorWithItsDosesAndTimes) {
    auto list = openList();
    driver.selectRow(list->tableView, platform::NSIndexPath::indexPathForRow(2, 0));
    auto editor = std::dynamic_pointer_cast<MemberDrugDetailVC>(topScreen());
    ASSERT_TRUE(editor);
    // Compares the pointers: the editor works on the list's own record, not on a copy.
    EXPECT_EQ(editor->memberDrug, list->memberDrugList[2]);
    // The three doses cover both codes and a plain number.
    EXPECT_EQ(doseLines(editor), (std::vector<std::string>{"07:30/0.5单位", "12:30/0.25单位", "18:30/1单位"}));
    EXPECT_EQ(editor->scrollView->contentSize().height, 525);
    EXPECT_TRUE(editor->remindSwitch->isOn());
    // The name of an entry taken from the library is fixed; an entry with a typed name is edited
    // in a later test.
    EXPECT_FALSE(editor->textFieldDrugName->isEnabled());
}

TEST_F(MedicationScreensTest, TheLibraryHasSectionsWithDigitsFirstAndFindsDrugsByInitials) {
    auto library = openLibrary();
    ASSERT_TRUE(library);
    // Guards the iterator arithmetic below, which needs at least four titles.
    ASSERT_GE(library->sectionTitles.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(library->sectionTitles.begin(), library->sectionTitles.begin() + 4),
              (std::vector<std::string>{"6", "9", "A", "B"}));
    EXPECT_EQ(library->dataDrug.size(), 268u);
    // The screen and the table must agree: the downloaded library was stored and not merely shown.
    EXPECT_EQ(medication::DrugDao::sharedInstance()->listAll().size(), 268u);
    EXPECT_EQ(platform::NSUserDefaults::standardUserDefaults().stringForKey("DRUG_LIB_VERSION"), "20160401");
    // The drug may lie below the visible rows, so being in section F is enough.
    EXPECT_TRUE(driver.isShowing("复方甘草口服溶液") || library->dictData->at("F").size() > 0);

    // Lower-case input finds the upper-case initials: "amx" begins AMXLJN, the keyword of
    // "阿莫西林胶囊".
    driver.typeText(library->searchController->searchBar()->searchField(), "amx");
    auto results = library->searchResults;
    ASSERT_FALSE(results->view()->isHidden());
    std::vector<std::string> found;
    for (const auto& d : results->filteredData) found.push_back(*d->drugName);
    EXPECT_EQ(found, (std::vector<std::string>{"阿莫西林胶囊", "阿莫西林颗粒", "阿莫西林口服液", "阿莫西林片",
                                               "阿莫西林注射液"}));
    EXPECT_TRUE(driver.isShowing("阿莫西林胶囊"));
    EXPECT_FALSE(driver.isShowing("阿奇霉素胶囊"));  // the index is covered
    driver.selectRow(results->tableView, platform::NSIndexPath::indexPathForRow(0, 0));
    auto editor = std::dynamic_pointer_cast<MemberDrugDetailVC>(topScreen());
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->memberDrug->drugName, "阿莫西林胶囊");
    EXPECT_EQ(editor->memberDrug->drugType, 1);
    // A new entry starts with one time a day, the default time of the first slot and a dose of 0.
    EXPECT_EQ(doseLines(editor), (std::vector<std::string>{"08:00/0单位"}));
}

TEST_F(MedicationScreensTest, TheEditorSetsTimesADayAndTheReminderScreenSetsDosesAndTimes) {
    auto library = openLibrary();
    ASSERT_TRUE(library);
    library->openEditor(*library->dictData->at("A").front());
    auto editor = std::dynamic_pointer_cast<MemberDrugDetailVC>(topScreen());
    ASSERT_TRUE(editor);

    // The rows of this picker start at one time a day, so row 0 means 1 and row 2 means 3.
    driver.tap("服药次数");
    EXPECT_EQ(sheet<ActionSheetStringPicker>()->pickerView->selectedRowInComponent(0), 0);
    pickInSheet(2);
    EXPECT_EQ(editor->memberDrug->timesPerDay, 3);
    EXPECT_EQ(editor->scrollView->contentSize().height, 525);
    EXPECT_EQ(doseLines(editor), (std::vector<std::string>{"08:00/0单位", "13:00/0单位", "18:00/0单位"}));
    driver.tap("服药次数");
    pickInSheet(1);
    // With two times a day the second default moves from 13:00 to 18:00, as it is now the last
    // time of the day.
    EXPECT_EQ(doseLines(editor), (std::vector<std::string>{"08:00/0单位", "18:00/0单位"}));

    driver.tap(editor->dosageView);
    auto times = std::dynamic_pointer_cast<MemberDrugTimeVC>(topScreen());
    ASSERT_TRUE(times);
    EXPECT_TRUE(driver.isShowing("第二次"));
    // The dose picker starts with the two fractions: row 0 stores 9998 and row 1 stores 9999. From
    // row 2 on, a row stands for its index less one, so row 21 is 20. The unset dose 0 has no row
    // of its own and opens on row 2.
    driver.tap(times->buttonDosage0);
    EXPECT_EQ(sheet<ActionSheetStringPicker>()->pickerView->selectedRowInComponent(0), 2);  // the dose 1
    pickInSheet(0);
    driver.tap(times->buttonDosage1);
    pickInSheet(1);
    EXPECT_EQ(times->memberDrug->pillsPerTime0, 9998);
    EXPECT_EQ(times->memberDrug->pillsPerTime1, 9999);
    driver.tap(times->buttonDosage1);
    EXPECT_EQ(sheet<ActionSheetStringPicker>()->pickerView->selectedRowInComponent(0), 1);
    pickInSheet(21);
    EXPECT_EQ(times->memberDrug->pillsPerTime1, 20);
    driver.tap(times->buttonTime0);
    auto clock = sheet<ActionSheetDatePicker>();
    ASSERT_TRUE(clock);
    auto date = DateUtils::dateFromString("07:05", "HH:mm");
    driver.pickDate(clock->datePicker, *date);
    driver.tap(clock->buttonDone);
    // Stored with seconds, shown without them.
    EXPECT_EQ(times->memberDrug->remindTime0, "07:05:00");
    EXPECT_TRUE(driver.isShowing("07:05"));

    // Back without saving: the editor keeps its lines.
    driver.back();
    // The reminder screen's changes reach the editor only through "保存".
    EXPECT_EQ(doseLines(editor), (std::vector<std::string>{"08:00/0单位", "18:00/0单位"}));
    driver.tap(editor->dosageView);
    // Fetched again, since the earlier pointer was taken before the screen was closed.
    times = std::dynamic_pointer_cast<MemberDrugTimeVC>(topScreen());
    driver.tap(times->buttonDosage1);
    pickInSheet(1);
    driver.tap("保存");
    EXPECT_EQ(topScreen(), editor);
    // The first line still reads 08:00 and 0, so the dose and the time changed before going back
    // were really dropped and did not return with this save.
    EXPECT_EQ(doseLines(editor), (std::vector<std::string>{"08:00/0单位", "18:00/0.5单位"}));

    driver.tap("购买量（单位）");
    // Here the row equals the amount, starting at 0, unlike the picker for the times a day.
    pickInSheet(20);
    EXPECT_EQ(editor->memberDrug->buyNum, 20);
    driver.tap(editor->remindSwitch);
    EXPECT_EQ(editor->memberDrug->isRemind, 1);
}

TEST_F(MedicationScreensTest, ValuesOutsideThePickersOpenOnTheNearestRow) {
    auto list = openList();
    // The record is changed in memory only. The editor opened below shares it, so it sees these
    // values without a request.
    auto record = list->memberDrugList[0];
    record->timesPerDay = 5;
    record->buyNum = 40;
    record->pillsPerTime0 = 35;
    driver.selectRow(list->tableView, platform::NSIndexPath::indexPathForRow(0, 0));
    auto editor = std::dynamic_pointer_cast<MemberDrugDetailVC>(topScreen());
    ASSERT_TRUE(editor);
    // Five times a day still give three lines, the most the editor shows.
    EXPECT_EQ(doseLines(editor).size(), 3u);
    driver.tap("服药次数");
    // 5 lies past the last row, so the picker opens on row 2, which is three times a day.
    EXPECT_EQ(sheet<ActionSheetStringPicker>()->pickerView->selectedRowInComponent(0), 2);
    driver.tap(sheet<ActionSheetStringPicker>()->buttonCancel);
    // Opening on the nearest row must not write that row's value back; cancelling leaves the 5.
    EXPECT_EQ(record->timesPerDay, 5);
    driver.tap("购买量（单位）");
    EXPECT_EQ(sheet<ActionSheetStringPicker>()->pickerView->selectedRowInComponent(0), 20);
    driver.tap(sheet<ActionSheetStringPicker>()->buttonCancel);
    driver.tap(editor->dosageView);
    auto times = std::dynamic_pointer_cast<MemberDrugTimeVC>(topScreen());
    driver.tap(times->buttonDosage0);
    // A dose of 35 opens on the last row, which stands for 20.
    EXPECT_EQ(sheet<ActionSheetStringPicker>()->pickerView->selectedRowInComponent(0), 21);
}

// The reminder screen shows one section per time of the day, three at most;
// its first label stands even for a record that counts no time.
TEST_F(MedicationScreensTest, TheReminderScreenHasASectionPerTimeOfTheDay) {
    struct Case {
        std::int64_t timesPerDay;
        std::vector<std::string> labels;
        double contentHeight;
    };
    // Each section is 120 high, so two times give 240, and 5 is capped at the 360 of three
    // sections. For 0 the first label remains, but without buttons or height.
    const Case cases[] = {
        {0, {"第一次"}, 0},
        {1, {"第一次"}, 120},
        {2, {"第一次", "第二次"}, 240},
        {3, {"第一次", "第二次", "第三次"}, 360},
        {5, {"第一次", "第二次", "第三次"}, 360},
    };
    for (const auto& c : cases) {
        auto record = std::make_shared<MemberDrugModel>();
        record->timesPerDay = c.timesPerDay;
        auto times = std::make_shared<MemberDrugTimeVC>();
        times->memberDrug = record;
        // Asking for the view builds it, and the record has to be set by then because the sections
        // depend on it.
        times->view();
        std::vector<std::string> labels;
        int rows = 0;
        for (const auto& view : times->scrollView->subviews()) {
            if (auto label = std::dynamic_pointer_cast<platform::UILabel>(view)) labels.push_back(label->text());
            if (std::dynamic_pointer_cast<HMButton>(view)) ++rows;
        }
        EXPECT_EQ(labels, c.labels) << c.timesPerDay;
        // Each section has two buttons, one for the time and one for the dose. The comparison
        // multiplies as 0 or 1, so the label left standing for zero times expects no buttons.
        EXPECT_EQ(rows, 2 * static_cast<int>(c.labels.size()) * (c.timesPerDay > 0)) << c.timesPerDay;
        EXPECT_EQ(times->scrollView->contentSize().height, c.contentHeight) << c.timesPerDay;
        EXPECT_EQ(static_cast<bool>(times->buttonTime0), c.timesPerDay > 0) << c.timesPerDay;
    }
}

TEST_F(MedicationScreensTest, ANewEntryIsSavedOnceKeepsItsIdAndIsThenUpdated) {
    auto library = openLibrary();
    ASSERT_TRUE(library);
    library->openEditor(*library->dictData->at("A").front());
    auto editor = std::dynamic_pointer_cast<MemberDrugDetailVC>(topScreen());
    driver.tap("服药次数");
    pickInSheet(1);
    // Called directly instead of tapping "完成", so that the second call below is certain to fall
    // within the running save.
    editor->rightBarButtonItemClickAction();
    EXPECT_TRUE(editor->isSaving());
    editor->rightBarButtonItemClickAction();  // ignored while the save runs
    ASSERT_TRUE(waitForReplies());
    // The member starts with three entries; 4 shows that the two calls made one row.
    EXPECT_EQ(entries(), 4);
    // The id from the reply is written into the record, which makes the next save an update.
    ASSERT_TRUE(editor->memberDrug->patientDrugId);
    const std::string id = *editor->memberDrug->patientDrugId;
    EXPECT_EQ(sandboxRows("SELECT times_per_day FROM patient_drugs WHERE patient_drug_id = " + id)
                  .at(0)
                  .integer("times_per_day"),
              2);
    // Back on the list, which shows the new entry first.
    auto list = std::dynamic_pointer_cast<MemberDrugListVC>(topScreen());
    ASSERT_TRUE(list);
    // A second wait: the list loads its entries again once it is back on top.
    ASSERT_TRUE(waitForReplies());
    // Every row but the last shows its separator, whichever cell showed the
    // last row before.
    EXPECT_EQ(rows(list), (std::vector<std::string>{"阿莫西林胶囊 2次/天 —", "拍照 2次/天 —", "阿莫西林胶囊 1次/天 —",
                                                    "二甲双胍片 3次/天"}));
    EXPECT_TRUE(driver.isShowing("用药信息已保存"));

    // A second "完成" on the same record changes it instead of adding one.
    editor->memberDrug->buyNum = 3;
    // The editor has left the screen, but the test's pointer keeps it and its record alive.
    editor->rightBarButtonItemClickAction();
    ASSERT_TRUE(waitForReplies());
    EXPECT_EQ(entries(), 4);
    EXPECT_EQ(sandboxRows("SELECT buy_num FROM patient_drugs WHERE patient_drug_id = " + id).at(0).integer("buy_num"),
              3);
}

TEST_F(MedicationScreensTest, AnExistingEntryIsUpdatedAndARefusedSaveKeepsTheEditorOpen) {
    auto list = openList();
    driver.selectRow(list->tableView, platform::NSIndexPath::indexPathForRow(0, 0));
    auto editor = std::dynamic_pointer_cast<MemberDrugDetailVC>(topScreen());
    ASSERT_TRUE(editor);
    // An entry not from the library takes typed texts.
    ASSERT_TRUE(editor->textFieldDrugName->isEnabled());
    driver.typeText(editor->textFieldDrugName, "血压药");
    driver.tap("完成");
    ASSERT_TRUE(waitForReplies());
    // Still three entries: the record had an id, so the save changed its row.
    EXPECT_EQ(entries(), 3);
    EXPECT_EQ(sandboxRows("SELECT drug_name FROM patient_drugs WHERE patient_drug_id = 3").at(0).text("drug_name"),
              "血压药");
    // The first wait covered the save, this one the list's reload after it.
    ASSERT_TRUE(waitForReplies());
    EXPECT_EQ(rows(list).front(), "血压药 2次/天 —");

    // The member is another store's now: the save is refused and the editor stays.
    driver.selectRow(list->tableView, platform::NSIndexPath::indexPathForRow(1, 0));
    // The editor is taken before the member changes, so its record still belongs to 30001 while
    // the request is made for 30004.
    editor = std::dynamic_pointer_cast<MemberDrugDetailVC>(topScreen());
    platform::NSUserDefaults::standardUserDefaults().setString("30004", "memberCurrentPatientId");
    driver.tap("完成");
    ASSERT_TRUE(waitForReplies());
    EXPECT_TRUE(driver.isShowing("禁止访问"));
    EXPECT_EQ(topScreen(), editor);
    // The flag must be cleared after a refusal too, since a save is ignored while it is set.
    EXPECT_FALSE(editor->isSaving());
}

TEST_F(MedicationScreensTest, AnUpToDateLibraryShowsTheStoredOne) {
    auto library = openLibrary();
    ASSERT_TRUE(library);
    driver.back();
    // The server renames a drug without a new version: the device keeps what it has.
    sandboxRows("UPDATE drug_library SET drug_name = '改名' WHERE drug_id = '1001'");
    driver.tap("添加");
    ASSERT_TRUE(waitForReplies());
    auto again = std::dynamic_pointer_cast<DrugLibVC>(topScreen());
    ASSERT_TRUE(again);
    // A different screen object, so the drugs checked below come from the stored library and are
    // not left over from the first screen.
    EXPECT_NE(again, library);
    EXPECT_TRUE(driver.isShowing("已经是最新版本"));
    EXPECT_EQ(again->dataDrug.size(), 268u);
    // The old name proves that the renamed row was not downloaded.
    EXPECT_EQ(again->dictData->at("A").front()->drugName, "阿莫西林胶囊");
}

// The shared engine has one delegate, the business logic that asked last:
// the replies of both requests reach it, and none the screen that asked first.
TEST_F(MedicationScreensTest, EveryReplyReachesTheBusinessLogicThatAskedLast) {
    auto first = openList();
    auto second = NavigationRegistry::shared().makeAs<MemberDrugListVC>(screenkey::kMemberDrugList);
    // Loads the second screen's view without putting it on the navigation stack.
    second->view();
    // Holds a pointer of its own to the entry, which the list lets go when it is cleared.
    const auto entry = first->memberDrugList.at(0);
    // Both lists are emptied so that the one filled afterwards shows where the reply went.
    first->memberDrugList.clear();
    second->memberDrugList.clear();
    first->memberDrugBL->listMemberDrugModel();
    // The order of the two calls is the point: this one takes over the delegate before the reply
    // to the first arrives.
    second->memberDrugBL->updateMemberDrugModel(*entry);  // asks last
    ASSERT_TRUE(waitForReplies());
    EXPECT_TRUE(first->memberDrugList.empty()) << "its list went to the other screen";
    EXPECT_EQ(second->memberDrugList.size(), 3u);
}

// What the staff member reads on each screen, as the terminal renders it.
TEST_F(MedicationScreensTest, EachScreenShowsItsTitlesValuesAndButtons) {
    auto expectShowing = [this](std::initializer_list<const char*> texts) {
        // A failure prints the missing text together with the whole screen, since the text alone
        // would not tell which screen was up.
        for (const char* text : texts) EXPECT_TRUE(driver.isShowing(text)) << text << "\n" << driver.screenText();
    };
    auto list = openList();
    expectShowing({"用药信息", "添加", "二甲双胍片", "3次/天", "阿莫西林胶囊", "1次/天", "拍照", "2次/天"});
    driver.selectRow(list->tableView, platform::NSIndexPath::indexPathForRow(2, 0));
    expectShowing({"完成", "药品名称", "二甲双胍片", "药品图片", "生产厂商", "华北制药", "药品规格", "0.25g*24片",
                   "服药次数", "3次/天", "服药剂量", "07:30/0.5单位", "12:30/0.25单位", "18:30/1单位", "购买量（单位）",
                   "2", "服药提醒"});
    driver.tap("服药剂量");
    expectShowing({"保存", "第一次", "第二次", "第三次", "时间", "07:30", "剂量（单位）", "0.5", "0.25", "1"});
    driver.tap("07:30");
    expectShowing({"选择时间", "取消", "完成"});
    // Closes the time sheet; the two steps back then leave the reminder screen and the editor.
    driver.tap("取消");
    driver.back();
    driver.back();
    driver.tap("添加");
    ASSERT_TRUE(waitForReplies());
    expectShowing({"添加用药", "6", "6542片", "9", "999感冒灵颗粒", "A", "阿莫西林胶囊"});
    // The search bar above the index holds no text of its own.
    auto library = std::dynamic_pointer_cast<DrugLibVC>(topScreen());
    ASSERT_TRUE(library);
    EXPECT_EQ(library->searchController->searchBar()->placeholder(), "");
    EXPECT_EQ(library->searchController->searchBar()->superview(), library->view());
}

// The walk's steps from the medication list on (scripts/walks/medication.txt,
// the lines after the list has opened), run by the terminal on the list alone.
TEST_F(MedicationScreensTest, TheWalksStepsFromTheListAddADrugInTheTerminal) {
    std::ifstream walk(VELTRONA_SOURCE_DIR "/scripts/walks/medication.txt");
    std::ostringstream steps;
    bool listOpen = false;
    for (std::string line; std::getline(walk, line);) {
        if (line == "quit") break;
        if (listOpen) steps << line << "\n";
        // Set after the line has been handled, so the tap that opens the list is itself left out
        // and copying starts with the next line.
        listOpen = listOpen || line == "tap \"我的用药信息\"";
    }
    // Fails if the walk cannot be read or no longer has that tap, rather than running an empty
    // script.
    ASSERT_TRUE(listOpen);
    const auto script = dataDirectory.path() / "medication-steps.txt";
    // The temporary stream closes at the end of this statement, so the script is complete on disk
    // before the terminal opens it.
    std::ofstream(script) << steps.str() << "quit\n";
    std::istringstream input;
    std::ostringstream output;
    loop.setVirtualClock(false);  // the terminal waits for the sandbox as the application does
    platform::TerminalScreen terminal(input, output);
    const int status =
        terminal.run({"--script", script.string()}, [](const std::shared_ptr<platform::UIWindow>& window) {
            // Starts directly on the list, in place of the steps that lead to it in the full walk.
            window->setRootViewController(
                LoginManager::tabNavigation(NavigationRegistry::shared().make(screenkey::kMemberDrugList)));
        });
    EXPECT_EQ(status, 0) << output.str();
    EXPECT_EQ(entries(), 4);
    // The highest id is the entry added last, so this reads the one the script made.
    EXPECT_EQ(sandboxRows("SELECT drug_name, times_per_day, pills_per_time0 FROM patient_drugs ORDER BY"
                          " patient_drug_id DESC LIMIT 1")
                  .at(0)
                  .text("drug_name"),
              "布洛芬胶囊");
}

}  // namespace

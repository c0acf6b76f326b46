// The health profile tree over HTTPS to the sandbox, as a staff member uses
// it on a 375 x 667 screen: the profile arriving, sections and the disease
// group opening and closing, every row reaching its action, the in-place
// editors, the three sub-editors' results, leaving with and without changes
// and with a refused or lost save, the head image and the case photos.

#include "app/core/MemberInfo.h"
#include "app/core/UserInfo.h"
#include "app/health/HealthProfileEdits.h"
#include "app/health/screens/HealthProfileCells.h"
#include "app/health/screens/HealthProfileVC.h"
#include "app/screens/NavigationRegistry.h"
#include "app/ui/ColorConstants.h"
#include "app/ui/LoadingView.h"
#include "app/ui/util/DateUtils.h"
#include "platform/foundation/Settings.h"
#include "platform/net/HTTPClient.h"
#include "platform/ui/UIImagePickerController.h"
#include "tests/devices/DevicesAppTest.h"
#include "tests/support/app/ScrollToRow.h"

#include <fstream>
#include <numbers>

namespace devicestest {

namespace {

using platform::NSIndexPath;

// Runs the profile screen end to end against the sandbox server. openProfile creates the screen
// for a patient and waits for its model, tapRow finds a row by tag and taps it through the driver,
// and valueOf and heightOf read what the table then shows. Rows exist only while their section is
// open, so the tests open a section before touching the rows inside it. The patient to save for is
// taken from the MemberInfo singleton and not from the open profile, which several tests use by
// changing it under the screen. What a save did is checked in the sandbox's tables as well as on
// the screen.
class HealthProfileTest : public DevicesAppTest {
protected:
    void SetUp() override {
        // Must come first, as useStorage needs the server and the data directory.
        DevicesAppTest::SetUp();
        useStorage("/upload");
    }

    // The settings of the picture storage: its upload path and the bucket.
    void useStorage(const std::string& uploadPath) {
        // Replaces the whole file, so each key the tests need has to be written again on every
        // call. The stream is a temporary: it is closed at the end of this statement, so the text
        // is on disk before the reload below reads it.
        std::ofstream(dataDirectory.path() / "settings.json")
            << R"({"HOST_RELEASE": "127.0.0.1:)" << server->port() << R"(", "IMAGE_UPLOAD_URL": ")"
            << server->outsideURL() << uploadPath << R"(", "IMAGE_BUCKET_URL": ")" << server->outsideURL()
            << R"(/pictures/"})";
        platform::Settings::shared().reload();
    }

    // A failed ASSERT in here returns from this helper only; the calling test goes on.
    void openProfile(const std::string& patientId) {
        // Set before the screen is made, so that it opens for this patient.
        MemberInfo::sharedMemberInfo().setMemberCurrentPatientId(patientId);
        profile = NavigationRegistry::shared().makeAs<HealthProfileVC>("HealthProfileVC");
        ASSERT_TRUE(profile);
        open(profile);
        ASSERT_TRUE(waitForReplies());
        ASSERT_TRUE(profile->healthProfile);
    }

    // The index into the flat list of rows now shown, or -1 for a row that is unknown or whose
    // section or group is closed. It changes whenever something above opens or closes, so it must
    // be looked up again after each tap.
    int rowOf(const std::string& tag) const {
        for (std::size_t row = 0; row < profile->dataDisplayArray.size(); ++row) {
            if (profile->dataDisplayArray[row]->tag == tag) return static_cast<int>(row);
        }
        return -1;
    }
    // Gives null for a row that is not shown. The pointer may be out of date once the table has
    // reloaded, so callers fetch the cell again after a change.
    std::shared_ptr<platform::UITableViewCell> cellOf(const std::string& tag) const {
        const int row = rowOf(tag);
        return row < 0 ? nullptr : profile->tableView->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(row, 0));
    }
    void tapRow(const std::string& tag) {
        const int row = rowOf(tag);
        ASSERT_GE(row, 0) << tag << " is not shown";
        // The row may lie outside the visible part of the table, so it is scrolled into view
        // before it is selected.
        testsupport::scrollToRow(driver, profile->tableView, NSIndexPath::indexPathForRow(row, 0));
        driver.selectRow(profile->tableView, NSIndexPath::indexPathForRow(row, 0));
    }
    // The value text of a row, as its cell shows it.
    std::string valueOf(const std::string& tag) const {
        // The cast also fails for a row with another kind of cell, so "(no cell)" can mean either
        // a hidden row or one without a value text.
        auto cell = std::dynamic_pointer_cast<CellWithDetail>(cellOf(tag));
        return cell ? cell->labelContent->text() : "(no cell)";
    }
    // Asks the screen itself, as the table's delegate, and needs the row to be shown: rowOf's -1
    // is not handled here.
    double heightOf(const std::string& tag) {
        return *profile->heightForRowAtIndexPath(*profile->tableView, NSIndexPath::indexPathForRow(rowOf(tag), 0));
    }
    std::vector<std::string> shownTags() const {
        std::vector<std::string> tags;
        for (const auto& node : profile->dataDisplayArray) tags.push_back(node->tag.value_or("?"));
        return tags;
    }
    // Reads the sandbox's table directly, so it shows what the service stored and not what the
    // screen believes it sent.
    std::map<std::string, std::string> storedValues(const std::string& patientId) {
        std::map<std::string, std::string> stored;
        for (const auto& row :
             sandboxRows("SELECT key, value FROM health_profile_values WHERE patient_id = '" + patientId + "'"))
            stored[row.text("key")] = row.text("value");
        return stored;
    }
    // The navigation controller is the top one while nothing is presented over it, and that case
    // is reported as null.
    std::shared_ptr<platform::UIViewController> presented() const {
        return window->topViewController() == navigation ? nullptr : window->topViewController();
    }
    static std::shared_ptr<platform::UIImage> picture() {
        return platform::UIImage::imageWithColor(*platform::UIColor::colorWithHexString("#2ac4fb"), {16, 16});
    }

    std::shared_ptr<HealthProfileVC> profile;
};

// The tags of a fully closed tree in order; tests compare with it again after closing what they
// opened.
const std::vector<std::string> kSections = {"nodeBase", "nodeHealth", "nodeDrug", "nodeExam", "nodeCase", "nodeReport"};

TEST_F(HealthProfileTest, TheProfileArrivesAsSixClosedSections) {
    openProfile("30001");
    EXPECT_EQ(shownTags(), kSections);
    for (const auto& tag : kSections) {
        EXPECT_EQ(heightOf(tag), 50) << tag;
        auto cell = std::dynamic_pointer_cast<CellWithIconAndSub>(cellOf(tag));
        ASSERT_TRUE(cell) << tag;
        // An arrow without rotation means closed; the next test expects half a turn for an open
        // section.
        EXPECT_EQ(cell->imgArrow->transform(), platform::CGAffineTransform::identity()) << tag;
    }
    EXPECT_EQ(profile->tableView->frame(), platform::CGRectMake(0, 0, 375, 651));
    EXPECT_FALSE(LoadingView::shareInstance()->isShowing());
    EXPECT_TRUE(driver.isShowing("健康档案"));
    EXPECT_TRUE(driver.isShowing("拍照病例"));
}

TEST_F(HealthProfileTest, SectionsAndTheDiseaseGroupOpenAndCloseWithTheirArrows) {
    openProfile("30001");
    const auto halfTurn = platform::CGAffineTransform::makeRotation(std::numbers::pi);
    tapRow("nodeExam");
    // The disease group appears as one closed row: opening the section does not open the group
    // inside it.
    EXPECT_EQ(shownTags(),
              (std::vector<std::string>{"nodeBase", "nodeHealth", "nodeDrug", "nodeExam", "nodeDiseaseHistory",
                                        "nodeDrugHistory", "nodeValueFbg", "nodeValueHbalc", "nodeValueTc",
                                        "nodeValueTg", "nodeValueHdl", "nodeValueLdl", "nodeCase", "nodeReport"}));
    EXPECT_EQ(std::dynamic_pointer_cast<CellWithIconAndSub>(cellOf("nodeExam"))->imgArrow->transform(), halfTurn);
    EXPECT_EQ(valueOf("nodeValueFbg"), "6.4mmol/L");
    // Type 1 values are percentages while the other rows filled here use mmol/L, which matches
    // historyUnit.
    EXPECT_EQ(valueOf("nodeValueHbalc"), "6.5%");
    EXPECT_EQ(valueOf("nodeValueTc"), "") << "no value, no text";

    tapRow("nodeDiseaseHistory");
    // The group's rows are inserted directly below its own row.
    EXPECT_EQ(rowOf("nodeDiseaseHistoryHtn"), rowOf("nodeDiseaseHistory") + 1);
    EXPECT_EQ(std::dynamic_pointer_cast<CellWithSub>(cellOf("nodeDiseaseHistory"))->imgArrow->transform(), halfTurn);
    EXPECT_EQ(valueOf("nodeDiseaseHistoryDm"), "糖尿病家族史，2型糖尿病");
    EXPECT_EQ(valueOf("nodeDiseaseHistoryHtn"), "无高血压");
    EXPECT_EQ(valueOf("nodeDiseaseHistoryCd"), "无") << "no flag set";

    // Closing the section takes the rows of the open group with it, but the group keeps its state:
    // the next tap on the section brings its rows back without a tap on the group.
    tapRow("nodeExam");
    EXPECT_EQ(shownTags(), kSections);
    EXPECT_EQ(std::dynamic_pointer_cast<CellWithIconAndSub>(cellOf("nodeExam"))->imgArrow->transform(),
              platform::CGAffineTransform::identity());
    tapRow("nodeExam");
    EXPECT_GE(rowOf("nodeDiseaseHistoryCd"), 0) << "the group is still open";
    EXPECT_EQ(std::dynamic_pointer_cast<CellWithSub>(cellOf("nodeDiseaseHistory"))->imgArrow->transform(), halfTurn);

    tapRow("nodeReport");
    EXPECT_EQ(shownTags().back(), "nodeReport") << "a section without rows";
}

TEST_F(HealthProfileTest, EveryRowReachesItsAction) {
    openProfile("30001");
    // The exam section stays closed until the loop is done; its rows are tapped separately below.
    for (const auto& section : {"nodeBase", "nodeHealth", "nodeDrug"}) tapRow(section);
    struct Case {
        std::string tag;
        std::function<bool()> opened;
    };
    // The argument is always null and only carries the screen's type, since a lambda's template
    // argument cannot be written plainly at the call. The result is a check that runs later, after
    // the row has been tapped.
    auto pushed = [this]<class Screen>(Screen*) {
        return [this] { return std::dynamic_pointer_cast<Screen>(topScreen()) != nullptr; };
    };
    auto menuWith = [this](const std::string& action) {
        // Captures the text by copy, because the check runs after this maker has returned.
        return [this, action] { return presented() && driver.isShowing(action); };
    };
    auto pickerTitled = [this](const std::string& title) {
        // The tool bar has a superview only while it is attached, so this tells an open picker
        // from a title that happens to be on the screen.
        return [this, title] { return profile->toolBar()->superview() && driver.isShowing(title); };
    };
    const std::vector<Case> cases = {
        {"nodeBaseHeadImg", menuWith("从相册选择")},
        {"nodeBaseName", pushed((HealthBaseInfoEditVC*)nullptr)},
        {"nodeBaseGender", menuWith("女")},
        {"nodeBaseAge", pickerTitled("选则日期")},
        {"nodeBaseWeight", pickerTitled("选择体重")},
        {"nodeBaseHeight", pickerTitled("选择身高")},
        {"nodeBaseRelationshipTel", pushed((HealthBaseInfoEditVC*)nullptr)},
        {"nodeBaseMsCardId", pushed((HealthBaseInfoEditVC*)nullptr)},
        {"nodeHealthDrinkSmoke", pushed((HealthClassDetailVC*)nullptr)},
        {"nodeHealthLabourLevel", pushed((HealthClassDetailVC*)nullptr)},
        {"nodeHealthDevice", pushed((HealthClassDetailVC*)nullptr)},
        {"nodeDrugMine", [this] { return driver.isShowing("用药信息") && topScreen() != profile; }},
        {"nodeDrugMah", pushed((HealthClassDetailVC*)nullptr)},
        {"nodeDrugCtd", pushed((HealthClassDetailVC*)nullptr)},
    };
    for (const Case& c : cases) {
        // Each entry starts from the tree with its section open, which is why the code below must
        // undo whatever the tap opened.
        tapRow(c.tag);
        EXPECT_TRUE(c.opened()) << c.tag << "\n" << driver.screenText();
        // Back to the tree.
        if (presented()) {
            // A row opens one of three things, each with its own way out: a menu or alert is
            // cancelled, a pushed screen is left by going back, and a picker, which belongs to the
            // tree's own screen, closes when its background is tapped.
            driver.chooseAlertButton("取消");
        } else if (topScreen() != profile) {
            driver.back();
        } else {
            driver.tap(profile->pickerBg());
        }
        driver.settle();
        EXPECT_EQ(topScreen(), profile) << c.tag;
        // The bar may stay attached after closing, so being moved down is accepted as well: on a
        // screen 667 high, a top edge of 600 or more counts as out of the way.
        EXPECT_FALSE(profile->toolBar()->superview() && profile->toolBar()->frame().origin.y < 600) << c.tag;
    }
    tapRow("nodeExam");
    tapRow("nodeValueFbg");
    auto history = std::dynamic_pointer_cast<HealthHistoryVC>(topScreen());
    ASSERT_TRUE(history);
    // The type chosen by the tapped row; it also selects the unit of the values.
    EXPECT_EQ(history->type, 5);
    EXPECT_EQ(history->title(), "空腹血糖");
    ASSERT_TRUE(waitForReplies());
    driver.back();
    tapRow("nodeDiseaseHistory");
    tapRow("nodeDiseaseHistoryGdc");
    auto category = std::dynamic_pointer_cast<HealthClassDetailVC>(topScreen());
    ASSERT_TRUE(category);
    // The category screen is shared by many rows, so the tag shows that the right one was handed
    // over.
    EXPECT_EQ(category->tagStr, "nodeDiseaseHistoryGdc");
    EXPECT_EQ(category->title(), "糖尿病并发症");
}

TEST_F(HealthProfileTest, InPlaceEditsChangeTheModelAndTheRowText) {
    openProfile("30001");
    tapRow("nodeBase");
    // The sex the member has already: nothing marked. The menu's actions are in grey.
    tapRow("nodeBaseGender");
    ASSERT_TRUE(presented());
    EXPECT_EQ(*presented()->view()->tintColor(), *ColorConstants::color4());
    auto male = std::dynamic_pointer_cast<platform::UIButton>(driver.find("男"));
    // Guards the dereference that follows if the button is not found or is of another kind.
    ASSERT_TRUE(male);
    EXPECT_EQ(*male->currentTitleColor(), *ColorConstants::color4());
    driver.chooseAlertButton("女");
    // The member's sex is already female, so choosing it again must not cause a save.
    EXPECT_FALSE(profile->healthProfile->sex->changed);
    tapRow("nodeBaseGender");
    driver.chooseAlertButton("男");
    EXPECT_EQ(valueOf("nodeBaseGender"), "男");
    EXPECT_EQ(profile->healthProfile->sex->sex, 1);
    EXPECT_TRUE(profile->healthProfile->sex->changed);

    // The stored weight 62.5 opens on 62; the stored height 170 chosen again marks nothing.
    tapRow("nodeBaseWeight");
    // The wheel holds whole numbers, so the stored 62.5 can only be matched by its whole part.
    EXPECT_EQ(profile->pickerView()->numberOfRowsInComponent(0), 101);
    EXPECT_EQ(profile->pickerView()->titleForRow(profile->pickerView()->selectedRowInComponent(0), 0), "62");
    driver.pickRow(profile->pickerView(), 30);  // 60
    driver.tap("确定");
    // The row shows the display form of the number with its unit, so a whole 60 appears with a
    // decimal.
    EXPECT_EQ(valueOf("nodeBaseWeight"), "60.0公斤");
    EXPECT_EQ(profile->healthProfile->weight->weight, 60.0);
    tapRow("nodeBaseHeight");
    EXPECT_EQ(profile->pickerView()->numberOfRowsInComponent(0), 121);
    EXPECT_EQ(profile->pickerView()->titleForRow(profile->pickerView()->selectedRowInComponent(0), 0), "170");
    driver.tap("确定");
    EXPECT_FALSE(profile->healthProfile->height->changed);
    EXPECT_EQ(valueOf("nodeBaseHeight"), "170.0厘米");
    // "取消" leaves everything as it was.
    tapRow("nodeBaseHeight");
    // The wheel is moved before cancelling; without that, a cancel that stored the selected row
    // would go unnoticed.
    driver.pickRow(profile->pickerView(), 0);
    driver.tap("取消");
    EXPECT_EQ(profile->healthProfile->height->height, 170.0);

    tapRow("nodeBaseAge");
    EXPECT_EQ(DateUtils::stringFromDate(profile->datePicker()->date(), "yyyy-MM-dd"), "1962-11-20");
    driver.pickDate(profile->datePicker(), *DateUtils::dateFromString("1970-05-06", "yyyy-MM-dd"));
    driver.tap("确定");
    EXPECT_EQ(profile->healthProfile->birthday->birthday, "1970-05-06");
    // Only the end is compared, as the age before it depends on the current day.
    EXPECT_TRUE(valueOf("nodeBaseAge").ends_with("岁/1970年05月06日")) << valueOf("nodeBaseAge");
    EXPECT_FALSE(driver.isShowing("选则日期"));
}

TEST_F(HealthProfileTest, AMemberWithoutHeightWeightOrBirthdayOpensThePickersOnTheirDefaults) {
    openProfile("30003");
    tapRow("nodeBase");
    EXPECT_EQ(valueOf("nodeBaseHeight"), "无");
    EXPECT_EQ(valueOf("nodeBaseAge"), "无");
    struct Case {
        std::string tag;
        std::string title;
    };
    for (const Case& c : {Case{"nodeBaseHeight", "150"}, Case{"nodeBaseWeight", "50"}}) {
        tapRow(c.tag);
        const int selected = profile->pickerView()->selectedRowInComponent(0);
        EXPECT_EQ(profile->pickerView()->titleForRow(selected, 0), c.title) << c.tag;
        // Accepting the default without moving the wheel must still store it, because this member
        // had no value: "150" then shows as "150.0厘米". For a member who has a height, accepting
        // the same row marks nothing.
        driver.tap("确定");
        EXPECT_EQ(valueOf(c.tag), c.title + ".0" + (c.tag == "nodeBaseHeight" ? "厘米" : "公斤"));
    }
    // A stored value outside the wheel opens on the default row, not past the rows.
    profile->healthProfile->height->height = 250;
    tapRow("nodeBaseHeight");
    EXPECT_EQ(profile->pickerView()->titleForRow(profile->pickerView()->selectedRowInComponent(0), 0), "150");
    driver.tap("取消");
    tapRow("nodeBaseAge");
    // The date picker's default when the member has no birthday.
    EXPECT_EQ(DateUtils::stringFromDate(profile->datePicker()->date(), "yyyy-MM-dd"), "1960-01-01");
    driver.tap("取消");
}

TEST_F(HealthProfileTest, TheSubEditorsResultsAreWrittenBack) {
    openProfile("30001");
    for (const auto& section : {"nodeBase", "nodeHealth"}) tapRow(section);
    tapRow("nodeBaseMsCardId");
    auto editor = std::dynamic_pointer_cast<HealthBaseInfoEditVC>(topScreen());
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->textField->text(), "VM-30001");
    EXPECT_EQ(editor->textField->placeholder(), "请输入会员卡");
    // The field opens with the stored number, so it is emptied to end with exactly "VM-9".
    driver.clearText(editor->textField);
    driver.typeText(editor->textField, "VM-9");
    driver.tap("保存");
    EXPECT_EQ(topScreen(), profile);
    EXPECT_EQ(valueOf("nodeBaseMsCardId"), "VM-9");
    EXPECT_TRUE(profile->healthProfile->msCardId->changed);

    tapRow("nodeHealthDevice");
    auto category = std::dynamic_pointer_cast<HealthClassDetailVC>(topScreen());
    ASSERT_TRUE(category);
    // The row index follows the item's key order, so row 1 is isHavingBsDevice. The first device
    // was already set in the profile, hence two names in the row text below.
    driver.selectRow(category->tableView, NSIndexPath::indexPathForRow(1, 0));  // 血糖仪
    driver.tap("保存");
    EXPECT_EQ(valueOf("nodeHealthDevice"), "血压计，血糖仪");
    EXPECT_EQ(profile->healthProfile->device->isHavingBsDevice, 1);

    // A history value is shown and kept in the model, never saved with the profile.
    HealthHistoryVC history;
    // The callback is called directly with a history screen that is never shown, so no request is
    // needed. Type 1 belongs to the Hbalc row and type 5 to the Fbg row.
    profile->healthHistoryDidChange(history, 1, 6.5);
    profile->healthHistoryDidChange(history, 5, 7);
    profile->healthHistoryDidChange(history, 7, 9);
    // Each tap toggles: the first two sections are open and close here, and the exam section opens
    // so that its rows can be read.
    for (const auto& section : {"nodeBase", "nodeHealth", "nodeExam"}) tapRow(section);
    EXPECT_EQ(valueOf("nodeValueHbalc"), "6.5%");
    EXPECT_EQ(valueOf("nodeValueFbg"), "7.0mmol/L");
    EXPECT_EQ(profile->healthProfile->healthValue->valueFbg, 7.0);
    const auto body = health::getValueChanged(*profile->healthProfile);
    EXPECT_FALSE(body.contains("valueFbg"));
    // The card number was edited above, so its presence shows that the body was really filled
    // while the history value was left out.
    EXPECT_TRUE(body.contains("msCardId"));
}

TEST_F(HealthProfileTest, LeavingSavesOnlyWhatChangedInOneRequest) {
    openProfile("30001");
    driver.back();
    // Checked right after going back, without waiting for replies, so a request still under way
    // would be counted.
    EXPECT_EQ(platform::HTTPClient::shared().operationCount(), 0u) << "nothing changed, nothing sent";
    EXPECT_EQ(topScreen(), memberHome);

    openProfile("30001");
    tapRow("nodeBase");
    tapRow("nodeBaseWeight");
    // Row 30 is 60, which differs from the stored 62.5 and so marks the weight.
    driver.pickRow(profile->pickerView(), 30);
    driver.tap("确定");
    // Pressed twice before an answer (no main loop in between, so none can come).
    profile->back();
    EXPECT_EQ(platform::HTTPClient::shared().operationCount(), 1u);
    EXPECT_TRUE(profile->isSaving());
    // No overlay while the save runs, and back stays active: a second press sends the save again.
    EXPECT_FALSE(LoadingView::shareInstance()->isShowing());
    EXPECT_EQ(topScreen(), profile);
    // The first save is still unanswered here, so this press adds a second operation instead of
    // being ignored.
    profile->back();
    EXPECT_EQ(platform::HTTPClient::shared().operationCount(), 2u);
    ASSERT_TRUE(waitForReplies());
    EXPECT_EQ(topScreen(), memberHome) << "the screen left once, whatever the number of answers";
    auto stored = storedValues("30001");
    // The weight is shown as 60.0 but sent, and so stored, as "60".
    EXPECT_EQ(stored["weight"], "60");
    EXPECT_EQ(stored["height"], "170");
    EXPECT_EQ(sandboxRows("SELECT sex FROM patient_base_infos WHERE patient_id = '30001'")[0].integer("sex"), 2)
        << "only the changed item went";
}

TEST_F(HealthProfileTest, ARefusedOrLostSaveOffersToTryAgainOrToLeaveWithoutSaving) {
    openProfile("30001");
    tapRow("nodeBase");
    tapRow("nodeBaseGender");
    driver.chooseAlertButton("男");
    // The member changed under the screen to a patient of another store: refused.
    MemberInfo::sharedMemberInfo().setMemberCurrentPatientId("30004");
    driver.back();
    // The edit remains in the open profile after the refusal, which is what lets the retry below
    // send it again.
    ASSERT_TRUE(waitForReplies());
    EXPECT_EQ(topScreen(), profile);
    EXPECT_TRUE(driver.isShowing("保存失败")) << driver.screenText();
    EXPECT_FALSE(LoadingView::shareInstance()->isShowing()) << "no overlay with a save";
    // Put back before retrying: the retry takes the patient current at that moment, so the same
    // edit is now accepted.
    MemberInfo::sharedMemberInfo().setMemberCurrentPatientId("30001");
    driver.chooseAlertButton("重试");
    ASSERT_TRUE(waitForReplies());
    EXPECT_EQ(topScreen(), memberHome);
    EXPECT_EQ(sandboxRows("SELECT sex FROM patient_base_infos WHERE patient_id = '30001'")[0].integer("sex"), 1);

    openProfile("30001");
    tapRow("nodeBase");
    tapRow("nodeBaseGender");
    // The save above left the stored sex as male, so female is the choice that counts as a change
    // this time.
    driver.chooseAlertButton("女");
    MemberInfo::sharedMemberInfo().setMemberCurrentPatientId("30004");
    driver.back();
    ASSERT_TRUE(waitForReplies());
    driver.chooseAlertButton("不保存离开");
    driver.settle();
    EXPECT_EQ(topScreen(), memberHome);
    // Still the value from the first half: neither the refused save nor leaving has written
    // anything.
    EXPECT_EQ(sandboxRows("SELECT sex FROM patient_base_infos WHERE patient_id = '30001'")[0].integer("sex"), 1);

    // Without a connection every save fails: the screen can still be left.
    openProfile("30001");
    tapRow("nodeBase");
    tapRow("nodeBaseGender");
    driver.chooseAlertButton("女");
    // Destroys the server, so this has to be the last part of the test.
    server.reset();
    driver.back();
    ASSERT_TRUE(waitForReplies());
    EXPECT_TRUE(driver.isShowing("网络错误"));
    EXPECT_TRUE(driver.isShowing("保存失败")) << driver.screenText();
    driver.chooseAlertButton("不保存离开");
    driver.settle();
    EXPECT_EQ(topScreen(), memberHome);
}

TEST_F(HealthProfileTest, EditsWithoutAPatientToSaveThemForAreKeptAndSaySo) {
    openProfile("30001");
    tapRow("nodeBase");
    tapRow("nodeBaseGender");
    driver.chooseAlertButton("男");
    // Meanwhile the current member's patient is gone (another member's lookup cleared it).
    MemberInfo::sharedMemberInfo().setMemberCurrentPatientId(std::nullopt);
    driver.back();
    // Without a patient no request is built at all; the alert comes from the screen itself and not
    // from a failed reply.
    EXPECT_EQ(platform::HTTPClient::shared().operationCount(), 0u);
    EXPECT_TRUE(driver.isShowing("没有当前会员，健康档案的修改无法保存")) << driver.screenText();
    driver.chooseAlertButton("留在此页");
    // Lets the alert go away before the top screen is looked at.
    driver.settle();
    EXPECT_EQ(topScreen(), profile);
    EXPECT_EQ(valueOf("nodeBaseGender"), "男") << "the edit is kept";

    // With the patient back, leaving saves the edit.
    MemberInfo::sharedMemberInfo().setMemberCurrentPatientId("30001");
    driver.back();
    ASSERT_TRUE(waitForReplies());
    EXPECT_EQ(topScreen(), memberHome);
    // The edit made before the patient was lost is the one saved, without being entered again.
    EXPECT_EQ(sandboxRows("SELECT sex FROM patient_base_infos WHERE patient_id = '30001'")[0].integer("sex"), 1);
}

TEST_F(HealthProfileTest, AHeadImageFromTheLibraryIsShownAndAFailedUploadKeepsTheOldOne) {
    openProfile("30001");
    tapRow("nodeBase");
    tapRow("nodeBaseHeadImg");
    driver.chooseAlertButton("从相册选择");
    auto picker = std::dynamic_pointer_cast<platform::UIImagePickerController>(presented());
    ASSERT_TRUE(picker);
    EXPECT_EQ(picker->sourceType, platform::UIImagePickerControllerSourceType::PhotoLibrary);
    // The picker's tag tells the two uses apart when the picture comes back: 1 for the head image
    // and 2 for a case photo. The uploaded file names begin with the same number.
    EXPECT_EQ(picker->view()->tag(), 1);
    driver.pickImage(picture());
    // Checked before any reply is awaited, since the overlay is gone once the upload has finished.
    EXPECT_TRUE(driver.isShowing("上传中"));
    ASSERT_TRUE(waitForReplies());
    auto address = MemberInfo::sharedMemberInfo().memberInfoHeadImgUrl();
    ASSERT_TRUE(address);
    EXPECT_TRUE(address->starts_with(server->outsideURL() + "/pictures/1-")) << *address;
    auto head = std::dynamic_pointer_cast<CellWithHeadImg>(cellOf("nodeBaseHeadImg"));
    // The new picture may reach the cell later than the upload's replies, so this polls; an empty
    // name is taken as the sign that it is no longer a named image.
    ASSERT_TRUE(waitFor([&] { return head->imgView->image() && head->imgView->image()->name().empty(); }));
    EXPECT_FALSE(LoadingView::shareInstance()->isShowing());

    // The storage refuses: the address stays, the overlay ends at once with a toast.
    useStorage("/nowhere");
    // The base section and the screen are still the same ones, so the changed upload path has to
    // take effect without opening the profile again.
    tapRow("nodeBaseHeadImg");
    driver.chooseAlertButton("从相册选择");
    driver.pickImage(picture());
    ASSERT_TRUE(waitForReplies());
    // Compares with the address of the successful upload above, not merely with being set.
    EXPECT_EQ(MemberInfo::sharedMemberInfo().memberInfoHeadImgUrl(), address);
    EXPECT_FALSE(LoadingView::shareInstance()->isShowing());
    EXPECT_TRUE(driver.isShowing("图片上传失败，请重试")) << driver.screenText();

    // A refused token request ends it as well.
    useStorage("/upload");
    // The upload path is valid again by now, which leaves this user id as the one cause of
    // failure.
    UserInfo::sharedInstance().setUserId("99999");
    tapRow("nodeBaseHeadImg");
    driver.chooseAlertButton("从相册选择");
    driver.pickImage(picture());
    ASSERT_TRUE(waitForReplies());
    EXPECT_FALSE(LoadingView::shareInstance()->isShowing());
    EXPECT_EQ(MemberInfo::sharedMemberInfo().memberInfoHeadImgUrl(), address);
}

TEST_F(HealthProfileTest, ACasePhotoUploadFetchesTheListAgain) {
    openProfile("30005");
    tapRow("nodeCase");
    // Opening the section fetches the photo list, so its length is known only after the reply.
    ASSERT_TRUE(waitForReplies());
    EXPECT_EQ(profile->caseImgArray.size(), 3u);
    EXPECT_EQ(heightOf("nodeCaseDetail"), 105);
    auto cell = std::dynamic_pointer_cast<CellWithPhoto>(cellOf("nodeCaseDetail"));
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->caseImgArray.size(), 3u) << "the cell handed out shows the photos";
    // The add button takes the slot after the last photo. Slots are 90 apart starting at 15, so
    // with three photos it stands in the fourth slot at x = 285 on the first line.
    EXPECT_EQ(cell->buttonAddPhoto->frame(), platform::CGRectMake(15 + 3 * 90, 15, 75, 75));

    // A cancelled picker closes and sends nothing.
    driver.tap(cell->buttonAddPhoto);
    auto cancelled = std::dynamic_pointer_cast<platform::UIImagePickerController>(presented());
    ASSERT_TRUE(cancelled);
    // Cancels through the picker itself, as the system's picker would, and not through a button of
    // the screen.
    cancelled->cancel();
    driver.settle();
    EXPECT_FALSE(presented());
    EXPECT_FALSE(LoadingView::shareInstance()->isShowing());
    EXPECT_EQ(platform::HTTPClient::shared().operationCount(), 0u);

    driver.tap(cell->buttonAddPhoto);
    auto picker = std::dynamic_pointer_cast<platform::UIImagePickerController>(presented());
    ASSERT_TRUE(picker);
    // Case photos are taken with the camera, whereas the head image test chooses from the library.
    EXPECT_EQ(picker->sourceType, platform::UIImagePickerControllerSourceType::Camera);
    EXPECT_EQ(picker->view()->tag(), 2);
    driver.pickImage(picture());
    ASSERT_TRUE(waitForReplies());
    EXPECT_EQ(profile->caseImgArray.size(), 4u);
    // Four photos and the button need five slots, so a second line adds 90 to the 105 of one line.
    EXPECT_EQ(heightOf("nodeCaseDetail"), 195);
    // Fetched again, because the cell held so far was handed out before the list changed.
    cell = std::dynamic_pointer_cast<CellWithPhoto>(cellOf("nodeCaseDetail"));
    // The button is now the fifth slot, which is the first column of the second line: x is 15 and
    // y is 15 + 90.
    EXPECT_EQ(cell->buttonAddPhoto->frame(), platform::CGRectMake(15, 15 + 90, 75, 75));
    EXPECT_TRUE(profile->caseImgArray.back()->imgUrl.value_or("").starts_with(server->outsideURL() + "/pictures/2-"));
    EXPECT_FALSE(LoadingView::shareInstance()->isShowing());

    // Closing and opening again asks for nothing.
    tapRow("nodeCase");
    // The section was open, so the first tap closes it and this one opens it; the photos already
    // held are shown without a new request.
    tapRow("nodeCase");
    EXPECT_EQ(platform::HTTPClient::shared().operationCount(), 0u);
}

TEST_F(HealthProfileTest, ThePhotoRowGrowsARowForEveryFourPhotos) {
    struct Case {
        std::size_t photos;
        double height;
    };
    // The add button needs a slot too, so a line holds three photos beside it and a new one starts
    // at each multiple of four: 105 + 90 * (photos / 4) in whole numbers gives 105 for 3, 195 for
    // 4 and 7, and 285 for 8.
    for (const Case& c : {Case{0, 105}, Case{3, 105}, Case{4, 195}, Case{7, 195}, Case{8, 285}}) {
        EXPECT_EQ(casePhotoRowHeight(c.photos), c.height) << c.photos;
    }
    openProfile("30006");
    tapRow("nodeCase");
    ASSERT_TRUE(waitForReplies());
    EXPECT_EQ(heightOf("nodeCaseDetail"), 195);
    // The eight entries share one model object, which is enough because only their number affects
    // the height.
    ModelList<CaseImgModel> eight(8, std::make_shared<CaseImgModel>());
    // Hands the list over as a finished fetch would, so the row has to be resized without the
    // section being opened again.
    profile->listCaseImgModelFinished(eight);
    EXPECT_EQ(heightOf("nodeCaseDetail"), 285);
    EXPECT_EQ(std::dynamic_pointer_cast<CellWithPhoto>(cellOf("nodeCaseDetail"))->caseImgArray.size(), 8u);
}

}  // namespace

}  // namespace devicestest

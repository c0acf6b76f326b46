// The record editor over HTTPS to the sandbox: adding from the bar item (now,
// seconds 00) and from the add row on a picked day with a time from the date
// picker and its range, changing a record's text, an empty text closing the
// editor with its message, and a refused save or change leaving the editor
// closed (a changed record keeps its new text until the month comes again).

#include "app/core/UserInfo.h"
#include "app/records/ServiceRecordVC.h"
#include "platform/foundation/NSCalendar.h"
#include "platform/foundation/NSDate.h"
#include "platform/net/HTTPClient.h"
#include "tests/records/RecordsAppTest.h"
#include "tests/support/app/ScrollToRow.h"

namespace recordstest {

namespace {

class ServiceRecordEditorTest : public RecordsAppTest {
protected:
    void SetUp() override {
        RecordsAppTest::SetUp();
        setNow(2015, 12, 10, 14, 30, 8);
        screen = open<ServiceRecordVC>("ServiceRecordVC");
        ASSERT_TRUE(screen);
        ASSERT_TRUE(waitForReplies());
    }
    void confirm(const std::string& text) {
        screen->textViewContent->setText("");
        driver.typeText(screen->textViewContent, text);
        driver.tap("确定");
        ASSERT_TRUE(waitForReplies());
    }
    // "create_date content" of patient 30001's records holding the text.
    std::vector<std::string> stored(const std::string& text) {
        std::vector<std::string> found;
        for (const auto& row : sandboxRows("SELECT create_date, content FROM service_records WHERE patient_id = '30001'"
                                           " AND content LIKE '%" +
                                           text + "%' ORDER BY id"))
            found.push_back(row.text("create_date") + " " + row.text("content"));
        return found;
    }
    void tapDay(int day) {
        for (const auto& view : screen->calendarView->dayViews())
            if (view->date && view->date->day == day)
                return driver.tap(std::static_pointer_cast<platform::UIView>(view));
        FAIL() << "no day " << day;
    }
    void tapInToolBar(const std::string& title) {
        for (const auto& view : driver.findAllByText(title))
            if (view->isDescendantOfView(*screen->toolBar)) return driver.tap(view);
        FAIL() << "no " << title << " on the picker's bar";
    }
    void tapRow(int row) {
        const auto path = platform::NSIndexPath::indexPathForRow(row, 0);
        testsupport::scrollToRow(driver, screen->tableService, path);
        driver.selectRow(screen->tableService, path);
    }

    std::shared_ptr<ServiceRecordVC> screen;
};

TEST_F(ServiceRecordEditorTest, AddingFromTheBarItemIsTimedNowToTheMinute) {
    driver.tap("添加");
    ASSERT_TRUE(screen->isEditing());
    EXPECT_EQ(screen->labelTitle->text(), "服务记录");
    EXPECT_EQ(screen->labelDate->text(), "时间：2015年12月10日 14时30分");
    EXPECT_TRUE(screen->textViewContent->isFirstResponder());
    EXPECT_TRUE(screen->labelDate->isUserInteractionEnabled());
    confirm("测量血压一次");
    EXPECT_EQ(stored("测量血压一次"), (std::vector<std::string>{"20151210143000 测量血压一次"}));
    EXPECT_FALSE(screen->isEditing());
    // The month was fetched again: the new record is listed on the 10th.
    ASSERT_EQ(screen->dataService.size(), 5u);
    EXPECT_EQ(screen->dataService[3]->content, "测量血压一次");
    EXPECT_EQ(screen->dataService[3]->date, "2015-12-10 14:30:00");
}

TEST_F(ServiceRecordEditorTest, AddingFromTheAddRowOnAPickedDayWithAPickedTime) {
    tapDay(20);
    tapRow(1);
    ASSERT_TRUE(screen->isEditing());
    EXPECT_EQ(screen->labelDate->text(), "时间：2015年12月20日 14时30分");
    EXPECT_FALSE(screen->textViewContent->isFirstResponder());

    driver.tap(std::static_pointer_cast<platform::UIView>(screen->labelDate));
    auto picker = screen->datePicker;
    ASSERT_TRUE(picker->superview());
    EXPECT_TRUE(driver.isShowing("选则日期"));
    EXPECT_EQ(picker->datePickerMode, platform::UIDatePickerMode::DateAndTime);
    EXPECT_EQ(picker->locale, "zh_CN");
    EXPECT_EQ(picker->minimumDate, platform::UIDatePicker::Date{});
    const auto now = platform::UIDatePicker::Date(
        std::chrono::seconds(static_cast<long long>(platform::NSDate::date().timeIntervalSince1970())));
    EXPECT_EQ(picker->maximumDate, now);
    EXPECT_EQ(picker->date(), now) << "the picker opens on now, not on the shown day";
    // Nothing after now.
    driver.pickDate(picker, now + std::chrono::hours(48));
    EXPECT_EQ(picker->date(), now);

    auto picked =
        platform::NSCalendar::dateFromComponents({.year = 2015, .month = 12, .day = 8, .hour = 9, .minute = 15});
    driver.pickDate(picker, platform::UIDatePicker::Date(
                                std::chrono::seconds(static_cast<long long>(picked->timeIntervalSince1970()))));
    tapInToolBar("确定");
    EXPECT_EQ(screen->labelDate->text(), "时间：2015年12月08日 09时15分");
    driver.wait(0.3);
    EXPECT_FALSE(picker->superview());
    EXPECT_FALSE(driver.isShowing("选则日期"));
    confirm("上门随访");
    EXPECT_EQ(stored("上门随访"), (std::vector<std::string>{"20151208091500 上门随访"}));

    // With no day picked the add row is timed now.
    tapRow(static_cast<int>(screen->dataService.size()));
    EXPECT_EQ(screen->labelDate->text(), "时间：2015年12月10日 14时30分");
    driver.tap("取消");
    EXPECT_FALSE(screen->isEditing());
}

TEST_F(ServiceRecordEditorTest, ChangingARecordsText) {
    tapRow(1);
    ASSERT_TRUE(screen->isEditing());
    EXPECT_EQ(screen->labelTitle->text(), "用药指导");
    EXPECT_EQ(screen->labelDate->text(), "时间：2015年12月05日 10时15分");
    EXPECT_EQ(screen->textViewContent->text(), "二甲双胍随餐服用");
    EXPECT_FALSE(screen->labelDate->isUserInteractionEnabled()) << "a record's time cannot change";
    confirm("二甲双胍随餐服用，每日两次");
    EXPECT_FALSE(screen->isEditing());
    EXPECT_EQ(stored("每日两次"), (std::vector<std::string>{"20151205101500 二甲双胍随餐服用，每日两次"}));
    EXPECT_EQ(screen->dataService[1]->content, "二甲双胍随餐服用，每日两次");
    EXPECT_TRUE(driver.isShowing("二甲双胍随餐服用，每日两次")) << "the month was fetched again";

    // A changed record may be saved empty.
    tapRow(3);
    confirm("");
    EXPECT_EQ(
        sandboxRows("SELECT content FROM service_records WHERE create_date = '20151220143000'")[0].text("content"), "");
}

TEST_F(ServiceRecordEditorTest, AnEmptyTextForANewRecordClosesTheEditorWithItsMessage) {
    driver.tap("添加");
    screen->textViewContent->setText("");
    driver.tap("确定");
    EXPECT_TRUE(driver.isShowing("请输入服务内容"));
    EXPECT_FALSE(screen->isEditing());
    EXPECT_EQ(platform::HTTPClient::shared().operationCount(), 0u);
    // The next opening starts empty; blanks are a text.
    driver.tap("添加");
    EXPECT_EQ(screen->textViewContent->text(), "");
    confirm("  ");
    EXPECT_FALSE(screen->isEditing());
    EXPECT_EQ(sandboxRows("SELECT 1 FROM service_records WHERE content = '  '").size(), 1u);
}

TEST_F(ServiceRecordEditorTest, ARefusedSaveOrChangeLeavesTheEditorClosed) {
    // Another store than the staff member's: every request is refused.
    UserInfo::sharedInstance().setBranchStoreId("1002");
    driver.tap("添加");
    confirm("不会保存的记录");
    EXPECT_TRUE(driver.isShowing("禁止访问"));
    EXPECT_FALSE(screen->isEditing());
    EXPECT_TRUE(stored("不会保存").empty());
    EXPECT_EQ(screen->dataService.size(), 4u) << "the month is not fetched again";

    // A refused change: the record in memory keeps the new text until the
    // next month reply replaces it.
    tapRow(0);
    confirm("不会改变的记录");
    EXPECT_FALSE(screen->isEditing());
    EXPECT_EQ(screen->dataService[0]->content, "不会改变的记录");
    EXPECT_TRUE(stored("不会改变").empty());
    UserInfo::sharedInstance().setBranchStoreId("1001");
    driver.scroll(screen->calendarView, 200, 0);
    ASSERT_TRUE(waitForReplies());
    driver.scroll(screen->calendarView, -200, 0);
    ASSERT_TRUE(waitForReplies());
    ASSERT_EQ(screen->dataService.size(), 4u);
    EXPECT_EQ(screen->dataService[0]->content, "空腹血糖6.8，嘱控制主食");
}

}  // namespace

}  // namespace recordstest

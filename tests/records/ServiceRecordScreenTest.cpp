// The service-record screen over HTTPS to the sandbox: the month windows and
// the reading of the reply's days, a month with records (marks, the list in
// "dateList" order) and one without, picking days, the arrows and a swipe,
// the title while it moves, late and failed month replies, who a month is
// asked for, and the record cell.

#include "app/core/UserInfo.h"
#include "app/records/ServiceCell.h"
#include "app/records/ServiceMonth.h"
#include "app/records/ServiceRecordVC.h"
#include "platform/net/HTTPClient.h"
#include "platform/net/HTTPOperation.h"
#include "platform/ui/UIControl.h"
#include "platform/ui/UIScrollView.h"
#include "tests/records/RecordsAppTest.h"

namespace recordstest {

namespace {

using records::ServiceWindow;

TEST(ServiceMonthTest, WindowsAroundTheYearEndAndALeapFebruary) {
    EXPECT_EQ(ServiceWindow::ofMonth("20160105143008"), (ServiceWindow{"20160101000000", "20160131235959"}));
    struct Case {
        ServiceWindow from;
        int months;
        ServiceWindow expected;
    };
    for (const Case& c : {
             Case{{"20151201000000", "20151231235959"}, 1, {"20160101000000", "20160131235959"}},
             Case{{"20160101000000", "20160131235959"}, -1, {"20151201000000", "20151231235959"}},
             Case{{"20160301000000", "20160331235959"}, -1, {"20160201000000", "20160229235959"}},
             Case{{"20150301000000", "20150331235959"}, -1, {"20150201000000", "20150228235959"}},
             Case{{"20160401000000", "20160430235959"}, 0, {"20160401000000", "20160430235959"}},
         }) {
        EXPECT_EQ(c.from.moved(c.months), c.expected) << c.from.startDate << " " << c.months;
    }
}

TEST(ServiceMonthTest, TheMonthAndDayOfAReplyDay) {
    struct Case {
        const char* date;
        std::optional<int> month;
        std::optional<int> day;
    };
    for (const Case& c : {
             Case{"2016-01-05", 1, 5},
             Case{"2016-01-20", 1, 20},
             Case{"2016-09-05", 9, 5},
             Case{"2016-10-12", 10, 12},
             Case{"2016-01-5", 1, 5},
             Case{"2016-1-05", std::nullopt, 5},
             Case{"2016-01-xx", 1, std::nullopt},
             Case{"2016-01", 1, std::nullopt},
             Case{"", std::nullopt, std::nullopt},
         }) {
        EXPECT_EQ(records::getMonth(c.date), c.month) << c.date;
        EXPECT_EQ(records::getDay(c.date), c.day) << c.date;
    }
    EXPECT_EQ(records::dayKey(2016, 1, 5), "2016-01-05");
    EXPECT_EQ(records::monthTitle(2016, 1), "2016年01月");
}

class ServiceRecordScreenTest : public RecordsAppTest {
protected:
    // Opens the screen on December 2015 (patient 30001: three records on the
    // 5th, one on the 20th) and waits for the month.
    void openDecember() {
        setNow(2015, 12, 10, 14, 30, 8);
        screen = open<ServiceRecordVC>("ServiceRecordVC");
        ASSERT_TRUE(screen);
        ASSERT_TRUE(waitForReplies());
    }
    std::vector<int> markedDays() const {
        std::vector<int> days;
        for (const auto& day : screen->calendarView->dayViews())
            if (day->dayLabel->isHidden() && day->date) days.push_back(day->date->day);
        return days;
    }
    // "title content" of each row as its cell shows it; the add row as "+".
    std::vector<std::string> rows() const {
        std::vector<std::string> shown;
        const int count = screen->tableService->numberOfRowsInSection(0);
        for (int row = 0; row < count; ++row) {
            auto cell = std::dynamic_pointer_cast<ServiceCell>(
                screen->cellForRowAtIndexPath(*screen->tableService, platform::NSIndexPath::indexPathForRow(row, 0)));
            if (!cell) {
                shown.push_back("?");
                continue;
            }
            shown.push_back(cell->labelAdd ? "+" : cell->labelTitle->text() + " " + cell->labelContent->text());
        }
        return shown;
    }
    void tapDay(int day) {
        for (const auto& view : screen->calendarView->dayViews()) {
            if (view->date && view->date->day == day)
                return driver.tap(std::static_pointer_cast<platform::UIView>(view));
        }
        FAIL() << "no day " << day;
    }
    bool arrowsEnabled() const { return screen->buttonPreMonth->isEnabled() && screen->buttonNextMonth->isEnabled(); }
    // The addresses of the requests queued or running.
    static std::vector<std::string> queuedAddresses() {
        std::vector<std::string> addresses;
        platform::HTTPClient::shared().cancelOperations([&](const platform::HTTPOperation& operation) {
            addresses.push_back(operation.request().url);
            return false;
        });
        return addresses;
    }

    std::shared_ptr<ServiceRecordVC> screen;
};

const std::vector<std::string> kDecember = {"血糖测量 空腹血糖6.8，嘱控制主食", "用药指导 二甲双胍随餐服用",
                                            "健康宣教 讲解低血糖的识别和处理", "血压测量 血压132/85", "+"};

TEST_F(ServiceRecordScreenTest, AMonthWithRecordsAndOneWithout) {
    openDecember();
    EXPECT_TRUE(driver.isShowing("服务记录"));
    EXPECT_TRUE(driver.isShowing("2015年12月"));
    EXPECT_TRUE(driver.isShowing("周日"));
    EXPECT_EQ(screen->startDate, "20151201000000");
    EXPECT_EQ(screen->endDate, "20151231235959");
    EXPECT_EQ(markedDays(), (std::vector<int>{5, 20}));
    EXPECT_EQ(driver.findAllByText("●").size(), 2u);
    EXPECT_EQ(rows(), kDecember);
    EXPECT_TRUE(driver.isShowing("2015年12月05日 09时30分"));
    // The calendar lays out December 2015 from Tuesday the 1st; no day of a
    // neighbouring month is shown.
    ASSERT_EQ(screen->calendarView->dayViews().size(), 31u);
    EXPECT_EQ(screen->calendarView->dayViews()[0]->frame().origin.x,
              screen->calendarView->dayViews()[0]->frame().width() * 2);
    driver.back();

    setCurrentPatient("30002");
    screen = open<ServiceRecordVC>("ServiceRecordVC");
    ASSERT_TRUE(waitForReplies());
    EXPECT_TRUE(markedDays().empty());
    EXPECT_EQ(rows(), (std::vector<std::string>{"+"}));
    EXPECT_TRUE(driver.isShowing("添加新记录"));
    EXPECT_EQ(ServiceRecordVC::cellHeight(""), 102);
    EXPECT_EQ(screen->heightForRowAtIndexPath(*screen->tableService, platform::NSIndexPath::indexPathForRow(0, 0)), 60);
}

TEST_F(ServiceRecordScreenTest, PickingDays) {
    setNow(2015, 12, 10, 14, 30, 8);
    screen = open<ServiceRecordVC>("ServiceRecordVC");
    ASSERT_TRUE(screen);
    // A pick before the first reply lists nothing but the add row.
    tapDay(5);
    EXPECT_EQ(rows(), (std::vector<std::string>{"+"}));
    ASSERT_TRUE(waitForReplies());
    EXPECT_EQ(rows(), kDecember) << "the month's reply lists the whole month";
    EXPECT_FALSE(screen->selectedDay);

    tapDay(5);
    EXPECT_EQ(screen->selectedDay, (records::CalendarDate{2015, 12, 5}));
    EXPECT_EQ(rows(), (std::vector<std::string>{kDecember[0], kDecember[1], kDecember[2], "+"}));
    tapDay(20);
    EXPECT_EQ(rows(), (std::vector<std::string>{kDecember[3], "+"}));
    tapDay(7);
    EXPECT_EQ(rows(), (std::vector<std::string>{"+"}));
    EXPECT_EQ(screen->selectedDay, (records::CalendarDate{2015, 12, 7}));
}

TEST_F(ServiceRecordScreenTest, TheArrowsWaitASecondAfterTheReplyAndASwipeMovesTheMonth) {
    openDecember();
    EXPECT_TRUE(arrowsEnabled());
    // The arrow's action alone, without the driver's settling, during which
    // a busy machine may already have let January's reply in.
    auto arrow = std::dynamic_pointer_cast<platform::UIControl>(driver.findTappable("image IcCalenderRightArrow"));
    ASSERT_TRUE(arrow);
    const std::vector<std::string> december = rows();
    arrow->sendActionsForControlEvents(platform::UIControlEvents::TouchUpInside);
    EXPECT_FALSE(arrowsEnabled());
    // The calendar and the window move at once; December's records stay
    // listed until January's reply replaces them, and mark no day of January.
    EXPECT_EQ(screen->startDate, "20160101000000");
    EXPECT_EQ(screen->endDate, "20160131235959");
    EXPECT_TRUE(markedDays().empty());
    EXPECT_EQ(rows(), december);
    EXPECT_THROW(driver.tap("image IcCalenderRightArrow"), platform::ScreenDriverError) << "the arrows are disabled";
    EXPECT_EQ(screen->startDate, "20160101000000");
    ASSERT_TRUE(waitForReplies());
    EXPECT_EQ(markedDays(), (std::vector<int>{3}));
    EXPECT_EQ(rows(), (std::vector<std::string>{"回访 电话回访，餐后血糖平稳", "+"}));
    driver.wait(0.9);
    EXPECT_FALSE(arrowsEnabled());
    driver.wait(0.2);
    EXPECT_TRUE(arrowsEnabled());
    EXPECT_TRUE(driver.isShowing("2016年01月"));
    EXPECT_FALSE(driver.isShowing("2015年12月"));

    // A swipe back to December: the window moves, the arrows stay as they are.
    auto day = screen->calendarView->dayViews()[0];
    driver.scroll(screen->calendarView, -200, 0);
    EXPECT_EQ(screen->startDate, "20151201000000");
    EXPECT_EQ(screen->endDate, "20151231235959");
    EXPECT_EQ(screen->calendarView->presentedDate(), (records::CalendarDate{2015, 12, 1}));
    EXPECT_TRUE(arrowsEnabled());
    ASSERT_TRUE(waitForReplies());
    EXPECT_EQ(rows(), kDecember);
    driver.wait(0.4);
    EXPECT_TRUE(driver.isShowing("2015年12月"));
    // A short drag is no swipe.
    driver.scroll(screen->calendarView, 100, 0);
    EXPECT_EQ(screen->startDate, "20151201000000");
    EXPECT_EQ(screen->calendarView->contentOffset().x, screen->calendarView->frame().width());
}

// Two title animations never overlap: a month presented while the title
// moves leaves the title with the month it moves to.
TEST_F(ServiceRecordScreenTest, TheTitleKeepsTheFirstMonthPresentedWhileItMoves) {
    openDecember();
    driver.tap("image IcCalenderLeftArrow");
    EXPECT_FALSE(screen->animationFinished);
    screen->calendarView->loadPreviousPage();
    driver.wait(0.36);
    EXPECT_TRUE(screen->animationFinished);
    EXPECT_EQ(screen->monthLabel->text(), "2015年11月");
    driver.wait(0.36);
    EXPECT_TRUE(driver.isShowing("2015年11月"));
    EXPECT_FALSE(driver.isShowing("2015年10月"));
    EXPECT_EQ(screen->calendarView->presentedDate(), (records::CalendarDate{2015, 10, 1}));
}

// Replies are applied in the order they arrive: a late reply of an earlier
// month replaces the records of the month shown, whose title stays.
TEST_F(ServiceRecordScreenTest, ALateReplyForAnEarlierMonthReplacesTheMonthShown) {
    openDecember();
    auto december = screen->servicesModel;
    const std::vector<std::string> decemberRows = rows();
    driver.tap("image IcCalenderRightArrow");
    ASSERT_TRUE(waitForReplies());
    driver.wait(0.4);  // the title has moved to January
    driver.scroll(screen->calendarView, 200, 0);
    ASSERT_TRUE(waitForReplies());
    driver.wait(0.4);
    EXPECT_EQ(screen->startDate, "20160201000000");
    EXPECT_TRUE(markedDays().empty());
    EXPECT_EQ(rows(), (std::vector<std::string>{"+"}));
    // December's reply arriving now is the last reply.
    screen->getServicesModelFinished(december);
    EXPECT_EQ(screen->servicesModel, december);
    EXPECT_EQ(rows(), decemberRows);
    EXPECT_TRUE(markedDays().empty()) << "December's days are no day of February";
    EXPECT_TRUE(driver.isShowing("2016年02月"));
}

// A failed month request changes nothing: the list, the marks and the last
// reply stay, and arrows disabled by their tap stay so until a later month
// arrives; a swipe still loads one and frees them a second after its reply.
TEST_F(ServiceRecordScreenTest, AFailedMonthRequestKeepsTheLastMonthAndTheArrowsDisabled) {
    openDecember();
    auto december = screen->servicesModel;
    const std::vector<std::string> decemberRows = rows();
    driver.wait(1.1);  // December's reply has freed the arrows
    // Patient 30004 is another store's: the sandbox refuses with 403.
    setCurrentPatient("30004");
    driver.tap("image IcCalenderLeftArrow");
    ASSERT_TRUE(waitForReplies());
    driver.wait(1.1);
    EXPECT_TRUE(driver.isShowing("禁止访问")) << driver.screenText();
    EXPECT_EQ(screen->startDate, "20151101000000");
    EXPECT_EQ(screen->servicesModel, december);
    EXPECT_EQ(rows(), decemberRows);
    EXPECT_TRUE(markedDays().empty()) << "December's days mark nothing in November";
    driver.wait(1.5);
    EXPECT_FALSE(arrowsEnabled());

    setCurrentPatient("30001");
    driver.scroll(screen->calendarView, 200, 0);
    EXPECT_EQ(screen->startDate, "20151201000000");
    ASSERT_TRUE(waitForReplies());
    EXPECT_EQ(rows(), kDecember);
    driver.wait(1.1);
    EXPECT_TRUE(arrowsEnabled());
}

// A stored empty patient id is asked for as it is; without a stored one
// nothing is asked and the arrows stay usable.
TEST_F(ServiceRecordScreenTest, AnEmptyPatientIsAskedForAndNoneIsNot) {
    openDecember();
    // The sandbox, like the service, finds no such patient of the store.
    setCurrentPatient("");
    driver.scroll(screen->calendarView, 200, 0);
    EXPECT_EQ(platform::HTTPClient::shared().operationCount(), 1u);
    ASSERT_TRUE(waitForReplies());
    EXPECT_TRUE(driver.isShowing("禁止访问")) << driver.screenText();

    setCurrentPatient(std::nullopt);
    driver.wait(2);
    driver.scroll(screen->calendarView, 200, 0);
    EXPECT_EQ(screen->startDate, "20160201000000");
    EXPECT_EQ(platform::HTTPClient::shared().operationCount(), 0u);
    EXPECT_TRUE(arrowsEnabled());
}

// The month is asked for the current patient and the signed-in staff member
// as they are stored: an empty id is sent as it is, and without an id
// nothing is asked.
TEST_F(ServiceRecordScreenTest, WhoTheMonthIsAskedFor) {
    openDecember();
    struct Case {
        const char* name;
        std::optional<std::string> patientId;
        std::optional<std::string> userId;
        const char* query;  // none: nothing asked
    };
    for (const Case& c : {
             Case{"empty patient id", "", "10001", "patientId=&employeeUserId=10001&"},
             Case{"empty user id", "30001", "", "patientId=30001&employeeUserId=&"},
             Case{"no patient", std::nullopt, "10001", nullptr},
             Case{"nobody signed in", "30001", std::nullopt, nullptr},
         }) {
        SCOPED_TRACE(c.name);
        setCurrentPatient(c.patientId);
        UserInfo::sharedInstance().setUserId(c.userId);
        // The swipe's report alone: the request is still queued.
        screen->calendarView->calendarDelegate()->calendarDidShowNextMonth();
        const std::vector<std::string> queued = queuedAddresses();
        if (c.query) {
            ASSERT_EQ(queued.size(), 1u);
            EXPECT_NE(queued[0].find("/employees/services?" + std::string(c.query)), std::string::npos) << queued[0];
        } else {
            EXPECT_TRUE(queued.empty());
        }
        ASSERT_TRUE(waitForReplies());
    }
}

TEST_F(ServiceRecordScreenTest, TheCellShowsARecordAndIsReusedForTheAddRow) {
    auto made = std::make_shared<ServiceCell>(platform::UITableViewCellStyle::Default, ServiceCell::kReuseIdentifier);
    ServiceCell& cell = *made;
    ServiceModel record;
    record.title = "血糖测量";
    record.titleColor = "#2ac4fb";
    record.content = "空腹血糖6.8";
    record.date = "2016-01-05 09:30:45";
    cell.configureCell(&record);
    EXPECT_EQ(cell.labelTitle->text(), "血糖测量");
    EXPECT_EQ(cell.labelDate->text(), "2016年01月05日 09时30分");
    EXPECT_EQ(cell.labelContent->text(), "空腹血糖6.8");
    const auto blue = platform::UIColor::colorWithHexString("#2ac4fb");
    EXPECT_EQ(*cell.labelTitle->textColor(), *blue);
    EXPECT_EQ(*cell.verticalLine->backgroundColor(), *blue);
    EXPECT_FALSE(cell.labelAdd);
    EXPECT_EQ(cell.contentView()->subviews().size(), 5u);

    cell.configureCell(nullptr);
    ASSERT_TRUE(cell.labelAdd);
    EXPECT_EQ(cell.labelAdd->text(), "添加新记录");
    EXPECT_FALSE(cell.labelTitle);
    EXPECT_EQ(cell.contentView()->subviews().size(), 2u) << "nothing of the record is left";
}

}  // namespace

}  // namespace recordstest

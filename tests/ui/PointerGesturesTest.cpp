// The mouse as a finger: clicks tap through the driver's recognisers, drags
// pan what scrolls their way (and take the touch from what was pressed),
// pickers turn under a drag or a click, and the wheel scrolls.

#include "platform/ui/PickerWheels.h"
#include "platform/ui/PointerGestures.h"
#include "platform/ui/TextMeasure.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIDatePicker.h"
#include "platform/ui/UIFont.h"
#include "platform/ui/UIGestureRecognizer.h"
#include "platform/ui/UIPickerView.h"
#include "platform/ui/UITableView.h"
#include "tests/ui/UiTestSupport.h"

#include <ctime>

using namespace platform;

namespace {

class Numbers : public UITableViewDataSource, public UITableViewDelegate {
public:
    int rows = 50;
    uitest::CallLog log;
    int numberOfRowsInSection(UITableView&, int) override { return rows; }
    std::shared_ptr<UITableViewCell> cellForRowAtIndexPath(UITableView& table, NSIndexPath path) override {
        auto cell = table.dequeueReusableCellWithIdentifier("row", path);
        cell->textLabel()->setText("row " + std::to_string(path.row));
        return cell;
    }
    void didSelectRowAtIndexPath(UITableView&, NSIndexPath path) override { log.add("select " + std::to_string(path.row)); }
};

class Months : public UIPickerViewDataSource, public UIPickerViewDelegate {
public:
    uitest::CallLog log;
    int numberOfComponentsInPickerView(UIPickerView&) override { return 2; }
    int numberOfRowsInComponent(UIPickerView&, int) override { return 12; }
    std::string titleForRow(UIPickerView&, int row, int) override { return std::to_string(row + 1) + "月"; }
    void didSelectRow(UIPickerView&, int row, int component) override {
        log.add(std::to_string(component) + ":" + std::to_string(row));
    }
};

class PointerGesturesTest : public uitest::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        window->makeKeyAndVisible();
    }
    std::shared_ptr<UITableView> addTable() {
        auto table = std::make_shared<UITableView>(CGRectMake(0, 100, 375, 400));
        table->registerClass("row", [](const std::string& id) {
            return std::make_shared<UITableViewCell>(UITableViewCellStyle::Default, id);
        });
        table->setDataSource(numbers);
        table->setTableDelegate(numbers);
        window->addSubview(table);
        table->reloadData();
        driver.settle();
        return table;
    }
    // A date picker along the bottom (its middle row at y 508) at the hour
    // of the day.
    std::shared_ptr<UIDatePicker> addDatePicker(UIDatePickerMode mode, int year, int month, int dayOfMonth, int hour) {
        auto picker = std::make_shared<UIDatePicker>();
        picker->datePickerMode = mode;
        std::tm day{};
        day.tm_year = year - 1900;
        day.tm_mon = month - 1;
        day.tm_mday = dayOfMonth;
        day.tm_hour = hour;
        day.tm_isdst = -1;
        picker->setDate(std::chrono::system_clock::from_time_t(std::mktime(&day)));
        picker->setFrame(CGRectMake(0, 400, 375, 216));
        window->addSubview(picker);
        return picker;
    }
    void drag(CGPoint from, CGPoint to) {
        mouse.down(from);
        for (int i = 1; i <= 5; ++i) {
            mouse.move({from.x + (to.x - from.x) * i / 5, from.y + (to.y - from.y) * i / 5});
        }
        mouse.up(to);
    }

    std::shared_ptr<Numbers> numbers = std::make_shared<Numbers>();
    PointerGestures mouse{driver};
};

TEST_F(PointerGesturesTest, AClickTapsAndAHeldPressIsALongPress) {
    auto button = std::make_shared<UIButton>();
    button->setFrame(CGRectMake(20, 100, 100, 44));
    int taps = 0;
    button->addTarget(UIControlEvents::TouchUpInside, [&] { ++taps; });
    window->addSubview(button);
    auto card = std::make_shared<UIView>(CGRectMake(0, 300, 375, 80));
    auto press = std::make_shared<UILongPressGestureRecognizer>();
    int held = 0;
    press->addTarget([&](UIGestureRecognizer& r) { held += r.state() == UIGestureRecognizerState::Began; });
    card->addGestureRecognizer(press);
    window->addSubview(card);

    mouse.down({70, 120});
    EXPECT_TRUE(button->isHighlighted());
    mouse.up({70, 120});
    EXPECT_EQ(taps, 1);
    // Slid off the button before the release: no tap.
    mouse.down({70, 120});
    mouse.move({70, 125});
    mouse.move({300, 125});
    mouse.up({300, 125});
    EXPECT_EQ(taps, 1);

    mouse.down({100, 340});
    driver.wait(1);
    mouse.up({100, 340});
    EXPECT_EQ(held, 1);
}

TEST_F(PointerGesturesTest, ADragPansAListAndAClickSelectsARow) {
    auto table = addTable();
    mouse.down({100, 400});
    mouse.move({100, 350});
    EXPECT_DOUBLE_EQ(table->contentOffset().y, 50) << "the content follows the pointer while it is down";
    EXPECT_TRUE(table->isDragging());
    mouse.move({100, 200});
    mouse.up({100, 200});
    EXPECT_DOUBLE_EQ(table->contentOffset().y, 200);
    EXPECT_FALSE(table->isDragging());
    EXPECT_TRUE(numbers->log.take().empty()) << "a drag selects nothing";
    // Row 10 is at 10 * 44 - 200 = 240 points down the list.
    mouse.down({100, 100 + 240 + 20});
    mouse.up({100, 100 + 240 + 20});
    EXPECT_EQ(numbers->log.take(), (std::vector<std::string>{"select 10"}));
}

TEST_F(PointerGesturesTest, ADragThatStartsOnAButtonScrollsInsteadOfTapping) {
    auto scroll = std::make_shared<UIScrollView>(CGRectMake(0, 0, 375, 667));
    scroll->setContentSize({375, 2000});
    auto button = std::make_shared<UIButton>();
    button->setFrame(CGRectMake(20, 300, 200, 60));
    int taps = 0, cancels = 0;
    button->addTarget(UIControlEvents::TouchUpInside, [&] { ++taps; });
    button->addTarget(UIControlEvents::TouchCancel, [&] { ++cancels; });
    scroll->addSubview(button);
    window->addSubview(scroll);
    drag({100, 330}, {100, 130});
    EXPECT_EQ(taps, 0);
    EXPECT_EQ(cancels, 1);
    EXPECT_FALSE(button->isHighlighted());
    EXPECT_DOUBLE_EQ(scroll->contentOffset().y, 200);
}

TEST_F(PointerGesturesTest, APagingViewSettlesOnAPage) {
    auto pages = std::make_shared<UIScrollView>(CGRectMake(0, 0, 375, 300));
    pages->setContentSize({375 * 3, 300});
    pages->setPagingEnabled(true);
    window->addSubview(pages);
    drag({300, 150}, {100, 150});  // past half a page
    EXPECT_DOUBLE_EQ(pages->contentOffset().x, 375);
    drag({100, 150}, {200, 150});  // not far enough back
    EXPECT_DOUBLE_EQ(pages->contentOffset().x, 375);
    // A vertical drag does not move a view that scrolls only sideways.
    drag({100, 250}, {100, 50});
    EXPECT_DOUBLE_EQ(pages->contentOffset().y, 0);
}

TEST_F(PointerGesturesTest, APickerTurnsUnderADragAndAClick) {
    auto months = std::make_shared<Months>();
    auto picker = std::make_shared<UIPickerView>();
    picker->setFrame(CGRectMake(0, 400, 320, 216));
    picker->setDataSource(months);
    picker->setDelegate(months);
    window->addSubview(picker);
    // Up by three rows on the second wheel: the delegate hears the end only.
    drag({240, 508}, {240, 508 - 3 * 44});
    EXPECT_EQ(picker->selectedRowInComponent(1), 3);
    EXPECT_EQ(months->log.take(), (std::vector<std::string>{"1:3"}));
    // A click on the row under the middle one turns the first wheel to it.
    mouse.down({80, 508 + 44});
    mouse.up({80, 508 + 44});
    EXPECT_EQ(picker->selectedRowInComponent(0), 1);
    EXPECT_EQ(months->log.take(), (std::vector<std::string>{"0:1"}));
    mouse.wheel({80, 508}, 0, 40);
    EXPECT_EQ(picker->selectedRowInComponent(0), 2);
}

TEST_F(PointerGesturesTest, ADatePickerWheelTurnsItsPartOfTheDate) {
    auto picker = addDatePicker(UIDatePickerMode::Date, 2024, 1, 30, 12);
    int changes = 0;
    picker->addTarget(UIControlEvents::ValueChanged, [&] { ++changes; });
    // The day wheel (the third) goes round within the month: 30, 31, 1.
    drag({320, 508}, {320, 508 - 2 * 36});
    EXPECT_EQ(picker->screenText(), "2024-01-01");
    EXPECT_EQ(changes, 1);
    // The month wheel keeps the day.
    drag({190, 508}, {190, 508 - 36});
    EXPECT_EQ(picker->screenText(), "2024-02-01");
}

// The day of a date-and-time picker shows its weekday too: its wheel has the
// room, and the hour's wheel beside it turns the hour.
TEST_F(PointerGesturesTest, ADateAndTimePickerGivesItsDayWheelTheRoomOfItsWeekday) {
    auto picker = addDatePicker(UIDatePickerMode::DateAndTime, 2026, 12, 19, 10);
    const PickerWheels wheels(*picker);
    EXPECT_EQ(wheels.title(0, 0), "12月19日 周六");
    EXPECT_GE(wheels.wheelFrame(0).width() - 8,
              TextMeasure::sizeWithAttributes(wheels.title(0, 0), *UIFont::systemFontOfSize(21)).width);
    EXPECT_EQ(wheels.wheelFrame(1).minX(), wheels.wheelFrame(0).maxX());
    EXPECT_EQ(wheels.wheelFrame(2).maxX(), 375);
    drag({wheels.wheelFrame(1).midX(), 508}, {wheels.wheelFrame(1).midX(), 508 - 36});
    EXPECT_EQ(picker->screenText(), "2026-12-19 11:00");
}

TEST_F(PointerGesturesTest, TheWheelScrollsWhatIsUnderThePointerUpToItsEnd) {
    auto table = addTable();
    mouse.wheel({100, 300}, 0, 120);
    EXPECT_DOUBLE_EQ(table->contentOffset().y, 120);
    mouse.wheel({100, 300}, 0, 100000);
    EXPECT_DOUBLE_EQ(table->contentOffset().y, 50 * 44 - 400);
    mouse.wheel({100, 50}, 0, -120);  // nothing scrolls above the list
    EXPECT_DOUBLE_EQ(table->contentOffset().y, 50 * 44 - 400);
}

}  // namespace

/*
 * Checks how a table view turns its data source into rows, cells and selection. One fixture holds
 * a table and a data source that is also its delegate; tests change the data, tell the table, then
 * read visible cells, frames and a log of selection calls. Cells come from a registered factory
 * that counts what it makes, which shows whether scrolled-out cells are used again. Rows are
 * tapped and held through the screen driver, and a few cells and a second table are built by hand
 * to check layout.
 */
#include "platform/ui/UIGestureRecognizer.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UITableView.h"
#include "tests/ui/UiTestSupport.h"

using namespace platform;

namespace {

// Keeps its own count of reuses, so a sum over the visible cells tells how many of them served
// another row before.
class CountingCell : public UITableViewCell {
public:
    using UITableViewCell::UITableViewCell;
    void prepareForReuse() override { ++reuses; }
    int reuses = 0;
};

// Sections of rows named by their texts; counts every cell it makes.
class Rows : public UITableViewDataSource, public UITableViewDelegate {
public:
    // Outer index is the section, inner index the row. The table follows a change here after
    // reloadData or deleteRowsAtIndexPaths.
    std::vector<std::vector<std::string>> sections;
    std::vector<std::string> titles;
    // Raised by the factory that the fixture registers, not by this class, so a cell that is
    // dequeued again does not count.
    int cellsMade = 0;
    uitest::CallLog log;

    int numberOfSectionsInTableView(UITableView&) override { return static_cast<int>(sections.size()); }
    int numberOfRowsInSection(UITableView&, int section) override {
        return static_cast<int>(sections[static_cast<std::size_t>(section)].size());
    }
    std::shared_ptr<UITableViewCell> cellForRowAtIndexPath(UITableView& table, NSIndexPath path) override {
        // Gives a used cell or a new one from the factory. The text is set each time because a
        // used cell may still carry that of its former row.
        auto cell = table.dequeueReusableCellWithIdentifier("row", path);
        cell->textLabel()->setText(
            sections[static_cast<std::size_t>(path.section)][static_cast<std::size_t>(path.row)]);
        return cell;
    }
    std::string titleForHeaderInSection(UITableView&, int section) override {
        // There may be fewer titles than sections, or none; a section without one gets an empty
        // title.
        return static_cast<std::size_t>(section) < titles.size() ? titles[static_cast<std::size_t>(section)] : "";
    }
    std::vector<std::string> sectionIndexTitlesForTableView(UITableView&) override { return titles; }
    std::optional<CGFloat> heightForRowAtIndexPath(UITableView&, NSIndexPath path) override {
        // One taller row makes positions uneven: row 2 starts at 100 + 44 = 144, not 88. The other
        // rows return nothing and get the table's own height, 44 in these tests.
        if (path.section == 0 && path.row == 0) return 100;
        return std::nullopt;
    }
    void didSelectRowAtIndexPath(UITableView&, NSIndexPath path) override {
        log.add("select " + std::to_string(path.section) + "." + std::to_string(path.row));
    }
    void didDeselectRowAtIndexPath(UITableView&, NSIndexPath path) override {
        log.add("deselect " + std::to_string(path.section) + "." + std::to_string(path.row));
    }
};

class TableViewTest : public uitest::UiTest {
protected:
    void SetUp() override {
        // Has to come first, as the window used below belongs to the base fixture.
        UiTest::SetUp();
        table = std::make_shared<UITableView>(CGRectMake(0, 0, 375, 300));
        rows = std::make_shared<Rows>();
        // Runs when a cell is needed and none can be reused, so cellsMade is the number of cells
        // built, not of rows shown.
        table->registerClass("row", [this](const std::string& id) {
            ++rows->cellsMade;
            return std::make_shared<CountingCell>(UITableViewCellStyle::Default, id);
        });
        table->setDataSource(rows);
        table->setTableDelegate(rows);
        window->addSubview(table);
        window->makeKeyAndVisible();
    }
    // Takes the table as a parameter so that a test can read a second one. Each visible path must
    // have a cell, since the result is used without a null check; a row out of view gives null.
    static std::vector<std::string> visibleRowTextsOf(const UITableView& table) {
        std::vector<std::string> texts;
        for (auto& path : table.indexPathsForVisibleRows())
            texts.push_back(table.cellForRowAtIndexPath(path)->textLabel()->text());
        return texts;
    }
    std::vector<std::string> visibleRowTexts() { return visibleRowTextsOf(*table); }
    std::shared_ptr<UITableView> table;
    std::shared_ptr<Rows> rows;
};

TEST_F(TableViewTest, OnlyVisibleRowsHaveCellsAndScrolledOutCellsAreReused) {
    std::vector<std::string> many;
    for (int i = 0; i < 30; ++i) many.push_back("row " + std::to_string(i));
    rows->sections = {many};
    table->reloadData();
    // Row 0 is 100 high, the rest 44: rows 0 to 5 reach into 300 points.
    EXPECT_EQ(table->indexPathsForVisibleRows().size(), 6u);
    EXPECT_EQ(table->contentSize().height, 100 + 29 * 44);
    EXPECT_EQ(rows->cellsMade, 6);
    EXPECT_EQ(table->rectForRowAtIndexPath({0, 2}), CGRectMake(0, 144, 375, 44));

    // The view now spans 144 to 444. Row 2 starts at 144, and row 8 covers 408 to 452, so seven
    // rows are in view. The layout is forced before the cells are read.
    table->setContentOffset({0, 144});
    table->layoutIfNeeded();
    EXPECT_EQ(visibleRowTexts().front(), "row 2");
    EXPECT_EQ(visibleRowTexts().back(), "row 8");
    EXPECT_EQ(rows->cellsMade, 7);  // rows 6 and 7 took the cells of rows 0 and 1; row 8 needed a new one
    EXPECT_EQ(table->cellForRowAtIndexPath({0, 0}), nullptr);
    int reuses = 0;
    for (auto& cell : table->visibleCells()) reuses += std::static_pointer_cast<CountingCell>(cell)->reuses;
    // Both reused cells are on screen, as rows 6 and 7, so the sum over visible cells finds them.
    EXPECT_EQ(reuses, 2);
}

// A tap on a row the list has not laid out, below its visible rows or
// scrolled past above them, says where the row lies and that a scroll
// reaches it; looking for it leaves the list as it was and tells the
// delegate nothing. A text no row shows is still shown by nothing.
TEST_F(TableViewTest, ATapOnARowOutOfViewSaysToScrollToIt) {
    std::vector<std::string> many;
    // The closing character keeps one row's text from being part of another's, as "row 2" would be
    // of "row 20".
    for (int i = 0; i < 30; ++i) many.push_back("第" + std::to_string(i) + "行");
    rows->sections = {many};
    table->reloadData();
    driver.settle();
    // Returns just the first line of the error, or the whole message if it has no line break. A
    // tap that succeeds gives a text that matches no expected refusal.
    auto refusal = [&](const std::string& text) {
        try {
            driver.tap(text);
        } catch (const ScreenDriverError& error) {
            const std::string message = error.what();
            return message.substr(0, message.find('\n'));
        }
        return std::string("(not refused)");
    };
    const auto firstRows = visibleRowTexts();
    EXPECT_EQ(refusal("第20行"),
              "\"第20行\" lies below the visible rows of UITableView (0,0 375x300); scroll to reach it");
    // The rows end at 29, so this text belongs to none of them.
    EXPECT_EQ(refusal("第30行"), "nothing on screen shows \"第30行\"");
    EXPECT_EQ(visibleRowTexts(), firstRows);
    EXPECT_TRUE(rows->log.take().empty());

    // The view now spans 700 to 1000. Row 20 covers 936 to 980 and can be tapped, while row 1
    // ended at 144 and lies above.
    driver.scroll(table, 0, 700);
    driver.tap("第20行");
    EXPECT_EQ(rows->log.take(), (std::vector<std::string>{"select 0.20"}));
    EXPECT_EQ(refusal("第1行"),
              "\"第1行\" lies above the visible rows of UITableView (0,0 375x300); scroll to reach it");
    // The search for a row out of view must not leave its text in a visible cell, so each one is
    // compared with its own path.
    for (const auto& path : table->indexPathsForVisibleRows()) {
        EXPECT_EQ(table->cellForRowAtIndexPath(path)->textLabel()->text(), "第" + std::to_string(path.row) + "行");
    }
}

TEST_F(TableViewTest, ReloadAndDeleteFollowTheDataSource) {
    rows->sections = {{"a", "b", "c"}, {"d"}};
    rows->titles = {"A", "D"};
    table->reloadData();
    EXPECT_EQ(table->numberOfSections(), 2);
    EXPECT_EQ(table->headerTitleForSection(1), "D");
    // A section's title stands in its header 15 points in, as the rows' texts.
    std::shared_ptr<UILabel> title;
    // The header's label is looked for among the table's direct subviews. The title "A" differs
    // from the row text "a" by case, so the two are not confused.
    for (auto& view : table->subviews()) {
        if (auto label = std::dynamic_pointer_cast<UILabel>(view); label && label->text() == "A") title = label;
    }
    ASSERT_TRUE(title);
    EXPECT_EQ(title->frame().minX(), 15);
    EXPECT_EQ(title->frame().minY(), table->rectForHeaderInSection(0).minY());
    EXPECT_EQ(table->sectionIndexTitles(), (std::vector<std::string>{"A", "D"}));
    EXPECT_EQ(visibleRowTexts(), (std::vector<std::string>{"a", "b", "c", "d"}));

    rows->sections[0][1] = "B";
    table->reloadData();
    EXPECT_EQ(visibleRowTexts(), (std::vector<std::string>{"a", "B", "c", "d"}));

    driver.selectRow(table, {0, 2});
    // The data source drops "c" before the table is told, so that the rows it asks for during the
    // delete are already the remaining ones.
    rows->sections[0].erase(rows->sections[0].begin() + 2);
    table->deleteRowsAtIndexPaths({{0, 2}}, UITableViewRowAnimation::Fade);
    EXPECT_EQ(visibleRowTexts(), (std::vector<std::string>{"a", "B", "d"}));
    EXPECT_EQ(table->indexPathForSelectedRow(), std::nullopt);  // the selected row went with it
    // Four rows needed four cells at first; the reload and the delete have to manage with those.
    EXPECT_LE(rows->cellsMade, 4);
}

TEST_F(TableViewTest, UserSelectionTellsTheDelegateAndProgrammaticSelectionDoesNot) {
    rows->sections = {{"a", "b", "c"}};
    table->reloadData();
    driver.selectRow(table, {0, 1});
    driver.tap(driver.find("c"));  // a tap on the row's label selects the row
    // Moves the selection from row 2 to row 0. Neither the deselection nor the selection reaches
    // the log, which ends with the tap on "c".
    table->selectRowAtIndexPath({0, 0}, false, UITableViewScrollPosition::None);
    EXPECT_EQ(rows->log.take(), (std::vector<std::string>{"select 0.1", "deselect 0.1", "select 0.2"}));
    EXPECT_TRUE(table->cellForRowAtIndexPath({0, 0})->isSelected());
    EXPECT_FALSE(table->cellForRowAtIndexPath({0, 2})->isSelected());
    table->deselectRowAtIndexPath({0, 0}, true);
    EXPECT_EQ(table->indexPathForSelectedRow(), std::nullopt);
}

// Rows whose content takes long presses (a conversation list deletes so)
// are still selected by a tap, as on a phone; a held row goes to the press.
TEST_F(TableViewTest, ARowWithALongPressOnItsContentIsSelectedByATap) {
    rows->sections = {{"a", "b"}};
    table->reloadData();
    std::vector<std::string> pressed;
    for (int row = 0; row < 2; ++row) {
        auto press = std::make_shared<UILongPressGestureRecognizer>();
        // The row number is captured by value because the loop variable changes. Only Began is
        // recorded, so one press adds one entry however many states follow.
        press->addTarget([&pressed, row](UIGestureRecognizer& recognizer) {
            if (recognizer.state() == UIGestureRecognizerState::Began) pressed.push_back(std::to_string(row));
        });
        table->cellForRowAtIndexPath({0, row})->contentView()->addGestureRecognizer(press);
    }
    driver.tap("b");
    EXPECT_EQ(rows->log.take(), (std::vector<std::string>{"select 0.1"}));
    driver.longPress(driver.find("a"));
    EXPECT_EQ(pressed, (std::vector<std::string>{"0"}));
    // The held row was not selected as well: the press took the touch.
    EXPECT_TRUE(rows->log.take().empty());
}

TEST_F(TableViewTest, ATableSizedByLayoutLaysItsRowsOutAgain) {
    auto late = std::make_shared<UITableView>();
    // This factory makes plain cells and leaves cellsMade alone.
    late->registerClass("row", [](const std::string& id) {
        return std::make_shared<UITableViewCell>(UITableViewCellStyle::Default, id);
    });
    late->setDataSource(rows);
    rows->sections = {{"a", "b"}};
    late->reloadData();  // before it has a size: no row is in view
    EXPECT_TRUE(late->visibleCells().empty());
    window->addSubview(late);
    // The width comes from the window's edges, so the table has no size until the window is laid
    // out. The rows must then appear without another reloadData.
    late->constraints()
        .top(window->topAnchor(), 64)
        .left(window->leftAnchor())
        .right(window->rightAnchor())
        .height(200);
    window->layoutIfNeeded();
    EXPECT_EQ(visibleRowTextsOf(*late), (std::vector<std::string>{"a", "b"}));
    // No table delegate is set here, so row 0 does not get the height of 100 and row 1 starts at
    // 44.
    EXPECT_EQ(late->cellForRowAtIndexPath({0, 1})->frame(), CGRectMake(0, 44, 375, 44));
}

TEST_F(TableViewTest, StandardCellsPlaceTheirLabelsByStyle) {
    auto cell = std::make_shared<UITableViewCell>(UITableViewCellStyle::Value1, "row");
    cell->textLabel()->setText("积分");
    cell->detailTextLabel()->setText("120");
    cell->setAccessoryType(UITableViewCellAccessoryType::DisclosureIndicator);
    cell->setFrame(CGRectMake(0, 0, 375, 44));
    // The cell belongs to no table, so the test sets its frame and asks for the layout itself.
    cell->layoutIfNeeded();
    // Both labels end at 375 - 38 = 337. The text label starts at 15 and is 322 wide; the detail
    // is 25.5 wide and starts at 311.5. A height of 20.4 centred in 44 leaves 11.8 above.
    EXPECT_EQ(cell->textLabel()->frame(), CGRectMake(15, (44 - 20.4) / 2, 375 - 38 - 15, 20.4));
    EXPECT_EQ(cell->detailTextLabel()->frame(), CGRectMake(375 - 38 - 25.5, (44 - 20.4) / 2, 25.5, 20.4));

    auto subtitle = std::make_shared<UITableViewCell>(UITableViewCellStyle::Subtitle);
    subtitle->textLabel()->setText("张三");
    subtitle->detailTextLabel()->setText("13800138000");
    subtitle->setFrame(CGRectMake(0, 0, 375, 60));
    subtitle->layoutIfNeeded();
    // The two labels meet at 30, the middle of the 60 high cell.
    EXPECT_EQ(subtitle->textLabel()->frame().maxY(), 30);
    EXPECT_EQ(subtitle->detailTextLabel()->frame().minY(), 30);
}

}  // namespace

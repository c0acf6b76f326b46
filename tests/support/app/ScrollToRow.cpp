#include "tests/support/app/ScrollToRow.h"

#include "platform/ui/TouchReach.h"

namespace testsupport {

void scrollToRow(platform::ScreenDriver& driver, const std::shared_ptr<platform::UITableView>& table,
                 platform::NSIndexPath row) {
    constexpr int kDrags = 5;
    for (int drag = 0; drag < kDrags; ++drag) {
        auto cell = table->cellForRowAtIndexPath(row);
        if (cell && platform::TouchReach::of(*cell, *driver.window()).reachable()) return;
        // One drag brings the row to the middle of the table, as far as the table goes.
        const double middle = table->contentOffset().y + table->bounds().height() / 2;
        const double distance = table->rectForRowAtIndexPath(row).midY() - middle;
        if (distance == 0) return;
        driver.scroll(table, 0, distance);
    }
}

}  // namespace testsupport

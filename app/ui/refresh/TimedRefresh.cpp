/*
 * Gives a table's refresh bars a fixed spinning time: the bar's callback runs the caller's action,
 * then queues the end of the refresh.
 */
#include "app/ui/refresh/TimedRefresh.h"

#include "app/ui/DelayedTask.h"
#include "app/ui/refresh/ScrollViewRefresh.h"

namespace refresh {

namespace {

constexpr double kSpinSeconds = 1;

}  // namespace

void addTimedHeader(const std::shared_ptr<platform::UITableView>& table, std::function<void()> pulled) {
    // The callback is stored in a bar that the table holds as a subview, so a strong pointer here
    // would make a cycle and keep the table alive.
    std::weak_ptr<platform::UITableView> weakTable = table;
    addHeaderWithCallback(table, [weakTable, pulled = std::move(pulled)] {
        pulled();
        delay(kSpinSeconds, [weakTable] {
            if (auto later = weakTable.lock()) {
                later->reloadData();
                headerEndRefreshing(*later);
            }
        });
    });
}

void addTimedFooter(const std::shared_ptr<platform::UITableView>& table, std::function<void()> pulled) {
    std::weak_ptr<platform::UITableView> weakTable = table;
    addFooterWithCallback(table, [weakTable, pulled = std::move(pulled)] {
        pulled();
        delay(kSpinSeconds, [weakTable] {
            if (auto later = weakTable.lock()) footerEndRefreshing(*later);
        });
    });
}

}  // namespace refresh

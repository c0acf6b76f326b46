#pragma once
// The whole list of one ranking, one row per entry, opened by the rankings
// screen, which sets its title, kind (`selectedType` 1 for stores, any other
// value for staff), rows and unit before pushing it. The signed-in staff
// member's own store (store ranking) or own entry (staff ranking) stands on
// grey ("#f5f5f5"), every other row on white. It makes no request. The list
// scrolls within the screen below the navigation bar, so its last row can be
// brought into view.

#include "app/income/RankBL.h"
#include "app/screens/BaseViewController.h"
#include "platform/ui/UIScrollView.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class RankView;

class RankAllVC : public BaseViewController {
public:
    void viewDidLoad() override;

    RankList showRankList;
    std::shared_ptr<platform::UIScrollView> scrollView;
    std::optional<std::string> unit;
    std::optional<std::int64_t> selectedType;
    // The rows, in list order.
    std::vector<std::shared_ptr<RankView>> rows;

private:
    void initView();
    void initAllRank();
    void addRankRow(std::int64_t rank, const std::string& name, std::int64_t count, bool own);
};

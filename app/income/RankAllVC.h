#pragma once
// The whole list of one ranking, one row per entry, opened by the rankings
// screen with its title, rows and unit. The signed-in staff member's own store
// or own entry stands on grey ("#f5f5f5"), every other row on white. It makes
// no request.

#include "app/income/RankRows.h"
#include "app/screens/BaseViewController.h"
#include "platform/ui/UIScrollView.h"

#include <memory>
#include <string>
#include <vector>

class RankView;

class RankAllVC : public BaseViewController {
public:
    RankAllVC(std::string title, std::vector<RankRow> showRankList, std::string unit);

    void viewDidLoad() override;

    const std::string title;
    const std::vector<RankRow> showRankList;
    const std::string unit;
    std::shared_ptr<platform::UIScrollView> scrollView;
    std::vector<std::shared_ptr<RankView>> rows;
};

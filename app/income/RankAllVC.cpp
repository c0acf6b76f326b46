#include "app/income/RankAllVC.h"

#include "app/income/RankView.h"
#include "app/ui/ColorConstants.h"
#include "app/ui/Constants.h"

using namespace platform;

RankAllVC::RankAllVC(std::string title, std::vector<RankRow> showRankList, std::string unit)
    : title(std::move(title)), showRankList(std::move(showRankList)), unit(std::move(unit)) {}

void RankAllVC::viewDidLoad() {
    BaseViewController::viewDidLoad();
    setNavTitle(title);
    hideTabBar();
    const double width = Constants::SCREEN_WIDTH();
    scrollView = std::make_shared<UIScrollView>();
    scrollView->setFrame(CGRectMake(0, 0, width, Constants::CONTENT_HEIGHT()));
    scrollView->setContentSize(CGSizeMake(width, 50 * static_cast<double>(showRankList.size()) + 16));
    view()->addSubview(scrollView);
    double top = 0;
    for (const RankRow& row : showRankList) {
        auto rankView =
            RankView::initWithRank(std::to_string(row.rank), row.name, std::to_string(row.count), unit, nullptr);
        rankView->setBackgroundColor(row.own ? ColorConstants::colorBg() : ColorConstants::color2());
        rankView->setFrame(CGRectMake(0, top, Constants::MAIN_SCREEN_WIDTH(), 50));
        scrollView->addSubview(rankView);
        rows.push_back(rankView);
        top += 50;
    }
}

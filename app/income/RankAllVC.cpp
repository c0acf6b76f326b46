/*
 * Stacks the entries of one ranking as rows in a scroll view, once, when the view loads, so the
 * list, unit and kind must be set before then. viewDidLoad builds the scroll view and hands each
 * entry to addRankRow, which places it below the rows already gathered in `rows`.
 */
#include "app/income/RankAllVC.h"

#include "app/income/RankView.h"
#include "app/ui/ColorConstants.h"
#include "app/ui/Constants.h"

using namespace platform;

void RankAllVC::viewDidLoad() {
    BaseViewController::viewDidLoad();
    hideTabBar();
    initView();
}

void RankAllVC::initView() {
    const double width = Constants::SCREEN_WIDTH();
    // The content height is fixed from the entry count before a row exists: 10 entries give 50 *
    // 10 + 16 = 516 points. The 50 must stay equal to the row height in addRankRow.
    const auto count = std::visit([](const auto& list) { return list.size(); }, showRankList);
    scrollView = std::make_shared<UIScrollView>();
    scrollView->setFrame(CGRectMake(0, 0, width, Constants::CONTENT_HEIGHT()));
    scrollView->setContentSize(CGSizeMake(width, 50 * static_cast<double>(count) + 16));
    view()->addSubview(scrollView);
    initAllRank();
}

void RankAllVC::initAllRank() {
    const UserInfo& user = userInfo();
    const bool storeRanking = selectedType == 1;
    if (const auto* stores = std::get_if<ModelList<StoreRankModel>>(&showRankList)) {
        for (const auto& store : *stores) {
            addRankRow(store->rank.value_or(0), store->branchStoreName.value_or(""), store->count.value_or(0),
                       storeRanking && store->branchStoreId == user.branchStoreId());
        }
    } else if (const auto* staff = std::get_if<ModelList<EmployeeRankModel>>(&showRankList)) {
        for (const auto& employee : *staff) {
            addRankRow(employee->rank.value_or(0), employee->realName.value_or(""), employee->count.value_or(0),
                       !storeRanking && employee->userId == user.userId());
        }
    }
}

void RankAllVC::addRankRow(std::int64_t rank, const std::string& name, std::int64_t count, bool own) {
    auto row = RankView::initWithRank(std::to_string(rank), name, std::to_string(count), unit.value_or(""), nullptr);
    row->setBackgroundColor(own ? ColorConstants::colorBg() : ColorConstants::color2());
    // `rows.size()` is read before the push below, so it is the new row's index: the third row
    // gets y = 100.
    row->setFrame(CGRectMake(0, 50 * static_cast<double>(rows.size()), Constants::MAIN_SCREEN_WIDTH(), 50));
    scrollView->addSubview(row);
    rows.push_back(row);
}

#pragma once
// The rankings screen ("排名"): the period switch ("本月", "本周", "今日"),
// one page per statistic with the own place ("第 3 名"; three pages for
// stores, four with "积分" for staff), and the short ranking of the visible
// statistic (at most four rows around the own row, in the statistic's colour)
// with "全部排名", which opens the whole list. The right item chooses stores
// ("门店") or staff ("店员").
//
// Each result is kept under its own selection (kind and period) and shown
// only while that selection is current; a selection once loaded is shown
// again from the cache without a request.

#include "app/income/RankBL.h"
#include "app/income/RankRows.h"
#include "app/screens/BaseViewController.h"
#include "app/ui/controls/HMButton.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UIPageControl.h"
#include "platform/ui/UIScrollView.h"

#include <array>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class RankView;

class RankVC : public BaseViewController, public RankBLDelegate, public platform::UIScrollViewDelegate {
public:
    struct Statistic {
        std::string name;
        std::string colour;
        std::string key;  // the list key; the place key adds "Rank"
    };
    static const std::array<Statistic, 4>& statistics();

    void viewDidLoad() override;

    void listStoreRankFinished(const RankResult& dict, const std::string& dateMethod) override;
    void listEmployeeRankFinished(const RankResult& dict, const std::string& dateMethod) override;
    void scrollViewDidScroll(platform::UIScrollView& scrollView) override;

    void rightBarButtonClickAction();
    void buttonStoreOrEmployeeClickAction(std::int64_t tag);
    void buttonDateClickAction(int tag);
    void bottomBoxClickAction();
    void hideSelections();

    std::int64_t selectedType = 1;
    std::string dateMethod = "month";
    int numberOfPages = 3;
    std::map<std::string, RankResult> dictTotal;
    std::optional<RankResult> dictCurrent;
    std::vector<RankRow> showRankList;
    std::vector<std::shared_ptr<RankView>> bottomRows;
    std::shared_ptr<platform::UIScrollView> scrollViewMiddle;
    std::shared_ptr<platform::UIPageControl> pageControl;
    std::shared_ptr<platform::UIControl> controlSelection;
    // The period switch: 本月 (tag 1), 本周 (2), 今日 (3).
    std::shared_ptr<HMButton> buttonMonth;
    std::shared_ptr<HMButton> buttonWeek;
    std::shared_ptr<HMButton> buttonDay;

private:
    std::string cacheKey() const;
    void reloadData();
    void reloadView();
    void reloadBottomView();
    void initTopView();
    void initMiddleView();
    void initBottomBox();
    void updateRightBarButtonItem();
    std::vector<RankRow> currentRows() const;
    std::int64_t currentPlace(int page) const;

    std::shared_ptr<RankBL> rankBL_;
    std::shared_ptr<platform::UIScrollView> scrollView_;
    std::shared_ptr<platform::UIImageView> imgTriangle_;
    std::shared_ptr<platform::UIView> middleBox_;
    std::shared_ptr<platform::UIView> bottomBox_;
    std::shared_ptr<platform::UIImageView> imgSelected_;
    std::shared_ptr<HMButton> buttonStore_;
    std::shared_ptr<HMButton> buttonEmployee_;
};

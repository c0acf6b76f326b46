#pragma once
// The rankings screen ("排名"): the period switch ("本月", "本周", "今日") with
// the triangle under the chosen period, one page per statistic with the own
// place ("第 3 名"; three pages for stores, four with "积分" for staff), and
// the short ranking of the visible statistic (at most four rows around the own
// row, in the statistic's colour) with "全部排名", which opens the whole list.
// The right item ("门店" or "店员" with an arrow) opens the choice of stores or
// staff, a dimmed layer on the key window over the navigation bar; the arrow
// points up while the choice shows.
//
// Each result is kept under its own selection (kind and period) and shown
// only while that selection is current; a selection once loaded is shown
// again from the cache without a request. The choice leaves the key window
// with the screen.

#include "app/income/RankBL.h"
#include "app/income/RankRows.h"
#include "app/screens/BaseViewController.h"
#include "app/ui/controls/HMButton.h"
#include "platform/ui/UIButton.h"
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
    RankVC();

    void viewDidLoad() override;
    void viewWillDisappear(bool animated) override;
    // Two items: a spacer of width 0, then rightBarButton ("门店") with the
    // image as its arrow (rightBarImageView).
    void addRightBarButtonItemWithImage(const std::shared_ptr<platform::UIImage>& image,
                                        std::function<void()> action) override;

    void listStoreRankFinished(const RankResult& dict, const std::string& dateMethod) override;
    void listEmployeeRankFinished(const RankResult& dict, const std::string& dateMethod) override;
    void scrollViewDidScroll(platform::UIScrollView& scrollView) override;

    void rightBarButtonClickAction();
    // 1 stores, 2 staff.
    void buttonStoreOrEmployeeClickAction(std::int64_t tag);
    // 1 本月, 2 本周, 3 今日.
    void buttonDateClickAction(int tag);
    void bottomBoxClickAction();
    // Moves the triangle under the period button of the tag, within 0.5 s.
    void imgTriangleAnimation(int tag);
    void updateRightBarButtonItem(const std::shared_ptr<platform::UIImage>& image, const std::string& title);
    void hideSelections();

    // The short ranking: a list of four rows or fewer whole; else four
    // consecutive rows: the first four for place 1, the last four for the last
    // two places, one row above the own row and two below otherwise. A place
    // of 0, below 0 or beyond the list gives the first four.
    static std::vector<RankRow> selectShowRankList(const std::vector<RankRow>& list, std::int64_t rank);

    std::map<std::string, RankResult> dictTotal;
    std::optional<RankResult> dictCurrent;
    std::vector<RankRow> showRankList;
    std::shared_ptr<RankBL> rankBL;
    std::shared_ptr<platform::UIScrollView> scrollView;
    std::shared_ptr<HMButtonWithStyle2> buttonStore;
    std::shared_ptr<HMButtonWithStyle2> buttonEmployee;
    std::shared_ptr<platform::UIImageView> imgSelected;
    std::shared_ptr<platform::UIButton> rightBarButton;
    std::shared_ptr<platform::UIImageView> rightBarImageView;
    std::shared_ptr<platform::UIControl> controlSelection;
    std::shared_ptr<platform::UIView> topBox;
    std::shared_ptr<HMButton> buttonMonth;
    std::shared_ptr<HMButton> buttonWeek;
    std::shared_ptr<HMButton> buttonDay;
    std::shared_ptr<platform::UIImageView> imgTriangle;
    std::shared_ptr<platform::UIView> middleBox;
    std::shared_ptr<platform::UIScrollView> scrollViewMiddle;
    std::shared_ptr<platform::UIPageControl> pageControl;
    int numberOfPages = 3;
    std::shared_ptr<platform::UIView> bottomBox;
    // The statistics' names, colours and own places, in page order.
    const std::array<std::string, 4> rankTypeContent;
    const std::array<std::string, 4> rankTypeColor;
    std::array<std::string, 4> rankTypeRank{"0", "0", "0", "0"};
    std::int64_t selectedType = 1;
    std::string dateMethod = "month";
    // The rows of the short ranking, as bottomBox holds them.
    std::vector<std::shared_ptr<RankView>> bottomRows;

private:
    void initView();
    void initTopView();
    void initMiddleView();
    void initBottomBox();
    void reloadData();
    void reloadView();
    void reloadBottomView();
    void buildSelections();
    std::string cacheKey() const;
    std::vector<RankRow> currentRows() const;
    std::int64_t currentPlace(int page) const;
};

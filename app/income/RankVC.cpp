#include "app/income/RankVC.h"
#include "app/income/ImageSize.h"

#include "app/core/HMText.h"
#include "app/income/RankAllVC.h"
#include "app/income/RankView.h"
#include "app/ui/ColorConstants.h"
#include "app/ui/Constants.h"
#include "app/ui/FontConstants.h"
#include "app/ui/LoadingView.h"
#include "app/ui/controls/HMLabel.h"
#include "app/ui/util/TextConstants.h"
#include "platform/ui/UINavigationController.h"

#include <cmath>

using namespace platform;

namespace {

const char* const kDateMethods[] = {"month", "week", "day"};

std::string periodText(const std::string& dateMethod) {
    if (dateMethod == "month") return HMText::thisMonth();
    if (dateMethod == "week") return HMText::thisWeek();
    return HMText::today();
}

}  // namespace

const std::array<RankVC::Statistic, 4>& RankVC::statistics() {
    static const std::array<Statistic, 4> table = {{
        {HMText::newUser(), "#8ada19", "newUserCount"},
        {HMText::bloodPressureMeasure(), "#fcc209", "bpUserCount"},
        {HMText::bloodGlucoseMeasure(), "#2ac4fb", "bsUserCount"},
        {TextConstants::point(), "#ed5565", "point"},
    }};
    return table;
}

void RankVC::viewDidLoad() {
    BaseViewController::viewDidLoad();
    setNavTitle(HMText::ranking());
    hideTabBar();
    updateRightBarButtonItem();
    scrollView_ = std::make_shared<UIScrollView>();
    scrollView_->setFrame(CGRectMake(0, 0, Constants::SCREEN_WIDTH(), Constants::CONTENT_HEIGHT()));
    scrollView_->setContentSize(CGSizeMake(Constants::SCREEN_WIDTH(), 520));
    view()->addSubview(scrollView_);
    initTopView();
    rankBL_ = RankBL::make();
    rankBL_->setDelegate(selfAs<RankVC>());
    reloadData();
}

void RankVC::updateRightBarButtonItem() {
    std::weak_ptr<RankVC> weakSelf = selfAs<RankVC>();
    addRightBarButtonItem(selectedType == 1 ? HMText::store() : HMText::staff(), [weakSelf] {
        if (auto self = weakSelf.lock()) self->rightBarButtonClickAction();
    });
}

void RankVC::initTopView() {
    const double width = Constants::SCREEN_WIDTH();
    auto topBox = std::make_shared<UIView>();
    topBox->setBackgroundColor(ColorConstants::color2());
    topBox->setFrame(CGRectMake(0, 0, width, 60));
    scrollView_->addSubview(topBox);
    const std::string titles[] = {HMText::thisMonth(), HMText::thisWeek(), HMText::today()};
    std::weak_ptr<RankVC> weakSelf = selfAs<RankVC>();
    for (int index = 0; index < 3; ++index) {
        auto button = std::make_shared<HMButton>();
        button->setTitle(titles[index]);
        button->titleLabel()->setFont(UIFont::systemFontOfSize(14));
        button->setTitleColor(ColorConstants::colorWithHexString(index == 0 ? "#101010" : "#9b9b9b"));
        button->setFrame(CGRectMake(width / 3 * index, 0, width / 3, 45));
        const int tag = index + 1;
        button->addTarget(UIControlEvents::TouchUpInside, [weakSelf, tag] {
            if (auto self = weakSelf.lock()) self->buttonDateClickAction(tag);
        });
        topBox->addSubview(button);
        (index == 0 ? buttonMonth : index == 1 ? buttonWeek : buttonDay) = button;
    }
    imgTriangle_ = std::make_shared<UIImageView>(UIImage::imageNamed("IcTriangle"));
    const CGSize size = income::imageSize(imgTriangle_->image(), {12, 6});
    imgTriangle_->setFrame(CGRectMake(width / 6 - size.width / 2, 43 - size.height / 2, size.width, size.height));
    topBox->addSubview(imgTriangle_);
    auto strip = std::make_shared<UIView>();
    strip->setBackgroundColor(ColorConstants::colorBg());
    strip->setFrame(CGRectMake(0, 45, width, 15));
    topBox->addSubview(strip);
}

std::string RankVC::cacheKey() const { return std::to_string(selectedType) + dateMethod; }

void RankVC::reloadData() {
    auto cached = dictTotal.find(cacheKey());
    if (cached != dictTotal.end()) {
        dictCurrent = cached->second;
        reloadView();
        return;
    }
    LoadingView::shareInstance()->showInViewWithDefaultDelayMinute(view());
    if (selectedType == 1)
        rankBL_->listStoreRank(dateMethod);
    else
        rankBL_->listEmployeeRank(dateMethod);
}

void RankVC::listStoreRankFinished(const RankResult& dict, const std::string& listedDateMethod) {
    const std::string key = "1" + listedDateMethod;
    dictTotal[key] = dict;
    if (key != cacheKey()) return;
    dictCurrent = dict;
    reloadView();
}

void RankVC::listEmployeeRankFinished(const RankResult& dict, const std::string& listedDateMethod) {
    const std::string key = "2" + listedDateMethod;
    dictTotal[key] = dict;
    if (key != cacheKey()) return;
    dictCurrent = dict;
    reloadView();
}

std::int64_t RankVC::currentPlace(int page) const {
    if (!dictCurrent) return 0;
    auto place = dictCurrent->places.find(statistics()[static_cast<std::size_t>(page)].key + "Rank");
    return place == dictCurrent->places.end() ? 0 : place->second;
}

std::vector<RankRow> RankVC::currentRows() const {
    if (!dictCurrent || !pageControl) return {};
    auto list = dictCurrent->lists.find(statistics()[static_cast<std::size_t>(pageControl->currentPage)].key);
    if (list == dictCurrent->lists.end()) return {};
    return rankRows(list->second, userInfo());
}

void RankVC::reloadView() {
    if (middleBox_) middleBox_->removeFromSuperview();
    initMiddleView();
    reloadBottomView();
    LoadingView::shareInstance()->hideView();
}

void RankVC::initMiddleView() {
    const double width = Constants::SCREEN_WIDTH();
    middleBox_ = std::make_shared<UIView>();
    middleBox_->setBackgroundColor(ColorConstants::color2());
    middleBox_->setFrame(CGRectMake(0, 60, width, 190));
    scrollView_->addSubview(middleBox_);

    scrollViewMiddle = std::make_shared<UIScrollView>();
    scrollViewMiddle->setFrame(CGRectMake(0, 0, width, 175));
    scrollViewMiddle->setPagingEnabled(true);
    scrollViewMiddle->setBounces(false);
    scrollViewMiddle->setShowsHorizontalScrollIndicator(false);
    scrollViewMiddle->setShowsVerticalScrollIndicator(false);
    scrollViewMiddle->setContentSize(CGSizeMake(width * numberOfPages, 175));
    middleBox_->addSubview(scrollViewMiddle);

    for (int page = 0; page < numberOfPages; ++page) {
        const Statistic& statistic = statistics()[static_cast<std::size_t>(page)];
        auto colour = ColorConstants::colorWithHexString(statistic.colour);
        const double left = width * page;
        auto marker = std::make_shared<UIView>();
        marker->setBackgroundColor(colour);
        marker->setFrame(CGRectMake(left, 14, 1.5, 17));
        scrollViewMiddle->addSubview(marker);
        auto name = std::make_shared<HMLabel>(UIFont::systemFontOfSize(14), colour);
        name->setText(statistic.name);
        name->setFrame(CGRectMake(left + 11.5, 14, width / 2, 17));
        scrollViewMiddle->addSubview(name);
        auto place = std::make_shared<HMLabel>(UIFont::systemFontOfSize(69), colour);
        place->setText(std::to_string(currentPlace(page)));
        place->setTextAlignment(NSTextAlignment::Center);
        place->setFrame(CGRectMake(left + width / 2 - 60, 52, 120, 70));
        scrollViewMiddle->addSubview(place);
        auto before = std::make_shared<HMLabel>(FontConstants::font14(), ColorConstants::color4());
        before->setText(HMText::rankPrefix());
        before->setTextAlignment(NSTextAlignment::Right);
        before->setFrame(CGRectMake(left + width / 2 - 60 - 16 - 30, 98, 30, 17));
        scrollViewMiddle->addSubview(before);
        auto after = std::make_shared<HMLabel>(FontConstants::font14(), ColorConstants::color4());
        after->setText(HMText::rankSuffix());
        after->setFrame(CGRectMake(left + width / 2 + 60 + 16, 98, 30, 17));
        scrollViewMiddle->addSubview(after);
    }
    scrollViewMiddle->setDelegate(selfAs<RankVC>());

    pageControl = std::make_shared<UIPageControl>();
    pageControl->numberOfPages = numberOfPages;
    pageControl->currentPage = 0;
    pageControl->setUserInteractionEnabled(false);
    pageControl->setFrame(CGRectMake((width - 200) / 2, 110 + 40, 200, 20));
    middleBox_->addSubview(pageControl);
    auto strip = std::make_shared<UIView>();
    strip->setBackgroundColor(ColorConstants::colorBg());
    strip->setFrame(CGRectMake(0, 175, width, 15));
    middleBox_->addSubview(strip);
}

void RankVC::scrollViewDidScroll(UIScrollView& scrollView) {
    if (&scrollView != scrollViewMiddle.get() || !pageControl) return;
    const int page = static_cast<int>(std::floor(scrollView.contentOffset().x / Constants::SCREEN_WIDTH()));
    const int bounded = std::max(0, std::min(page, numberOfPages - 1));
    if (bounded == pageControl->currentPage && bottomBox_) return;
    pageControl->currentPage = bounded;
    reloadBottomView();
}

void RankVC::reloadBottomView() {
    if (bottomBox_) bottomBox_->removeFromSuperview();
    showRankList = selectShowRankList(currentRows(), currentPlace(pageControl ? pageControl->currentPage : 0));
    initBottomBox();
}

void RankVC::initBottomBox() {
    const double width = Constants::SCREEN_WIDTH();
    bottomBox_ = std::make_shared<UIView>();
    bottomBox_->setBackgroundColor(ColorConstants::color2());
    bottomBox_->setFrame(CGRectMake(0, 250, width, 250));
    scrollView_->addSubview(bottomBox_);
    bottomRows.clear();
    const int page = pageControl ? pageControl->currentPage : 0;
    const std::string unit = selectedType == 2 && page == 3 ? HMText::pointUnit() : HMText::personUnit();
    auto colour = ColorConstants::colorWithHexString(statistics()[static_cast<std::size_t>(page)].colour);
    std::weak_ptr<RankVC> weakSelf = selfAs<RankVC>();
    auto open = [weakSelf] {
        if (auto self = weakSelf.lock()) self->bottomBoxClickAction();
    };
    double top = 0;
    for (const RankRow& row : showRankList) {
        auto rankView = RankView::initWithRank(std::to_string(row.rank), row.name, std::to_string(row.count), unit,
                                               row.own ? colour : nullptr);
        rankView->setFrame(CGRectMake(0, top, width, 50));
        rankView->addTarget(UIControlEvents::TouchUpInside, open);
        bottomBox_->addSubview(rankView);
        bottomRows.push_back(rankView);
        top += 50;
    }
    auto all = std::make_shared<HMButton>();
    all->setFrame(CGRectMake(0, top, width, 50));
    auto label = std::make_shared<HMLabel>(FontConstants::font13(), ColorConstants::color4());
    label->setText(HMText::all() + HMText::ranking());
    label->setTextAlignment(NSTextAlignment::Center);
    label->setFrame(CGRectMake(0, 0, width, 50));
    all->addSubview(label);
    all->addTarget(UIControlEvents::TouchUpInside, open);
    bottomBox_->addSubview(all);
}

void RankVC::buttonDateClickAction(int tag) {
    if (tag < 1 || tag > 3) return;
    const double width = Constants::SCREEN_WIDTH();
    const CGSize size = income::imageSize(imgTriangle_->image(), {12, 6});
    imgTriangle_->setFrame(
        CGRectMake(width / 6 * (2 * tag - 1) - size.width / 2, 43 - size.height / 2, size.width, size.height));
    int buttonTag = 1;
    for (const auto& button : {buttonMonth, buttonWeek, buttonDay}) {
        button->setTitleColor(ColorConstants::colorWithHexString(buttonTag++ == tag ? "#101010" : "#9b9b9b"));
    }
    dateMethod = kDateMethods[tag - 1];
    reloadData();
}

void RankVC::rightBarButtonClickAction() {
    const double width = Constants::SCREEN_WIDTH();
    if (!controlSelection) {
        controlSelection = std::make_shared<UIControl>();
        controlSelection->setBackgroundColor(UIColor::colorWithWhite(0, 0.5));
        controlSelection->setFrame(CGRectMake(0, 0, width, Constants::SCREEN_HEIGHT()));
        std::weak_ptr<RankVC> weakSelf = selfAs<RankVC>();
        controlSelection->addTarget(UIControlEvents::TouchUpInside, [weakSelf] {
            if (auto self = weakSelf.lock()) self->hideSelections();
        });
        auto choice = [weakSelf](std::int64_t tag) {
            return [weakSelf, tag] {
                if (auto self = weakSelf.lock()) self->buttonStoreOrEmployeeClickAction(tag);
            };
        };
        buttonStore_ = HMButtonWithStyle2::create(HMText::store(), "", "", choice(1), false);
        buttonStore_->setFrame(CGRectMake(0, 0, width, 45));
        controlSelection->addSubview(buttonStore_);
        auto employee = HMButtonWithStyle2::create(HMText::staff(), "", "", choice(2), false);
        employee->removeLine();
        employee->setFrame(CGRectMake(0, 45, width, 45));
        buttonEmployee_ = employee;
        controlSelection->addSubview(buttonEmployee_);
        imgSelected_ = std::make_shared<UIImageView>(UIImage::imageNamed("IcInUse"));
        view()->addSubview(controlSelection);
    }
    auto& chosen = selectedType == 1 ? buttonStore_ : buttonEmployee_;
    const CGSize size = income::imageSize(imgSelected_->image(), {18, 18});
    imgSelected_->removeFromSuperview();
    imgSelected_->setFrame(CGRectMake(width - 15 - size.width, (45 - size.height) / 2, size.width, size.height));
    chosen->addSubview(imgSelected_);
    controlSelection->setHidden(false);
}

void RankVC::hideSelections() {
    if (controlSelection) controlSelection->setHidden(true);
    if (imgSelected_) imgSelected_->removeFromSuperview();
}

void RankVC::buttonStoreOrEmployeeClickAction(std::int64_t tag) {
    selectedType = tag == 1 ? 1 : 2;
    numberOfPages = selectedType == 1 ? 3 : 4;
    updateRightBarButtonItem();
    hideSelections();
    reloadData();
}

void RankVC::bottomBoxClickAction() {
    if (!dictCurrent || !pageControl) return;
    const int page = pageControl->currentPage;
    const std::string title =
        periodText(dateMethod) + statistics()[static_cast<std::size_t>(page)].name + HMText::ranking();
    const std::string unit = page == 3 ? HMText::pointUnit() : HMText::personUnit();
    auto all = std::make_shared<RankAllVC>(title, currentRows(), unit);
    pushTo(all);
}

/*
 * Shows a summary of one ranking: period buttons on top, one swipeable page per statistic in the
 * middle, and up to four rows around the own place below. `selectedType` and `dateMethod` form the
 * selection; changing either ends in reloadData, which takes the result from `dictTotal` or asks
 * RankBL for it. The result becomes `dictCurrent`, from which reloadView rebuilds the pages and
 * then the rows. Swiping rebuilds the rows alone, and tapping a row opens the whole list in
 * RankAllVC.
 */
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
#include "platform/ui/UIApplication.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/UIWindow.h"

#include <cmath>

using namespace platform;

namespace {

// Indexed by button tag minus 1, so the order must follow the buttons in initTopView: tag 2 gives
// "week".
const char* const kDateMethods[] = {"month", "week", "day"};
// The list key of each statistic, in page order; its place key adds "Rank".
const char* const kListKeys[] = {"newUserCount", "bpUserCount", "bsUserCount", "point"};

// Height of one choice in the drop-down. The rows are stacked from y = 64, so stores take 64 to
// 109 and staff 109 to 154.
constexpr double kSelectionRowHeight = 45;

// A value other than "month" and "week" reads as today.
std::string periodText(const std::string& dateMethod) {
    if (dateMethod == "month") return HMText::thisMonth();
    if (dateMethod == "week") return HMText::thisWeek();
    return HMText::today();
}

}  // namespace

// Both arrays are in page order and run parallel to kListKeys. Stores use the first three entries;
// the fourth, points, is reached for staff only.
RankVC::RankVC()
    : rankTypeContent{HMText::newUser(), HMText::bloodPressureMeasure(), HMText::bloodGlucoseMeasure(),
                      TextConstants::point()},
      rankTypeColor{"#8ada19", "#fcc209", "#2ac4fb", "#ed5565"} {}

void RankVC::viewDidLoad() {
    BaseViewController::viewDidLoad();
    setNavTitle(HMText::ranking());
    hideTabBar();
    // The button that will hold this closure belongs to the screen, so capturing the screen
    // strongly would keep it alive through its own button.
    std::weak_ptr<RankVC> weakSelf = selfAs<RankVC>();
    addRightBarButtonItemWithImage(UIImage::imageNamed("RightItemArrowDown"), [weakSelf] {
        if (auto self = weakSelf.lock()) self->rightBarButtonClickAction();
    });
    initView();
    rankBL = RankBL::make();
    rankBL->setDelegate(selfAs<RankVC>());
    // Has to come last: a cached result draws into the scroll view made by initView, and a missing
    // one is requested through `rankBL`.
    reloadData();
}

void RankVC::viewWillDisappear(bool animated) {
    BaseViewController::viewWillDisappear(animated);
    // The choice lies on the key window, over every screen: it goes with this one.
    if (!controlSelection) return;
    // Runs before the removal so that the arrow in the navigation bar points down again. The
    // control itself is kept, and rightBarButtonClickAction puts it back on the window when it is
    // next needed.
    hideSelections();
    controlSelection->removeFromSuperview();
}

void RankVC::addRightBarButtonItemWithImage(const std::shared_ptr<UIImage>& image, std::function<void()> action) {
    rightBarButton = UIButton::buttonWithType(UIButtonType::Custom);
    rightBarButton->setFrame(CGRectMake(0, 0, 44, 30));
    rightBarButton->setTitle(HMText::store());
    rightBarButton->titleLabel()->setFont(UIFont::systemFontOfSize(14));
    rightBarButton->titleLabel()->setTextAlignment(NSTextAlignment::Left);
    rightBarButton->addTarget(UIControlEvents::TouchUpInside, std::move(action));
    // Kept as a member because the arrow is swapped on its own when the choice opens and closes.
    rightBarImageView = std::make_shared<UIImageView>(image);
    rightBarImageView->setFrame(CGRectMake(40, 14, 9, 4));
    rightBarButton->addSubview(rightBarImageView);
    navigationItem().rightBarButtonItems = {UIBarButtonItem::fixedSpace(0),
                                            UIBarButtonItem::withCustomView(rightBarButton)};
}

void RankVC::initView() {
    scrollView = std::make_shared<UIScrollView>();
    scrollView->setFrame(CGRectMake(0, 0, Constants::SCREEN_WIDTH(), Constants::SCREEN_HEIGHT()));
    // The three boxes take 60 + 190 + 250 = 500 points, which leaves 20 below the last one.
    scrollView->setContentSize(CGSizeMake(Constants::SCREEN_WIDTH(), 520));
    view()->addSubview(scrollView);
    initTopView();
}

void RankVC::initTopView() {
    const double width = Constants::SCREEN_WIDTH();
    topBox = std::make_shared<UIView>();
    topBox->setBackgroundColor(ColorConstants::color2());
    topBox->setFrame(CGRectMake(0, 0, width, 60));
    scrollView->addSubview(topBox);
    const std::string titles[] = {HMText::thisMonth(), HMText::thisWeek(), HMText::today()};
    std::weak_ptr<RankVC> weakSelf = selfAs<RankVC>();
    for (int index = 0; index < 3; ++index) {
        auto button = std::make_shared<HMButton>();
        button->setTitle(titles[index]);
        button->titleLabel()->setFont(UIFont::systemFontOfSize(14));
        button->setTitleColor(ColorConstants::colorWithHexString(index == 0 ? "#101010" : "#9b9b9b"));
        button->setFrame(CGRectMake(width / 3 * index, 0, width / 3, 45));
        // Tags start at 1, as buttonDateClickAction and imgTriangleAnimation expect.
        const int tag = index + 1;
        button->addTarget(UIControlEvents::TouchUpInside, [weakSelf, tag] {
            if (auto self = weakSelf.lock()) self->buttonDateClickAction(tag);
        });
        topBox->addSubview(button);
        (index == 0 ? buttonMonth : index == 1 ? buttonWeek : buttonDay) = button;
    }
    buttonDay->setTitleColor(ColorConstants::colorWithHexString("#101010"), UIControlState::Highlighted);
    imgTriangle = std::make_shared<UIImageView>(UIImage::imageNamed("IcTriangle"));
    const CGSize size = income::imageSize(imgTriangle->image(), {14, 7});
    // A sixth of the width is the middle of the first button. With a width of 360 and an image of
    // 14 by 7, the triangle starts at x = 60 - 7 = 53 and y = 60 - 14 - 7 = 39.
    imgTriangle->setFrame(CGRectMake(width / 6 - size.width / 2, 60 - 14 - size.height, size.width, size.height));
    topBox->addSubview(imgTriangle);
    auto strip = std::make_shared<UIView>();
    strip->setBackgroundColor(ColorConstants::colorBg());
    strip->setFrame(CGRectMake(0, 45, width, 15));
    topBox->addSubview(strip);
}

// Joins type and period, as in "1month" or "2week". The two finished callbacks build the same form
// by hand from "1" or "2", so a change here must be made there too.
std::string RankVC::cacheKey() const { return std::to_string(selectedType) + dateMethod; }

// The loading view goes up on both paths, and reloadView takes it down. A result found in
// `dictTotal` is shown without a request, so once loaded, a selection keeps its figures for as
// long as this screen lives. On a miss the previous result stays on show until the answer comes.
void RankVC::reloadData() {
    LoadingView::shareInstance()->showInView(view());
    auto cached = dictTotal.find(cacheKey());
    if (cached != dictTotal.end()) {
        dictCurrent = cached->second;
        reloadView();
        return;
    }
    // Starting a listing replaces one still under way, whose selection then stays uncached and is
    // asked for again when it is next chosen.
    if (selectedType == 1)
        rankBL->listStoreRank(dateMethod);
    else
        rankBL->listEmployeeRank(dateMethod);
}

// A result is filed under the selection it was asked for, and shown only
// while that selection is current: an answer that comes after a switch to a
// selection shown from the cache must not stand in for it.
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
    // If the staff list for "week" arrives while stores are selected, it is kept under "2week" for
    // later and the screen stays as it is.
    if (key != cacheKey()) return;
    dictCurrent = dict;
    reloadView();
}

// Gives 0 when there is no result or the statistic has no place in it; selectShowRankList then
// falls back to the top of the list. `page` indexes kListKeys, so it must lie in 0 to 3.
std::int64_t RankVC::currentPlace(int page) const {
    if (!dictCurrent) return 0;
    auto place = dictCurrent->places.find(std::string(kListKeys[page]) + "Rank");
    return place == dictCurrent->places.end() ? 0 : place->second;
}

// The page control decides which statistic is read, so the rows follow the page on show. Without a
// result, a page control or a list under the key, the answer is empty.
std::vector<RankRow> RankVC::currentRows() const {
    if (!dictCurrent || !pageControl) return {};
    auto list = dictCurrent->lists.find(kListKeys[pageControl->currentPage]);
    if (list == dictCurrent->lists.end()) return {};
    return rankRows(list->second, userInfo());
}

// The order matters. The places are written first because initMiddleView prints them, and the
// middle is rebuilt before the bottom because initMiddleView makes a new page control, which
// reloadBottomView reads. Each reload therefore returns to the first page.
void RankVC::reloadView() {
    // For stores the fourth place is left untouched; it is not drawn, as they have three pages.
    const int ranked = selectedType == 2 ? 4 : 3;
    for (int page = 0; page < ranked; ++page)
        rankTypeRank[static_cast<std::size_t>(page)] = std::to_string(currentPlace(page));
    if (middleBox) middleBox->removeFromSuperview();
    initMiddleView();
    reloadBottomView();
    LoadingView::shareInstance()->hideView();
}

// Builds the pager from scratch, since the number of pages depends on the kind of ranking. All
// pages lie side by side in one scroll view, page n starting at x = width * n.
void RankVC::initMiddleView() {
    const double width = Constants::SCREEN_WIDTH();
    constexpr double pagesHeight = 175;
    middleBox = std::make_shared<UIView>();
    middleBox->setBackgroundColor(ColorConstants::color2());
    middleBox->setFrame(CGRectMake(0, 60, width, 190));
    scrollView->addSubview(middleBox);

    scrollViewMiddle = std::make_shared<UIScrollView>();
    scrollViewMiddle->setFrame(CGRectMake(0, 0, width, pagesHeight));
    scrollViewMiddle->setPagingEnabled(true);
    scrollViewMiddle->setBounces(false);
    scrollViewMiddle->setShowsHorizontalScrollIndicator(false);
    scrollViewMiddle->setShowsVerticalScrollIndicator(false);
    scrollViewMiddle->setContentSize(CGSizeMake(width * numberOfPages, pagesHeight));
    middleBox->addSubview(scrollViewMiddle);

    for (int page = 0; page < numberOfPages; ++page) {
        const auto index = static_cast<std::size_t>(page);
        auto colour = ColorConstants::colorWithHexString(rankTypeColor[index]);
        const double left = width * page;
        auto marker = std::make_shared<UIView>();
        marker->setBackgroundColor(colour);
        marker->setFrame(CGRectMake(left, 14, 1.5, 17));
        scrollViewMiddle->addSubview(marker);
        auto name = std::make_shared<HMLabel>(UIFont::systemFontOfSize(14), colour);
        name->setText(rankTypeContent[index]);
        name->setFrame(CGRectMake(left + 11.5, 14, width / 2, 17));
        scrollViewMiddle->addSubview(name);
        auto place = std::make_shared<HMLabel>(UIFont::systemFontOfSize(69), colour);
        place->setText(rankTypeRank[index]);
        // Measured after the text is set, because the size depends on the digits. With a width of
        // 360 and a label of 80 by 83, page 1 puts it at x = 360 + 140 = 500 and y = 46. The
        // prefix then ends at 484 and the suffix starts at 596, 16 points clear on either side.
        const CGSize placeSize = place->intrinsicContentSize();
        const CGRect placeFrame = CGRectMake(left + (width - placeSize.width) / 2, (pagesHeight - placeSize.height) / 2,
                                             placeSize.width, placeSize.height);
        place->setFrame(placeFrame);
        scrollViewMiddle->addSubview(place);
        auto before = std::make_shared<HMLabel>(FontConstants::font14(), ColorConstants::color4());
        before->setText(HMText::rankPrefix());
        const CGSize beforeSize = before->intrinsicContentSize();
        before->setFrame(
            CGRectMake(placeFrame.minX() - 16 - beforeSize.width, 98, beforeSize.width, beforeSize.height));
        scrollViewMiddle->addSubview(before);
        auto after = std::make_shared<HMLabel>(FontConstants::font14(), ColorConstants::color4());
        after->setText(HMText::rankSuffix());
        const CGSize afterSize = after->intrinsicContentSize();
        after->setFrame(CGRectMake(placeFrame.maxX() + 16, 98, afterSize.width, afterSize.height));
        scrollViewMiddle->addSubview(after);
    }
    scrollViewMiddle->setDelegate(selfAs<RankVC>());

    pageControl = std::make_shared<UIPageControl>();
    pageControl->numberOfPages = numberOfPages;
    // Matches the new scroll view, which starts at offset 0.
    pageControl->currentPage = 0;
    pageControl->dotMargin = 4;
    pageControl->dotImage = UIImage::imageNamed("GuideDotOff");
    pageControl->currentDotImage = UIImage::imageNamed("GuideDotOn");
    // The control lies over the lower part of the pager; with interaction off, it leaves swipes
    // there to the scroll view.
    pageControl->setUserInteractionEnabled(false);
    pageControl->setFrame(CGRectMake((width - 200) / 2, 110, 200, 100));
    middleBox->addSubview(pageControl);
    auto strip = std::make_shared<UIView>();
    strip->setBackgroundColor(ColorConstants::colorBg());
    strip->setFrame(CGRectMake(0, pagesHeight, width, 15));
    middleBox->addSubview(strip);
}

void RankVC::scrollViewDidScroll(UIScrollView& scrollView) {
    if (&scrollView != scrollViewMiddle.get() || !pageControl) return;
    // Rounding down means a page counts only once it is fully reached: with a width of 360, offset
    // 359 is still page 0 and 360 is page 1. Dragging back from 360 to 359 returns to page 0 at
    // once. The clamp below keeps the page a valid index into the per-page arrays.
    const int page = static_cast<int>(std::floor(scrollView.contentOffset().x / Constants::SCREEN_WIDTH()));
    pageControl->currentPage = std::max(0, std::min(page, numberOfPages - 1));
    reloadBottomView();
}

void RankVC::reloadBottomView() {
    if (bottomBox) bottomBox->removeFromSuperview();
    // Must be set before initBottomBox, which draws its rows from `showRankList`.
    showRankList = selectShowRankList(currentRows(), currentPlace(pageControl ? pageControl->currentPage : 0));
    initBottomBox();
}

// Picks four neighbouring rows around the own place, or the whole list if it has four or fewer.
// With 10 rows, place 5 gives rows 4 to 7, so the own row comes second; places 9 and 10 give rows
// 7 to 10. Place 1, 0 or one beyond the list gives rows 1 to 4. The place is used as a position,
// so this relies on the list being in rank order.
std::vector<RankRow> RankVC::selectShowRankList(const std::vector<RankRow>& list, std::int64_t rank) {
    const auto n = static_cast<std::int64_t>(list.size());
    if (n <= 4) return list;
    std::int64_t first = 1;  // 1-based
    if (rank >= n - 1 && rank <= n)
        first = n - 3;
    else if (rank > 1 && rank < n - 1)
        first = rank - 1;
    // The end is exclusive and `first` is at most n - 3, so the range stays inside the list: first
    // = 4 takes indices 3 to 6.
    return {list.begin() + (first - 1), list.begin() + (first + 3)};
}

// Draws the chosen rows and, right below them, a button for the whole ranking; an empty list
// leaves just the button. Four rows and the button fill the box exactly: 5 * 50 = 250.
void RankVC::initBottomBox() {
    const double width = Constants::SCREEN_WIDTH();
    bottomBox = std::make_shared<UIView>();
    bottomBox->setBackgroundColor(ColorConstants::color2());
    bottomBox->setFrame(CGRectMake(0, 250, width, 250));
    scrollView->addSubview(bottomBox);
    bottomRows.clear();
    const int page = pageControl ? pageControl->currentPage : 0;
    // Page 3 exists for staff only, and it alone counts points instead of people.
    const std::string unit = selectedType == 2 && page == 3 ? HMText::pointUnit() : HMText::personUnit();
    auto colour = ColorConstants::colorWithHexString(rankTypeColor[static_cast<std::size_t>(page)]);
    std::weak_ptr<RankVC> weakSelf = selfAs<RankVC>();
    // Shared by the rows and the button, so a tap on any of them opens the whole list.
    auto open = [weakSelf] {
        if (auto self = weakSelf.lock()) self->bottomBoxClickAction();
    };
    double top = 0;
    for (const RankRow& row : showRankList) {
        // The own row gets the colour of its statistic; the others pass a null colour.
        auto rankView = RankView::initWithRank(std::to_string(row.rank), row.name, std::to_string(row.count), unit,
                                               row.own ? colour : nullptr);
        rankView->setFrame(CGRectMake(0, top, width, 50));
        rankView->addTarget(UIControlEvents::TouchUpInside, open);
        bottomBox->addSubview(rankView);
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
    bottomBox->addSubview(all);
}

void RankVC::buttonDateClickAction(int tag) {
    // Guards the kDateMethods lookup below, which would otherwise read outside the array.
    if (tag < 1 || tag > 3) return;
    imgTriangleAnimation(tag);
    int buttonTag = 1;
    // The list must be in tag order, because `buttonTag` counts along with it to find the tapped
    // button.
    for (const auto& button : {buttonMonth, buttonWeek, buttonDay}) {
        button->setTitleColor(ColorConstants::colorWithHexString(buttonTag++ == tag ? "#101010" : "#9b9b9b"));
    }
    // Set before reloadData, which reads it for both the cache key and the request.
    dateMethod = kDateMethods[tag - 1];
    reloadData();
}

void RankVC::imgTriangleAnimation(int tag) {
    // The middle of button `tag` is an odd number of sixths: with a width of 360, tags 1, 2 and 3
    // give x = 60, 180 and 300.
    const CGPoint centre{Constants::SCREEN_WIDTH() / 6 * (2 * tag - 1), 43};
    auto triangle = imgTriangle;
    UIView::animateWithDuration(0.5, [triangle, centre] { triangle->setCenter(centre); });
}

void RankVC::updateRightBarButtonItem(const std::shared_ptr<UIImage>& image, const std::string& title) {
    rightBarButton->setTitle(title);
    rightBarImageView->setImage(image);
}

// Runs once, on the first opening; later openings reuse the views. A tap on the dimmed area beside
// the two choices closes the drop-down without changing the selection.
void RankVC::buildSelections() {
    const double width = Constants::SCREEN_WIDTH();
    controlSelection = std::make_shared<UIControl>();
    controlSelection->setBackgroundColor(UIColor::colorWithWhite(0, 0.5));
    controlSelection->setFrame(CGRectMake(0, 0, width, Constants::SCREEN_HEIGHT()));
    std::weak_ptr<RankVC> weakSelf = selfAs<RankVC>();
    controlSelection->addTarget(UIControlEvents::TouchUpInside, [weakSelf] {
        if (auto self = weakSelf.lock()) self->hideSelections();
    });
    // Makes one closure per choice with its tag fixed inside. The weak pointer is needed because
    // the screen owns the buttons that hold the closures.
    auto choice = [weakSelf](std::int64_t tag) {
        return [weakSelf, tag] {
            if (auto self = weakSelf.lock()) self->buttonStoreOrEmployeeClickAction(tag);
        };
    };
    buttonStore = HMButtonWithStyle2::create(HMText::store(), "", "", choice(1), false);
    buttonStore->setFrame(CGRectMake(0, 64, width, kSelectionRowHeight));
    controlSelection->addSubview(buttonStore);
    buttonEmployee = HMButtonWithStyle2::create(HMText::staff(), "", "", choice(2), false);
    buttonEmployee->removeLine();
    buttonEmployee->setFrame(CGRectMake(0, 64 + kSelectionRowHeight, width, kSelectionRowHeight));
    controlSelection->addSubview(buttonEmployee);
    imgSelected = std::make_shared<UIImageView>(UIImage::imageNamed("IcInUse"));
}

void RankVC::rightBarButtonClickAction() {
    if (!controlSelection) buildSelections();
    // Over the navigation bar; back on the window after the screen was covered.
    if (!controlSelection->superview()) {
        if (auto window = UIApplication::sharedApplication().keyWindow()) window->addSubview(controlSelection);
    }
    updateRightBarButtonItem(UIImage::imageNamed("RightItemArrowUp"),
                             selectedType == 1 ? HMText::store() : HMText::staff());
    // There is one check mark for both rows, so it is moved to the current choice each time. For
    // an image of 20 by 16 on a width of 360 it lands at x = 325, y = 14.5, centred in the row.
    auto& chosen = selectedType == 1 ? buttonStore : buttonEmployee;
    const CGSize size = income::imageSize(imgSelected->image(), {20, 16});
    imgSelected->removeFromSuperview();
    imgSelected->setFrame(CGRectMake(Constants::SCREEN_WIDTH() - 15 - size.width,
                                     (kSelectionRowHeight - size.height) / 2, size.width, size.height));
    chosen->addSubview(imgSelected);
    controlSelection->setHidden(false);
}

// Only hides the control, which stays on the window for the next opening; viewWillDisappear is
// what takes it off.
void RankVC::hideSelections() {
    if (controlSelection) controlSelection->setHidden(true);
    if (imgSelected) imgSelected->removeFromSuperview();
    rightBarImageView->setImage(UIImage::imageNamed("RightItemArrowDown"));
}

void RankVC::buttonStoreOrEmployeeClickAction(std::int64_t tag) {
    // The same numbers as RankKind; a tag other than 1 means staff.
    selectedType = tag == 1 ? 1 : 2;
    // Must change before reloadData, since a cached result rebuilds the pages at once with this
    // count.
    numberOfPages = selectedType == 1 ? 3 : 4;
    updateRightBarButtonItem(UIImage::imageNamed("RightItemArrowDown"),
                             selectedType == 1 ? HMText::store() : HMText::staff());
    hideSelections();
    reloadData();
}

void RankVC::bottomBoxClickAction() {
    // Until a first result has been shown there is no list to open, so the tap does nothing.
    if (!dictCurrent || !pageControl) return;
    const int page = pageControl->currentPage;
    const std::string title =
        periodText(dateMethod) + rankTypeContent[static_cast<std::size_t>(page)] + HMText::ranking();
    const std::string unit = page == 3 ? HMText::pointUnit() : HMText::personUnit();
    // The new screen reads its fields when its view loads, so all of them are filled in before
    // pushTo.
    auto all = std::make_shared<RankAllVC>();
    all->setNavTitle(title);
    all->selectedType = selectedType;
    // Without a list under this key `showRankList` keeps its default, an empty store list, and the
    // screen opens with no rows.
    if (auto list = dictCurrent->lists.find(kListKeys[page]); list != dictCurrent->lists.end())
        all->showRankList = list->second;
    all->unit = unit;
    pushTo(all);
}

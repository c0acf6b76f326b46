/*
 * Shows the staff member's card above a paged notice list and folds the card as the page scrolls.
 * The scroll offset of scrollBox drives the layout: scrollViewDidScroll turns it into a fraction
 * and places the head image, names, button and boxes from it, and the drag callbacks record where
 * a drag began and ended so that snap can finish the movement. Notices come through noticeBL and
 * are added to dataNotice, which the table reads by row. The visibility of verticalLine doubles as
 * the folded flag for code that returns to this page. Leaving the page goes through the navigation
 * registry, a pushed screen or the tab gate.
 */
#include "app/members/HomePageMainVC.h"

#include "app/core/DataCenter.h"
#include "app/members/EnterMemberVC.h"
#include "app/screens/LoginManager.h"
#include "app/screens/NavigationRegistry.h"
#include "app/ui/ColorConstants.h"
#include "app/ui/Constants.h"
#include "app/ui/FontConstants.h"
#include "app/ui/ImageViewLoading.h"
#include "app/ui/StringTextSize.h"
#include "app/ui/controls/HMTableViewCell.h"
#include "app/ui/refresh/ScrollViewRefresh.h"
#include "app/ui/refresh/TimedRefresh.h"
#include "app/ui/util/TextConstants.h"
#include "platform/foundation/Log.h"
#include "platform/ui/UINavigationController.h"

using namespace platform;

namespace {

// The screen is the delegate of the notice table too, and the table's scrolling reaches the same
// callbacks. The tag lets them ignore it; without it, scrolling the notices would record drags and
// snap the card.
constexpr int kScrollBoxTag = 1;
constexpr const char* kNoticeCell = "NoticeCell";
// The label styles of the card: 15 points in #101010, and 13 points in #9b9b9b.
constexpr HMLabelStyle kTextStyle4 = HMLabelStyle::Style_23;
constexpr HMLabelStyle kTextStyle0 = HMLabelStyle::Style_44;

std::shared_ptr<HMLabel> captionLabel(const std::string& text) {
    auto label = std::make_shared<HMLabel>(FontConstants::font13(), ColorConstants::color4());
    label->setText(text);
    label->setTextAlignment(NSTextAlignment::Center);
    return label;
}

}  // namespace

// The head image view exists from construction; the other views are null until viewDidLoad builds
// them.
HomePageMainVC::HomePageMainVC() : headImg(std::make_shared<UIImageView>()) {}

void HomePageMainVC::viewDidLoad() {
    BaseViewController::viewDidLoad();
    setNavTitle(TextConstants::productName());
    std::weak_ptr<HomePageMainVC> weakSelf = selfAs<HomePageMainVC>();
    addRightBarButtonItem(TextConstants::logout(), [weakSelf] {
        if (auto self = weakSelf.lock()) self->rightBarButtonItemClickAction();
    });
    // noticeBL must be set before the refresh handlers can use it. The first request goes out
    // before the table is built, and listNoticeFinished reloads that table, so the reply has to
    // arrive after initView.
    noticeBL = NoticeBL::make();
    noticeBL->setDelegate(selfAs<HomePageMainVC>());
    noticeBL->listNotice(1, 10);
    initView();
    // The boxes and the card take their places for the resting offset.
    scrollViewDidScroll(*scrollBox);
}

// The order matters: initScrollBox makes the bottomBox that holds the table, and setupRefresh
// attaches to the finished table. The chat entry is added to the root after the scroll box and so
// lies over it.
void HomePageMainVC::initView() {
    initScrollBox();
    initMechat();
    initNoticeTable();
    setupRefresh();
}

void HomePageMainVC::viewWillAppear(bool animated) {
    BaseViewController::viewWillAppear(animated);
    removeBackNavAndShowTabBar();
    // Claimed again at each appearance, so the tab gate is in place whenever this page comes back
    // into view.
    if (auto tabs = tabBarController()) tabs->setDelegate(selfAs<HomePageMainVC>());
}

// Builds the views but leaves the final places of topBox, bottomBox and buttonService to
// scrollViewDidScroll, which viewDidLoad calls once at the end. The head image and the two name
// labels go on the root view, not in the scroll box, so they don't travel with the content and can
// follow their own paths.
void HomePageMainVC::initScrollBox() {
    const double W = Constants::SCREEN_WIDTH();
    const double H = Constants::SCREEN_HEIGHT();
    auto root = view();
    scrollBox = std::make_shared<UIScrollView>();
    scrollBox->setTag(kScrollBoxTag);
    scrollBox->setDelegate(selfAs<HomePageMainVC>());
    // Without bouncing, a drag can't pull the offset below 0, which keeps the fold fraction from
    // rising above 1.
    scrollBox->setBounces(false);
    scrollBox->setShowsVerticalScrollIndicator(false);
    scrollBox->setBackgroundColor(ColorConstants::colorBg());
    // The fold distance is added to the height so that the box has room to scroll through the
    // fold.
    scrollBox->setContentSize({W, H - 49 + kCollapse});
    root->addSubview(scrollBox);
    scrollBox->constraints()
        .top(root->topAnchor())
        .left(root->leftAnchor())
        .right(root->rightAnchor())
        .bottom(root->bottomAnchor());

    topBox = std::make_shared<UIView>();
    topBox->setBackgroundColor(ColorConstants::color2());
    scrollBox->addSubview(topBox);

    auto welcome = std::make_shared<HMLabel>(FontConstants::font11(), ColorConstants::color1());
    welcome->setText(TextConstants::welcome());
    welcome->setTextAlignment(NSTextAlignment::Center);
    topBox->addSubview(welcome);
    welcome->constraints().top(topBox->topAnchor(), 15).left(topBox->leftAnchor(), 0).width(W).height(11);

    headImg->setClipsToBounds(true);
    headImg->layer().cornerRadius = 35;
    setImageWithURL(headImg, userInfo().headImgUrl().value_or(""), UIImage::imageNamed("HeadImgDefault"));
    root->addSubview(headImg);
    // A provisional frame: the first layout pass moves the image to a top of 15 + 25.5 = 40.5 at
    // offset 0. The same goes for the two labels below.
    headImg->setFrame(CGRectMake((W - 70) / 2, 104.5, 70, 70));

    // Text is measured within a width of 290. The sizes are kept in fields because
    // scrollViewDidScroll needs them to centre the labels at each step. The measuring font must
    // match the label's style, 15 points for the name and 13 for the store, or the text won't fit
    // its frame.
    const CGSize bound{290, 9000};
    const std::string realName = userInfo().realName().value_or("");
    labelRealName = std::make_shared<HMLabel>(kTextStyle4, realName);
    sizeLabelRealName = String::textSize(realName, *FontConstants::font15(), bound);
    root->addSubview(labelRealName);
    labelRealName->setFrame(
        CGRectMake((W - sizeLabelRealName.width) / 2, 194.5, sizeLabelRealName.width, sizeLabelRealName.height));

    auto mainStore = userInfo().mainStoreName();
    // Without a main store the label shows "--", even if a branch is known. With a main store but
    // no branch, the name ends in the separator.
    const std::string store = mainStore ? *mainStore + "·" + userInfo().branchStoreName().value_or("") : "--";
    labelStoreName = std::make_shared<HMLabel>(kTextStyle0, store);
    sizeLabelStoreName = String::textSize(store, *FontConstants::font13(), bound);
    root->addSubview(labelStoreName);
    labelStoreName->setFrame(
        CGRectMake((W - sizeLabelStoreName.width) / 2, 219.5, sizeLabelStoreName.width, sizeLabelStoreName.height));

    // Each half leaves out the line's own width: a 375-point screen gives (375 - 0.5) / 2 = 187.25
    // on either side.
    const double half = (W - 0.5) / 2;
    verticalLine = std::make_shared<UIView>();
    verticalLine->setBackgroundColor(ColorConstants::color5());
    topBox->addSubview(verticalLine);
    // The line, figures and captions hang from the bottom of topBox, so they rise with it as it
    // shrinks. The line covers 84 to 107 points above the bottom, the captions 84 to 97, and the
    // figures start at 107.
    verticalLine->constraints()
        .width(0.5)
        .height(23)
        .left(topBox->leftAnchor(), half)
        .bottom(topBox->bottomAnchor(), -84);

    labelMeasureTimes = std::make_shared<HMLabel>(kTextStyle4, std::to_string(userInfo().measureTimes().value_or(0)));
    topBox->addSubview(labelMeasureTimes);
    labelMeasureTimes->constraints()
        .left(topBox->leftAnchor(), 0)
        .width(half)
        .height(15)
        .bottom(topBox->bottomAnchor(), -107);

    labelPoint = std::make_shared<HMLabel>(kTextStyle4, std::to_string(userInfo().points().value_or(0)));
    topBox->addSubview(labelPoint);
    labelPoint->constraints()
        .right(topBox->rightAnchor(), 0)
        .width(half)
        .height(15)
        .bottom(topBox->bottomAnchor(), -107);

    labelMeasureTimesContent = captionLabel(TextConstants::todayMeasure());
    topBox->addSubview(labelMeasureTimesContent);
    labelMeasureTimesContent->constraints()
        .left(topBox->leftAnchor(), 0)
        .width(half)
        .height(13)
        .bottom(topBox->bottomAnchor(), -84);

    labelPointContent = captionLabel(TextConstants::todayPoint());
    topBox->addSubview(labelPointContent);
    labelPointContent->constraints()
        .right(topBox->rightAnchor(), 0)
        .width(half)
        .height(13)
        .bottom(topBox->bottomAnchor(), -84);

    std::weak_ptr<HomePageMainVC> weakSelf = selfAs<HomePageMainVC>();
    // Gets no constraints here; its frame is set by scrollViewDidScroll.
    buttonService = HMButton::initWithTitle(TextConstants::enterMemberService(), [weakSelf] {
        if (auto self = weakSelf.lock()) self->buttonServiceClickAction();
    });
    topBox->addSubview(buttonService);

    bottomBox = std::make_shared<UIView>();
    bottomBox->setBackgroundColor(ColorConstants::color2());
    scrollBox->addSubview(bottomBox);
    auto caption = std::make_shared<HMLabel>(FontConstants::font13(), ColorConstants::color4());
    caption->setText(TextConstants::latestNotice());
    caption->setTextAlignment(NSTextAlignment::Left);
    caption->setBackgroundColor(ColorConstants::color2());
    bottomBox->addSubview(caption);
    caption->constraints()
        .top(bottomBox->topAnchor(), 0)
        .left(bottomBox->leftAnchor(), 15)
        .right(bottomBox->rightAnchor(), -15)
        .height(30);
    auto captionLine = std::make_shared<UIView>();
    captionLine->setBackgroundColor(ColorConstants::colorBg());
    bottomBox->addSubview(captionLine);
    // The line takes the last of the caption's 30 points, so it ends exactly where the table
    // begins.
    captionLine->constraints()
        .top(caption->topAnchor(), 29)
        .left(bottomBox->leftAnchor(), 15)
        .right(bottomBox->rightAnchor(), -15)
        .height(1);
}

// The button and its caption are fixed to the root view and stay in place while the card folds
// beneath them.
void HomePageMainVC::initMechat() {
    auto root = view();
    std::weak_ptr<HomePageMainVC> weakSelf = selfAs<HomePageMainVC>();
    auto button = HMButton::initWithImageName("IcMeChat", [weakSelf] {
        if (auto self = weakSelf.lock()) self->buttonMechatClickAction();
    });
    // The button is made from an image alone, so the label gives assistive technology something to
    // read out.
    button->setAccessibilityLabel(TextConstants::onlineService());
    root->addSubview(button);
    button->constraints().top(root->topAnchor(), 20).right(root->rightAnchor(), -20);
    auto caption = std::make_shared<HMLabel>(FontConstants::font11(), ColorConstants::color1());
    caption->setText(TextConstants::onlineService());
    caption->setTextAlignment(NSTextAlignment::Center);
    root->addSubview(caption);
    caption->constraints().top(button->bottomAnchor(), 5).right(root->rightAnchor(), 0).width(60).height(11);
}

void HomePageMainVC::initNoticeTable() {
    tableNotice =
        std::make_shared<UITableView>(CGRectMake(0, 30, Constants::SCREEN_WIDTH(), Constants::SCREEN_HEIGHT() - 300));
    tableNotice->setDataSource(selfAs<HomePageMainVC>());
    tableNotice->setTableDelegate(selfAs<HomePageMainVC>());
    tableNotice->setSeparatorStyle(UITableViewCellSeparatorStyle::None);
    // The factory makes bare cells; cellForRowAtIndexPath gives each its style on first use.
    tableNotice->registerClass(kNoticeCell, [](const std::string& identifier) {
        return std::make_shared<HMTableViewCell>(UITableViewCellStyle::Default, identifier);
    });
    bottomBox->addSubview(tableNotice);
}

// Both handlers hold the screen weakly, because the screen owns the table that they are attached
// to.
void HomePageMainVC::setupRefresh() {
    std::weak_ptr<HomePageMainVC> weakSelf = selfAs<HomePageMainVC>();
    refresh::addTimedHeader(tableNotice, [weakSelf] {
        auto self = weakSelf.lock();
        if (!self) return;
        self->dataNotice.clear();
        // The table lets its rows go with the list, so that none it shows
        // meanwhile is asked of the emptied list.
        self->tableNotice->reloadData();
        // currentPage isn't reset here; it keeps its old value until the reply for page 1 sets it.
        self->noticeBL->listNotice(1, self->size);
    });
    refresh::addTimedFooter(tableNotice, [weakSelf] {
        if (auto self = weakSelf.lock()) self->noticeBL->listNotice(self->currentPage + 1, self->size);
    });
}

// Serves first load, pull-down and pull-up alike: the pull-down handler has already emptied the
// list, so appending is right for each. After two pages of 10 the table has 20 rows. The page
// number is taken from the reply and not counted here, so the next pull-up follows what the server
// reported.
void HomePageMainVC::listNoticeFinished(const ModelList<NoticeModel>& list, const Page& page) {
    dataNotice.insert(dataNotice.end(), list.begin(), list.end());
    tableNotice->reloadData();
    currentPage = page.currentPage;
    // Hidden for good: nothing shows the footer again, not even a pull-down.
    if (!page.hasNextPage) refresh::setFooterHidden(*tableNotice, true);
}

int HomePageMainVC::numberOfRowsInSection(UITableView&, int) { return static_cast<int>(dataNotice.size()); }

std::shared_ptr<UITableViewCell> HomePageMainVC::cellForRowAtIndexPath(UITableView& table, NSIndexPath indexPath) {
    auto cell =
        std::dynamic_pointer_cast<HMTableViewCell>(table.dequeueReusableCellWithIdentifier(kNoticeCell, indexPath));
    if (!cell) cell = std::make_shared<HMTableViewCell>(UITableViewCellStyle::Default, kNoticeCell);
    // A reused cell already has its title label, so the style is applied once per cell and its
    // views aren't added again.
    if (!cell->title1) cell->style1();
    // at() throws for a row beyond the list, so dataNotice and the table must change together:
    // whoever alters the list reloads the table straight after.
    const auto& notice = dataNotice.at(static_cast<std::size_t>(indexPath.row));
    Log::info(notice->title.value_or(""));
    cell->setData({PlistValue(notice->title.value_or(""))});
    cell->setSelected(false);
    return cell;
}

std::optional<CGFloat> HomePageMainVC::heightForRowAtIndexPath(UITableView&, NSIndexPath) { return 45; }

void HomePageMainVC::didSelectRowAtIndexPath(UITableView& table, NSIndexPath indexPath) {
    // Clears the highlight at once, so the row isn't still selected when the user comes back from
    // the web page.
    table.deselectRowAtIndexPath(indexPath, false);
    const auto& notice = dataNotice.at(static_cast<std::size_t>(indexPath.row));
    auto web = std::make_shared<WebVC>();
    web->url = notice->linkUrl.value_or("");
    web->barTitle = TextConstants::latestNotice();
    if (auto navigation = navigationController()) navigation->pushViewController(web, true);
}

// Hides the line, both figures and both captions. Because other code reads the line's hidden state
// as "folded", it must be switched together with the rest.
void HomePageMainVC::hiddenLabels() {
    for (const auto& view :
         {verticalLine, std::static_pointer_cast<UIView>(labelMeasureTimes),
          std::static_pointer_cast<UIView>(labelPoint), std::static_pointer_cast<UIView>(labelMeasureTimesContent),
          std::static_pointer_cast<UIView>(labelPointContent)}) {
        view->setHidden(true);
    }
}

void HomePageMainVC::showLabels() {
    for (const auto& view :
         {verticalLine, std::static_pointer_cast<UIView>(labelMeasureTimes),
          std::static_pointer_cast<UIView>(labelPoint), std::static_pointer_cast<UIView>(labelMeasureTimesContent),
          std::static_pointer_cast<UIView>(labelPointContent)}) {
        view->setHidden(false);
    }
}

// The line is tested for null first because it doesn't exist before the view has loaded.
void HomePageMainVC::webPageGoesBack() {
    if (verticalLine && verticalLine->isHidden()) scrollBox->setContentOffset({0, 200}, true);
}

void HomePageMainVC::scrollViewDidScroll(UIScrollView& scrollView) {
    if (scrollView.tag() != kScrollBoxTag) return;
    const double W = Constants::SCREEN_WIDTH();
    const double y = scrollBox->contentOffset().y;
    // v is the open fraction: 1 at offset 0, 0 at offset 118, and 0.5 at 59. Each position below
    // is its folded value plus v times the distance to its open value.
    const double v = (kCollapse - y) / kCollapse;
    // The radius stays half the side, so the image is a circle throughout: 35 for 70 when open,
    // 22.5 for 45 when folded, and 28.75 for 57.5 halfway.
    headImg->layer().cornerRadius = 22.5 + 12.5 * v;
    headImg->setFrame(CGRectMake(15 + v * ((W - 70) / 2 - 15), 15 + 25.5 * v, 45 + 25 * v, 45 + 25 * v));
    // Folded, the labels start at x 75, which is 15 points to the right of the small image (15 +
    // 45 + 15). Open, they are centred by their measured widths. The name's top goes from 130.5
    // down to 20 and the store's from 166.5 to 42.5.
    labelRealName->setFrame(CGRectMake(75 + v * ((W - sizeLabelRealName.width) / 2 - 75), 20 + 110.5 * v,
                                       sizeLabelRealName.width, sizeLabelRealName.height));
    labelStoreName->setFrame(CGRectMake(75 + v * ((W - sizeLabelStoreName.width) / 2 - 75), 42.5 + 124 * v,
                                        sizeLabelStoreName.width, sizeLabelStoreName.height));
    // n is how far topBox has shrunk, from 0 open to 50 folded, on top of the scrolling itself.
    // The button and bottomBox move up by the same n, which keeps the button 20 points above the
    // bottom of topBox and a gap of 10 between the boxes. At offset 59, n is 25, topBox is 289
    // high and bottomBox starts at 299.
    const double n = 50 * (1 - v);
    buttonService->setFrame(CGRectMake(15, 250 - n, W - 30, 44));
    topBox->setFrame(CGRectMake(0, 0, W, 314 - n));
    bottomBox->setFrame(CGRectMake(0, 324 - n, W, 315));
    // The exact comparison works because offset 0 gives 118 / 118, which is exactly 1. The
    // slightest scroll away from the top hides the figures, and they come back once the card is
    // fully open.
    if (v == 1)
        showLabels();
    else
        hiddenLabels();
}

// startY and endY belong together: snap compares them to learn the direction of the last drag.
void HomePageMainVC::scrollViewWillBeginDragging(UIScrollView& scrollView) {
    if (scrollView.tag() == kScrollBoxTag) startY = scrollBox->contentOffset().y;
}

void HomePageMainVC::scrollViewWillEndDragging(UIScrollView& scrollView, CGPoint, CGPoint&) {
    // Taken as the finger lifts, before any deceleration, so that snap judges the drag itself and
    // not the glide after it.
    if (scrollView.tag() == kScrollBoxTag) endY = scrollBox->contentOffset().y;
}

void HomePageMainVC::scrollViewDidEndDragging(UIScrollView& scrollView, bool decelerate) {
    // If the box is going to glide on, snapping waits for scrollViewDidEndDecelerating; otherwise
    // that callback isn't due and the snap must happen here.
    if (scrollView.tag() == kScrollBoxTag && !decelerate) snap();
}

void HomePageMainVC::scrollViewDidEndDecelerating(UIScrollView& scrollView) {
    if (scrollView.tag() == kScrollBoxTag) snap();
}

// Direction alone decides, not distance: a drag from 0 to 30 folds the card to 118, and one from
// 118 to 100 opens it to 0. A drag that ends where it began does nothing, and a box already at its
// goal isn't animated again.
void HomePageMainVC::snap() {
    const double d = endY - startY;
    const double offset = scrollBox->contentOffset().y;
    if (d > 0 && offset != kCollapse)
        scrollBox->setContentOffset({0, kCollapse}, true);
    else if (d < 0 && offset != 0)
        scrollBox->setContentOffset({0, 0}, true);
}

void HomePageMainVC::buttonServiceClickAction() {
    // The gate comes first, so without an approved audit no entry screen is even made.
    if (!isAudit()) return;
    auto navigation = navigationController();
    if (!navigation) return;
    // The member side shows without the tab bar.
    auto entry = std::make_shared<EnterMemberVC>(false);
    entry->setHidesBottomBarWhenPushed(true);
    navigation->pushViewController(entry, true);
}

// The chat screen is made by key through the registry, so this page doesn't depend on its class.
// If no screen comes back, the tap does nothing.
void HomePageMainVC::buttonMechatClickAction() {
    auto chat = NavigationRegistry::shared().make(kCustomerServiceChatKey);
    auto navigation = navigationController();
    if (chat && navigation) navigation->pushViewController(chat, true);
}

bool HomePageMainVC::shouldSelectViewController(UITabBarController& tabs, UIViewController& screen) {
    const auto& screens = tabs.viewControllers();
    // The gated tabs are found by position, 1 and 3, and matched by identity, so reordering the
    // tabs means changing these indexes. The size check allows for a bar with fewer tabs. Other
    // tabs open without isAudit() being asked.
    for (std::size_t index : {std::size_t{1}, std::size_t{3}}) {
        if (index < screens.size() && screens[index].get() == &screen) return isAudit();
    }
    return true;
}

// The session and the shared data are cleared before the start screen is made, so it can't pick up
// the old user's entries. It is presented in a navigation controller of its own, which gives it a
// fresh stack instead of a place on this one.
void HomePageMainVC::rightBarButtonItemClickAction() {
    LoginManager::sharedInstance()->logout();
    DataCenter::sharedInstance().dataDict().clear();
    presentViewController(
        std::make_shared<UINavigationController>(NavigationRegistry::shared().make(screenkey::kStart)), true, [] {});
}

/*
 * Shows a points total and a paged history for one user. The role type picks the staff or the
 * member requests; each load asks for a page of rows and the total together, and the replies
 * return through PointBL as delegate calls. Rows gather in pointData, which the table reads as its
 * data source, while currentPage tells a pull-up which page comes next. requestCount_ joins the
 * first two replies so that the loading overlay waits for both. viewDidLoad has to create pointBL_
 * before the first listPoint, which calls through it.
 */
#include "app/income/PointVC.h"
#include "app/income/ImageSize.h"

#include "app/income/PointCell.h"
#include "app/income/SettlementVC.h"
#include "app/ui/ColorConstants.h"
#include "app/ui/Constants.h"
#include "app/ui/FontConstants.h"
#include "app/ui/LoadingView.h"
#include "app/ui/refresh/ScrollViewRefresh.h"
#include "app/ui/refresh/TimedRefresh.h"
#include "app/ui/util/TextConstants.h"
#include "platform/ui/UINavigationController.h"

using namespace platform;

namespace {
constexpr const char* kCell = "Cell";
}

PointVC::PointVC(std::optional<std::string> userId, std::optional<std::int64_t> roleType)
    : userId(std::move(userId)), roleType(roleType) {}

void PointVC::viewDidLoad() {
    BaseViewController::viewDidLoad();
    initView();
    pointBL_ = PointBL::make();
    pointBL_->setDelegate(selfAs<PointVC>());
    listPoint(1);
    setupRefresh();
    LoadingView::shareInstance()->showInViewWithDefaultDelayMinute(view());
}

void PointVC::initView() {
    setNavTitle(TextConstants::point());
    hideTabBar();
    initTopBox();
    initPointTable();
}

void PointVC::initTopBox() {
    const double width = Constants::SCREEN_WIDTH();
    topBox->setFrame(CGRectMake(0, 0, width, 164));
    topBox->setBackgroundColor(ColorConstants::color2());
    view()->addSubview(topBox);

    auto caption = std::make_shared<UILabel>();
    caption->setText(TextConstants::currentPoint());
    caption->setFont(FontConstants::font13());
    caption->setTextColor(ColorConstants::color4());
    topBox->addSubview(caption);
    caption->constraints().top(topBox->topAnchor(), 15).left(topBox->leftAnchor(), 15);

    auto image = UIImage::imageNamed("IcQuestion");
    buttomQuestion->setBackgroundImage(image);
    topBox->addSubview(buttomQuestion);
    buttomQuestion->constraints()
        .top(topBox->topAnchor(), 15)
        .right(topBox->rightAnchor(), -15)
        .width(income::imageSize(image, {16, 16}).width)
        .height(income::imageSize(image, {16, 16}).height);

    lableTotalPoint->setFont(UIFont::boldSystemFontOfSize(35));
    lableTotalPoint->setTextColor(ColorConstants::colorDark());
    lableTotalPoint->setTextAlignment(NSTextAlignment::Center);
    lableTotalPoint->setFrame(CGRectMake(0, 45, width, 42));
    topBox->addSubview(lableTotalPoint);

    buttonGetMoney->setTitle(TextConstants::pointWithdraw());
    buttonGetMoney->titleLabel()->setFont(FontConstants::font15());
    buttonGetMoney->setTitleColor(ColorConstants::color2());
    buttonGetMoney->layer().cornerRadius = 2.5;
    buttonGetMoney->setBackgroundColor(ColorConstants::colorWithHexString("#dee5ea"));
    buttonGetMoney->setHighlightedColor(ColorConstants::colorWithHexString("#e0ae09"));
    // Disabled until a staff total arrives with canSettle 1; for a member no reply enables it.
    buttonGetMoney->setEnabled(false);
    // The button belongs to the screen and keeps this handler, so capturing a shared pointer would
    // make the two keep each other alive.
    std::weak_ptr<PointVC> weakSelf = selfAs<PointVC>();
    buttonGetMoney->addTarget(UIControlEvents::TouchUpInside, [weakSelf] {
        if (auto self = weakSelf.lock()) self->buttonGetMoneyClickAction();
    });
    buttonGetMoney->setFrame(CGRectMake(15, 100, width - 30, 44));
    topBox->addSubview(buttonGetMoney);
}

void PointVC::initPointTable() {
    // The table starts 15 points below the top box (164 + 15 = 179). On a screen 667 points high
    // it is 424 high and ends at 603 within the view.
    pointTable->setFrame(CGRectMake(0, 179, Constants::SCREEN_WIDTH(), Constants::SCREEN_HEIGHT() - 243));
    pointTable->setBackgroundColor(ColorConstants::colorBg());
    pointTable->setSeparatorStyle(UITableViewCellSeparatorStyle::None);
    pointTable->setDataSource(selfAs<PointVC>());
    pointTable->setTableDelegate(selfAs<PointVC>());
    pointTable->registerClass(kCell, [](const std::string& identifier) { return PointCell::make(identifier); });
    view()->addSubview(pointTable);
}

void PointVC::setupRefresh() {
    // The refresh handlers hold the screen weakly too, and do nothing once it has gone.
    std::weak_ptr<PointVC> weakSelf = selfAs<PointVC>();
    refresh::addTimedHeader(pointTable, [weakSelf] {
        auto self = weakSelf.lock();
        if (!self) return;
        // The rows go before the request because pointsArrived only appends; otherwise page 1
        // would be added below the old rows. The table itself is not reloaded until the reply
        // comes.
        self->pointData.clear();
        self->currentPage = 1;
        self->listPoint(1);
    });
    refresh::addTimedFooter(pointTable, [weakSelf] {
        // The counter is not raised here but taken from the reply, so with page 3 shown each
        // pull-up asks for page 4 until that page arrives.
        if (auto self = weakSelf.lock()) self->listPoint(self->currentPage + 1);
    });
}

void PointVC::listPoint(std::int64_t page) {
    // Without a user or a role type nothing is requested, and a role type other than the two known
    // ones falls through both branches below in the same way.
    if (!userId || !roleType) return;
    if (*roleType == kStaff) {
        pointBL_->listEmployeePoint(*userId, page, size);
        // The total is asked for with every page, so pull-downs and pull-ups refresh it as well.
        pointBL_->getEmployeeTotalPoint(*userId);
    } else if (*roleType == kMember) {
        pointBL_->listMemberPoint(*userId, page, size);
        pointBL_->getMemberTotalPoint(*userId);
    }
}

// Every reply's rows are appended, also one without a page or with a page
// other than the one asked for; a pull-down empties the list first.
void PointVC::pointsArrived(const ModelList<PointModel>& points, const Page& page) {
    pointData.insert(pointData.end(), points.begin(), points.end());
    currentPage = page.currentPage;
    pointTable->reloadData();
    // Hidden for good: nothing shows the footer again, not even a pull-down.
    if (!page.hasNextPage) refresh::setFooterHidden(*pointTable, true);
}

void PointVC::listEmployeePointFinished(const ModelList<PointModel>& points, const Page& page) {
    pointsArrived(points, page);
    oneReplyIn();
}

void PointVC::listMemberPointFinished(const ModelList<PointModel>& points, const Page& page) {
    pointsArrived(points, page);
    oneReplyIn();
}

void PointVC::totalArrived(std::int64_t total) { lableTotalPoint->setText(std::to_string(total)); }

void PointVC::getEmployeeTotalPointFinished(std::int64_t total, std::int64_t settle) {
    totalArrived(total);
    canSettle = settle;
    // Only the value 1 turns the button yellow and enables it.
    if (settle == 1) {
        auto yellow = ColorConstants::colorWithHexString("#fcc209");
        buttonGetMoney->setBackgroundColor(yellow);
        buttonGetMoney->setBackgroundImage(UIImage::imageWithColor(*yellow));
        buttonGetMoney->setEnabled(true);
    }
    oneReplyIn();
}

void PointVC::getMemberTotalPointFinished(std::int64_t total) {
    totalArrived(total);
    oneReplyIn();
}

// Starts at 2 for the list and the total of the first load and goes 2, 1, 0 as they arrive, in
// either order. Nothing resets it, so replies of later loads take it below zero.
void PointVC::oneReplyIn() { checkRequestDidLoad(--requestCount_); }

void PointVC::buttonGetMoneyClickAction() {
    // Outside a navigation stack a tap does nothing.
    if (auto navigation = navigationController())
        navigation->pushViewController(std::make_shared<SettlementVC>(), true);
}

int PointVC::numberOfRowsInSection(UITableView&, int) { return static_cast<int>(pointData.size()); }

std::shared_ptr<UITableViewCell> PointVC::cellForRowAtIndexPath(UITableView& table, NSIndexPath indexPath) {
    auto cell = std::dynamic_pointer_cast<PointCell>(table.dequeueReusableCellWithIdentifier(kCell, indexPath));
    // Covers a dequeued cell that is missing or of another class.
    if (!cell) cell = PointCell::make(kCell);
    const auto row = static_cast<std::size_t>(indexPath.row);
    // After a pull-down pointData is empty while the table may still count the old rows, so it can
    // ask for a row past the end; the check keeps that from reading outside the list.
    if (row < pointData.size()) cell->configureCell(pointData[row]);
    cell->setSelectionStyle(UITableViewCellSelectionStyle::None);
    return cell;
}

// Must match the frames in PointCell, whose labels and separator are laid out for 50 points.
std::optional<CGFloat> PointVC::heightForRowAtIndexPath(UITableView&, NSIndexPath) { return 50; }

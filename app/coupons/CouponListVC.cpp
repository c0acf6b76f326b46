/*
 * Shows a paged list of coupons and lets a new one be added from a pop-up. ListPaging decides when
 * a page is requested or the list is emptied, and its callbacks act on couponBL and dataCoupon.
 * Replies return through listCouponDetailFinished or requestFailed, while the pop-up reports
 * through couponDidSave. The table's data source methods read their rows from dataCoupon. The
 * table is built late, with the first coupon, so code that touches it either tests tableView or
 * calls showTable first.
 */
#include "app/coupons/CouponListVC.h"

#include "app/coupons/CouponCell.h"
#include "app/coupons/CouponDetailVC.h"
#include "app/ui/ColorConstants.h"
#include "app/ui/Constants.h"
#include "app/ui/FontConstants.h"
#include "app/ui/LoadingView.h"
#include "app/ui/controls/HMLabel.h"
#include "app/ui/util/TextConstants.h"
#include "platform/foundation/Log.h"
#include "platform/ui/UIImageView.h"

using namespace platform;

namespace coupons {

namespace {

std::shared_ptr<HMLabel> greyLine(const std::string& text) {
    auto label = std::make_shared<HMLabel>(uifont::font4(), ColorConstants::color4());
    label->setText(text);
    label->setTextAlignment(NSTextAlignment::Center);
    return label;
}

}  // namespace

void CouponListVC::viewDidLoad() {
    BaseViewController::viewDidLoad();
    setNavTitle(TextConstants::coupon());
    initViewCouponEmpty();
    initButtonDiscovery();
    // couponBL has to be in place before loadFirstPage, because the page callback dereferences it.
    // Likewise the discovery button is built above, before a reply can lead to initTableView,
    // which brings it to the front.
    couponBL = CouponBL::make();
    couponBL->setDelegate(selfAs<CouponListVC>());
    std::weak_ptr<CouponListVC> weakSelf = selfAs<CouponListVC>();
    // The controller owns paging and paging keeps these callbacks, so a strong capture would form
    // a cycle and neither would be freed.
    paging = ListPaging::make(
        [weakSelf](std::int64_t page, std::int64_t size) {
            if (auto self = weakSelf.lock()) self->couponBL->listCouponDetail(page, size);
        },
        [weakSelf] {
            if (auto self = weakSelf.lock()) self->dataCoupon.clear();
        });
    paging->loadFirstPage();
    LoadingView::shareInstance()->showInViewWithDefaultDelayMinute(view());
}

void CouponListVC::viewWillAppear(bool animated) {
    BaseViewController::viewWillAppear(animated);
    // The table may not exist yet when the screen appears, since it is created with the first
    // coupon. Its frame here is 44 taller than the one set in initTableView.
    if (tableView) tableView->setFrame(CGRectMake(0, 0, Constants::SCREEN_WIDTH(), Constants::CONTENT_HEIGHT() + 44));
}

void CouponListVC::initViewCouponEmpty() {
    auto root = view();
    viewCouponEmpty = std::make_shared<UIView>();
    root->addSubview(viewCouponEmpty);
    viewCouponEmpty->constraints().top(root->topAnchor()).centerX(root->centerXAnchor()).width(238).height(166);
    auto card = std::make_shared<UIImageView>(UIImage::imageNamed("CouponCard"));
    viewCouponEmpty->addSubview(card);
    // The card's bottom edge sits 166 below the container's top, which is the container's own
    // height. The two text lines are hung below that, the first starting at 181, so the container
    // must not clip its subviews.
    card->constraints().centerX(viewCouponEmpty->centerXAnchor()).bottom(viewCouponEmpty->topAnchor(), 166);
    auto first = greyLine(TextConstants::emptyPocket());
    viewCouponEmpty->addSubview(first);
    first->constraints().top(card->bottomAnchor(), 15).centerX(viewCouponEmpty->centerXAnchor());
    auto second = greyLine(TextConstants::willThinkOfYouFirst());
    viewCouponEmpty->addSubview(second);
    second->constraints().top(first->bottomAnchor(), 5).centerX(viewCouponEmpty->centerXAnchor());
}

void CouponListVC::initButtonDiscovery() {
    auto root = view();
    buttonDiscovery =
        HMButton::initWithNormalColor(ColorConstants::colorBlueDefault(), ColorConstants::colorBluePress());
    // Half of the 45 by 45 size set below, which makes the button a circle; change them together.
    buttonDiscovery->layer().cornerRadius = 22.5;
    buttonDiscovery->setClipsToBounds(true);
    std::weak_ptr<CouponListVC> weakSelf = selfAs<CouponListVC>();
    buttonDiscovery->addTarget(UIControlEvents::TouchUpInside, [weakSelf] {
        if (auto self = weakSelf.lock()) self->buttonDiscoveryClickAction();
    });
    root->addSubview(buttonDiscovery);
    buttonDiscovery->constraints()
        .centerX(root->centerXAnchor())
        .bottom(root->bottomAnchor(), -15)
        .width(45)
        .height(45);
    auto icon = std::make_shared<UIImageView>(UIImage::imageNamed("IcCouponDiscovery"));
    buttonDiscovery->addSubview(icon);
    icon->constraints().top(buttonDiscovery->topAnchor(), 3.5).centerX(buttonDiscovery->centerXAnchor());
    auto label = std::make_shared<HMLabel>(uifont::font4(), ColorConstants::color2());
    label->setText(TextConstants::discover());
    label->setTextAlignment(NSTextAlignment::Center);
    buttonDiscovery->addSubview(label);
    label->constraints().top(buttonDiscovery->topAnchor(), 25).centerX(buttonDiscovery->centerXAnchor());
}

void CouponListVC::initTableView() {
    tableView = std::make_shared<UITableView>(CGRectMake(0, 0, Constants::SCREEN_WIDTH(), Constants::CONTENT_HEIGHT()));
    tableView->setDataSource(selfAs<CouponListVC>());
    tableView->setTableDelegate(selfAs<CouponListVC>());
    tableView->setSeparatorStyle(UITableViewCellSeparatorStyle::None);
    tableView->setBackgroundColor(ColorConstants::colorBg());
    tableView->registerClass(CouponCell::kIdentifier,
                             [](const std::string& identifier) { return CouponCell::make(identifier); });
    view()->addSubview(tableView);
    // The table was added last and would otherwise cover the button.
    view()->bringSubviewToFront(buttonDiscovery);
    paging->attach(tableView);
}

// Safe to call again: once a table exists it does nothing. Nothing here puts the empty view back,
// so a list emptied later leaves a table without rows.
void CouponListVC::showTable() {
    if (tableView) return;
    viewCouponEmpty->removeFromSuperview();
    initTableView();
}

void CouponListVC::listCouponDetailFinished(const ModelList<CouponDetailModel>& list, const Page& page) {
    dataCoupon.insert(dataCoupon.end(), list.begin(), list.end());
    // The test is on the gathered list, not on this reply, so an empty later page still reaches
    // showPage. showTable goes first because it attaches the table to paging.
    if (!dataCoupon.empty()) {
        showTable();
        paging->showPage(page);
    }
    LoadingView::shareInstance()->hideView();
}

// dataCoupon is left alone, so rows already listed stay.
void CouponListVC::requestFailed(const ReplyFailure&) { paging->pageFailed(); }

void CouponListVC::buttonDiscoveryClickAction() {
    Log::info("buttonDiscoveryClickAction");
    couponView = CouponView::make();
    // make() has already asked for the first offer. isAlert has to be set before that reply is
    // handled, as it decides whether an empty answer shows an alert.
    couponView->delegate = selfAs<CouponListVC>();
    couponView->isAlert = true;
    view()->addSubview(couponView);
}

void CouponListVC::couponDidSave(const std::shared_ptr<CouponDetailModel>& coupon) {
    dataCoupon.insert(dataCoupon.begin(), coupon);
    // This may be the first coupon of all, in which case the table has to be created before it can
    // be reloaded.
    showTable();
    tableView->reloadData();
    openDetail(coupon);
}

int CouponListVC::numberOfRowsInSection(UITableView&, int) { return static_cast<int>(dataCoupon.size()); }

std::shared_ptr<UITableViewCell> CouponListVC::cellForRowAtIndexPath(UITableView& table, NSIndexPath indexPath) {
    auto cell = std::dynamic_pointer_cast<CouponCell>(
        table.dequeueReusableCellWithIdentifier(CouponCell::kIdentifier, indexPath));
    if (!cell) cell = CouponCell::make(CouponCell::kIdentifier);
    const auto row = static_cast<std::size_t>(indexPath.row);
    // The paging callback can empty dataCoupon while the table still asks for a row it counted
    // earlier. The cell is then returned without being configured.
    if (row < dataCoupon.size()) cell->configureCell(dataCoupon[row]);
    return cell;
}

std::optional<CGFloat> CouponListVC::heightForRowAtIndexPath(UITableView&, NSIndexPath) {
    return CouponCell::kRowHeight;
}

void CouponListVC::didSelectRowAtIndexPath(UITableView& table, NSIndexPath indexPath) {
    // Deselected before the test, so that a row whose coupon cannot be used does not stay
    // highlighted either.
    table.deselectRowAtIndexPath(indexPath, false);
    const auto row = static_cast<std::size_t>(indexPath.row);
    if (row < dataCoupon.size() && dataCoupon[row]->usable()) openDetail(dataCoupon[row]);
}

void CouponListVC::openDetail(const std::shared_ptr<CouponDetailModel>& coupon) {
    auto detail = std::make_shared<CouponDetailVC>();
    // Set before the push, so the detail screen has its coupon by the time its view loads.
    detail->couponDetail = coupon;
    pushTo(detail);
}

}  // namespace coupons

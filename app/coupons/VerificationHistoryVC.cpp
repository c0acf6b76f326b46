/*
 * Drives a paged table: paging decides which page to ask for, verificationBL sends the request,
 * and the reply comes back to this screen as the delegate. Rows gather in dataVerification, which
 * grows with each reply and is emptied only through the closure given to paging. The row count,
 * the cells and the taps read that list. The views and the business logic have to exist before
 * paging loads the first page, since the request and its reply use them.
 */
#include "app/coupons/VerificationHistoryVC.h"

#include "app/coupons/VerificationCell.h"
#include "app/coupons/VerificationDetailVC.h"
#include "app/ui/ColorConstants.h"
#include "app/ui/Constants.h"
#include "app/ui/FontConstants.h"
#include "app/ui/LoadingView.h"
#include "app/ui/util/TextConstants.h"

using namespace platform;

namespace coupons {

void VerificationHistoryVC::viewDidLoad() {
    BaseViewController::viewDidLoad();
    initView();
    // The overlay goes up before the first request, so that the reply finds it there to hide.
    LoadingView::shareInstance()->showInViewWithDefaultDelayMinute(view());
    verificationBL = VerificationBL::make();
    verificationBL->setDelegate(selfAs<VerificationHistoryVC>());
    // The screen owns paging, so the closures hold the screen weakly; a strong hold would let the
    // two keep each other alive.
    std::weak_ptr<VerificationHistoryVC> weakSelf = selfAs<VerificationHistoryVC>();
    paging = ListPaging::make(
        [weakSelf](std::int64_t page, std::int64_t size) {
            if (auto self = weakSelf.lock()) self->verificationBL->listVerification(page, size);
        },
        [weakSelf] {
            if (auto self = weakSelf.lock()) self->dataVerification.clear();
        });
    paging->loadFirstPage();
    setupRefresh();
}

void VerificationHistoryVC::setupRefresh() { paging->attach(tableView); }

void VerificationHistoryVC::viewWillAppear(bool animated) {
    BaseViewController::viewWillAppear(animated);
    // Once the screen is on the tab's navigation stack; the "me" tab shows the bar again.
    hideTabBar();
}

void VerificationHistoryVC::initView() {
    setNavTitle(TextConstants::verificationHistory());
    initTopBox();
    initTableView();
}

void VerificationHistoryVC::initTopBox() {
    auto root = view();
    topBox = std::make_shared<UIView>();
    topBox->setBackgroundColor(ColorConstants::color2());
    root->addSubview(topBox);
    topBox->constraints().top(root->topAnchor()).left(root->leftAnchor()).width(Constants::SCREEN_WIDTH()).height(90);

    auto caption = std::make_shared<HMLabel>(FontConstants::font13(), ColorConstants::color4());
    caption->setText(TextConstants::verificationCount());
    topBox->addSubview(caption);
    caption->constraints().top(topBox->topAnchor(), 15).left(topBox->leftAnchor(), 15);

    buttonQuestion = std::make_shared<HMButton>();
    auto question = UIImage::imageNamed("IcQuestion");
    buttonQuestion->setBackgroundImage(question);
    topBox->addSubview(buttonQuestion);
    // Without the picture the button gets zero size.
    buttonQuestion->constraints()
        .top(topBox->topAnchor(), 15)
        .right(topBox->rightAnchor(), -15)
        .width(question ? question->size().width : 0)
        .height(question ? question->size().height : 0);

    labelTotalCount = std::make_shared<HMLabel>(UIFont::boldSystemFontOfSize(35), ColorConstants::colorDark());
    labelTotalCount->setTextAlignment(NSTextAlignment::Center);
    topBox->addSubview(labelTotalCount);
    labelTotalCount->constraints()
        .top(topBox->topAnchor(), 45)
        .left(topBox->leftAnchor())
        .width(Constants::SCREEN_WIDTH());
}

void VerificationHistoryVC::initTableView() {
    // The table starts at 105: 90 points of header and a gap of 15.
    tableView =
        std::make_shared<UITableView>(CGRectMake(0, 105, Constants::SCREEN_WIDTH(), Constants::CONTENT_HEIGHT() - 90));
    tableView->setDataSource(selfAs<VerificationHistoryVC>());
    tableView->setTableDelegate(selfAs<VerificationHistoryVC>());
    tableView->setSeparatorStyle(UITableViewCellSeparatorStyle::None);
    tableView->setBackgroundColor(ColorConstants::colorBg());
    tableView->registerClass(VerificationCell::kIdentifier,
                             [](const std::string& identifier) { return VerificationCell::make(identifier); });
    view()->addSubview(tableView);
}

void VerificationHistoryVC::listVerificationFinished(const ModelList<VerificationModel>& list, const Page& page) {
    // Appends and does not replace: ten rows and a reply of three make thirteen. A reload from the
    // first page relies on the clearing closure having run.
    dataVerification.insert(dataVerification.end(), list.begin(), list.end());
    LoadingView::shareInstance()->hideView();
    labelTotalCount->setText(std::to_string(page.totalCount));
    // Comes after the new rows are in place, because nothing here reloads the table itself.
    paging->showPage(page);
}

// Rows and count are not touched here; paging alone learns of the failure.
void VerificationHistoryVC::requestFailed(const ReplyFailure&) { paging->pageFailed(); }

int VerificationHistoryVC::numberOfRowsInSection(UITableView&, int) {
    return static_cast<int>(dataVerification.size());
}

std::shared_ptr<UITableViewCell> VerificationHistoryVC::cellForRowAtIndexPath(UITableView& table,
                                                                              NSIndexPath indexPath) {
    // The cast gives null when the table returns nothing or a cell of another type; a new cell is
    // then made.
    auto cell = std::dynamic_pointer_cast<VerificationCell>(
        table.dequeueReusableCellWithIdentifier(VerificationCell::kIdentifier, indexPath));
    if (!cell) cell = VerificationCell::make(VerificationCell::kIdentifier);
    const auto row = static_cast<std::size_t>(indexPath.row);
    // A row past the end, such as one asked for after the list was emptied but before the table
    // reloaded, gets its cell unfilled instead of a read out of bounds.
    if (row < dataVerification.size()) cell->configureCell(dataVerification[row]);
    return cell;
}

std::optional<CGFloat> VerificationHistoryVC::heightForRowAtIndexPath(UITableView&, NSIndexPath) {
    return VerificationCell::kRowHeight;
}

void VerificationHistoryVC::didSelectRowAtIndexPath(UITableView& table, NSIndexPath indexPath) {
    // Deselecting comes before the range check, so a tap on a row that is already gone leaves no
    // highlight.
    table.deselectRowAtIndexPath(indexPath, false);
    const auto row = static_cast<std::size_t>(indexPath.row);
    if (row >= dataVerification.size()) return;
    auto detail = std::make_shared<VerificationDetailVC>();
    // Set before the push, because the detail screen reads the record when its view loads. Both
    // screens share the one record.
    detail->verificationModel = dataVerification[row];
    pushTo(detail);
}

}  // namespace coupons

/*
 * Shows exam records in a table that grows page by page. paging_ decides when to ask for a page or
 * clear the list, examResultBL_ carries the request, and listExamResultFinished appends the reply
 * to dataExamResult_, which the data source methods read. The table is created only when that list
 * first becomes non-empty; until then a label can stand in its place. Selecting a row opens the
 * record's url in a WebVC.
 */
#include "app/learning/ExamHistoryVC.h"

#include "app/learning/ExamResultCell.h"
#include "app/screens/WebVC.h"
#include "app/ui/ColorConstants.h"
#include "app/ui/Constants.h"
#include "app/ui/FontConstants.h"
#include "app/ui/LoadingView.h"
#include "app/ui/util/TextConstants.h"

using namespace platform;

ExamHistoryVC::ExamHistoryVC() = default;

void ExamHistoryVC::viewDidLoad() {
    BaseViewController::viewDidLoad();
    setNavTitle(TextConstants::examHistory());
    hideTabBar();
    initViewCouponEmpty();
    examResultBL_ = ExamResultBL::make();
    examResultBL_->setDelegate(selfAs<ExamHistoryVC>());
    // paging_ belongs to this controller and keeps both callbacks, so they hold it weakly to avoid
    // a cycle.
    std::weak_ptr<ExamHistoryVC> weakSelf = selfAs<ExamHistoryVC>();
    paging_ = ListPaging::make(
        [weakSelf](std::int64_t page, std::int64_t size) {
            if (auto self = weakSelf.lock()) self->examResultBL_->listExamResult(page, size);
        },
        [weakSelf] {
            if (auto self = weakSelf.lock()) self->dataExamResult_.clear();
        });
    // This comes after the delegate and paging_ are set, as the page callback uses examResultBL_
    // and the reply comes back through this controller.
    paging_->loadFirstPage();
    LoadingView::shareInstance()->showInViewWithDefaultDelayMinute(view());
}

void ExamHistoryVC::viewWillAppear(bool animated) {
    BaseViewController::viewWillAppear(animated);
    // The table may not exist yet at the first appearance. One built later starts with the height
    // given in initTableView and gets the extra 44 at the next appearance.
    if (tableView_) tableView_->setFrame(CGRectMake(0, 0, Constants::SCREEN_WIDTH(), Constants::CONTENT_HEIGHT() + 44));
}

// It needs paging_ to exist, and runs once, guarded by the tableView_ check in
// listExamResultFinished.
void ExamHistoryVC::initTableView() {
    tableView_ = std::make_shared<UITableView>(CGRectMake(0, 0, Constants::SCREEN_WIDTH(), Constants::CONTENT_HEIGHT()),
                                               UITableViewStyle::Plain);
    paging_->attach(tableView_);
    tableView_->setDataSource(selfAs<ExamHistoryVC>());
    tableView_->setTableDelegate(selfAs<ExamHistoryVC>());
    tableView_->setSeparatorStyle(UITableViewCellSeparatorStyle::None);
    tableView_->registerClass(ExamResultCell::kReuseIdentifier,
                              [](const std::string& identifier) { return ExamResultCell::make(identifier); });
    tableView_->setBackgroundColor(ColorConstants::colorBg());
    view()->addSubview(tableView_);
}

void ExamHistoryVC::initViewCouponEmpty() {
    viewCouponEmpty_ = std::make_shared<UILabel>(CGRectMake(0, 100, Constants::SCREEN_WIDTH(), 20));
    viewCouponEmpty_->setFont(FontConstants::font14());
    viewCouponEmpty_->setTextColor(ColorConstants::color4());
    viewCouponEmpty_->setTextAlignment(NSTextAlignment::Center);
    viewCouponEmpty_->setText("暂无考试记录");
    viewCouponEmpty_->setHidden(true);
    view()->addSubview(viewCouponEmpty_);
}

// Records are appended, never replaced: after a page of 10 and a page of 3 the list holds 13.
// Starting over therefore relies on the clear callback given to paging_ in viewDidLoad. The test
// is on the whole list, so an empty later page still reaches showPage as long as earlier records
// are there.
void ExamHistoryVC::listExamResultFinished(const ModelList<ExamResultModel>& exams, const Page& page) {
    dataExamResult_.insert(dataExamResult_.end(), exams.begin(), exams.end());
    if (!dataExamResult_.empty()) {
        if (!tableView_) {
            // The label is taken out for good, because once the table exists no branch shows it
            // again.
            viewCouponEmpty_->removeFromSuperview();
            initTableView();
        }
        paging_->showPage(page);
    } else if (!tableView_) {
        viewCouponEmpty_->setHidden(false);
    }
    LoadingView::shareInstance()->hideView();
}

// The records already loaded are left alone; only the paging learns of the failure.
void ExamHistoryVC::requestFailed(const ReplyFailure&) { paging_->pageFailed(); }

int ExamHistoryVC::numberOfRowsInSection(UITableView&, int) { return static_cast<int>(dataExamResult_.size()); }

std::shared_ptr<UITableViewCell> ExamHistoryVC::cellForRowAtIndexPath(UITableView& tableView, NSIndexPath indexPath) {
    auto cell = std::dynamic_pointer_cast<ExamResultCell>(
        tableView.dequeueReusableCellWithIdentifier(ExamResultCell::kReuseIdentifier, indexPath));
    if (!cell) cell = ExamResultCell::make();
    const auto row = static_cast<std::size_t>(indexPath.row);
    // Paging can clear the list while the table still has its old rows, so a row may lie past the
    // end; its cell is then returned without being filled.
    if (row < dataExamResult_.size()) cell->setExamResult(dataExamResult_[row]);
    return cell;
}

std::optional<CGFloat> ExamHistoryVC::heightForRowAtIndexPath(UITableView&, NSIndexPath) {
    return ExamResultCell::kHeight;
}

void ExamHistoryVC::didSelectRowAtIndexPath(UITableView& tableView, NSIndexPath indexPath) {
    tableView.deselectRowAtIndexPath(indexPath, false);
    const auto row = static_cast<std::size_t>(indexPath.row);
    // The same gap between table and list applies to taps, so the index is checked before the
    // record is read.
    if (row >= dataExamResult_.size()) return;
    const std::string url = dataExamResult_[row]->url.value_or("");
    if (url.empty()) return;
    auto web = std::make_shared<WebVC>();
    web->url = url;
    pushTo(web);
}

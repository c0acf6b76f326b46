#pragma once
// The signed-in staff member's exam records, ten to a page. The table, with
// its pull-to-refresh, is built by the first page that brings a record;
// paging as ListPaging does it (a pull-down empties the list at once, a
// failed pull-up asks for the same page again). A reply that leaves the list
// empty changes nothing on screen; before the table exists the line
// "暂无考试记录" shows for such a reply. The loading overlay of the first
// load goes with the first reply, with a refused reply (its toast), or after
// a failed connection with its own time-out ("请求超时"). A row opens the
// exam's result page; a row without a page opens nothing.

#include "app/core/models/LearningModels.h"
#include "app/learning/ExamResultBL.h"
#include "app/screens/BaseViewController.h"
#include "app/ui/refresh/ListPaging.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UITableView.h"

#include <cstdint>
#include <memory>

class ExamHistoryVC : public BaseViewController,
                      public ExamResultBLDelegate,
                      public platform::UITableViewDataSource,
                      public platform::UITableViewDelegate {
public:
    ExamHistoryVC();

    const std::shared_ptr<platform::UITableView>& tableView() const { return tableView_; }
    // The line "暂无考试记录" before the table exists.
    const std::shared_ptr<platform::UILabel>& viewCouponEmpty() const { return viewCouponEmpty_; }
    const ModelList<ExamResultModel>& dataExamResult() const { return dataExamResult_; }
    int64_t currentPage() const { return paging_->currentPage(); }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    void listExamResultFinished(const ModelList<ExamResultModel>& exams, const Page& page) override;
    void requestFailed(const ReplyFailure& failure) override;

    int numberOfRowsInSection(platform::UITableView& tableView, int section) override;
    std::shared_ptr<platform::UITableViewCell> cellForRowAtIndexPath(platform::UITableView& tableView,
                                                                     platform::NSIndexPath indexPath) override;
    std::optional<platform::CGFloat> heightForRowAtIndexPath(platform::UITableView& tableView,
                                                             platform::NSIndexPath indexPath) override;
    void didSelectRowAtIndexPath(platform::UITableView& tableView, platform::NSIndexPath indexPath) override;

private:
    void initTableView();
    void initViewCouponEmpty();

    std::shared_ptr<platform::UILabel> viewCouponEmpty_;
    std::shared_ptr<platform::UITableView> tableView_;
    ModelList<ExamResultModel> dataExamResult_;
    std::shared_ptr<ExamResultBL> examResultBL_;
    std::shared_ptr<ListPaging> paging_;
};

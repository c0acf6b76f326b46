#pragma once
// The signed-in staff member's exam records, ten to a page: pull down to
// reload from page 1 (the rows stay until it arrives and are then replaced),
// pull up for the next page (the counter moves only when a page arrives). The
// table and its pull-to-refresh are there from the start; while there are no
// records the line "暂无考试记录" shows over it. A row opens the exam's result
// page; a row without a page opens nothing.

#include "app/core/models/LearningModels.h"
#include "app/learning/ExamResultBL.h"
#include "app/screens/BaseViewController.h"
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
    const std::shared_ptr<platform::UILabel>& viewEmpty() const { return viewEmpty_; }
    const ModelList<ExamResultModel>& dataExamResult() const { return dataExamResult_; }
    int64_t currentPage() const { return currentPage_; }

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
    void initViewEmpty();
    void refresh();
    void loadMore();
    void showRecords();

    std::shared_ptr<platform::UILabel> viewEmpty_;
    std::shared_ptr<platform::UITableView> tableView_;
    ModelList<ExamResultModel> dataExamResult_;
    std::shared_ptr<ExamResultBL> examResultBL_;
    int64_t currentPage_ = 1;
    int64_t size_ = 10;
};

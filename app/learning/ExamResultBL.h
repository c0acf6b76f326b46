#pragma once
// The business logic of the exam records: asks the shared engine for a page
// and hands the records and the page, or the failure (so that the paging
// asks for the same page again), to its delegate (held weakly).

#include "app/core/BaseBL.h"
#include "app/learning/ExamResultEngine.h"

#include <memory>

class ExamResultBLDelegate : public RequestFailureDelegate {
public:
    virtual void listExamResultFinished(const ModelList<ExamResultModel>& exams, const Page& page) = 0;
};

class ExamResultBL : public BaseBL, public ExamResultEngineDelegate, public std::enable_shared_from_this<ExamResultBL> {
public:
    static std::shared_ptr<ExamResultBL> make() { return std::shared_ptr<ExamResultBL>(new ExamResultBL()); }

    std::shared_ptr<ExamResultBLDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<ExamResultBLDelegate> delegate) { delegate_ = std::move(delegate); }

    void listExamResult(int64_t currentPage, int64_t size);
    void listExamResultFinished(const ModelList<ExamResultModel>& exams, const Page& page) override;
    void requestFailed(const ReplyFailure& failure) override;

private:
    ExamResultBL() = default;
    std::weak_ptr<ExamResultBLDelegate> delegate_;
};

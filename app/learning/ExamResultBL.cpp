/*
 * Passes exam page requests to the shared engine and its replies back to the delegate.
 */
#include "app/learning/ExamResultBL.h"

void ExamResultBL::listExamResult(int64_t currentPage, int64_t size) {
    const auto& engine = ExamResultEngine::sharedInstance();
    // The engine is shared, so each request must name this object as the receiver again.
    engine->setDelegate(weak_from_this());
    engine->listExamResult(currentPage, size);
}

void ExamResultBL::listExamResultFinished(const ModelList<ExamResultModel>& exams, const Page& page) {
    if (auto delegate = this->delegate()) delegate->listExamResultFinished(exams, page);
}

void ExamResultBL::requestFailed(const ReplyFailure& failure) {
    if (auto delegate = this->delegate()) delegate->requestFailed(failure);
}

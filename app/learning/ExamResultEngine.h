#pragma once
// The REST engine of the signed-in staff member's exam records:
// GET /exam/user/operateData with the user id, page number and page size.

#include "app/core/DelegatingEngine.h"
#include "app/core/models/LearningModels.h"

#include <cstdint>
#include <memory>

class ExamResultEngineDelegate : public RequestFailureDelegate {
public:
    virtual void listExamResultFinished(const ModelList<ExamResultModel>& exams, const Page& page) = 0;
};

class ExamResultEngine : public DelegatingEngine<ExamResultEngineDelegate> {
public:
    using DelegatingEngine::DelegatingEngine;

    static const std::shared_ptr<ExamResultEngine>& sharedInstance();

    void listExamResult(int64_t currentPage, int64_t size);
};

#pragma once
// The REST engine of a class's lessons: GET /articles/knowledge/lessons with
// the class, the page number and the page size. There is no shared engine:
// every request has an engine of its own (getInstance), so that a refresh and
// a next page asked together each reach the business logic.

#include "app/core/DelegatingEngine.h"

#include <cstdint>
#include <memory>
#include <string>

class LessonEngineDelegate {
public:
    virtual ~LessonEngineDelegate() = default;
    // The whole accepted reply.
    virtual void listLessonFinished(const JsonValue& reply) = 0;
};

class LessonEngine : public DelegatingEngine<LessonEngineDelegate> {
public:
    using DelegatingEngine::DelegatingEngine;

    // A new engine on every call.
    static std::shared_ptr<LessonEngine> getInstance();

    void listLesson(const std::string& firstClass, int64_t currentPage, int64_t size);
    // Whether the request was sent and has not ended yet (reply or failure).
    bool isPending() const { return pending_; }

private:
    bool pending_ = false;
};

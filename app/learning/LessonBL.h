#pragma once
// The business logic of a class's lessons: each page is asked of a new
// engine, which the business logic keeps until its request has ended; every
// accepted reply reaches the delegate (held weakly) as the page's lessons,
// the class's recommended lessons and the page, in the order replies arrive.

#include "app/core/BaseBL.h"
#include "app/core/models/LearningModels.h"
#include "app/learning/LessonEngine.h"

#include <memory>
#include <string>
#include <vector>

class LessonBLDelegate {
public:
    virtual ~LessonBLDelegate() = default;
    virtual void listLessonFinished(const ModelList<LessonModel>& lessons, const ModelList<LessonModel>& recommended,
                                    const Page& page) = 0;
};

class LessonBL : public BaseBL, public LessonEngineDelegate, public std::enable_shared_from_this<LessonBL> {
public:
    static std::shared_ptr<LessonBL> make() { return std::shared_ptr<LessonBL>(new LessonBL()); }

    std::shared_ptr<LessonBLDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<LessonBLDelegate> delegate) { delegate_ = std::move(delegate); }

    void listLesson(const std::string& firstClass, int64_t currentPage, int64_t size);
    void listLessonFinished(const JsonValue& reply) override;

private:
    LessonBL() = default;
    std::weak_ptr<LessonBLDelegate> delegate_;
    std::vector<std::shared_ptr<LessonEngine>> engines_;  // those whose request may still be running
};

/*
 * Runs each lesson page request on its own engine, so several can be pending together, and parses
 * the raw replies here.
 */
#include "app/learning/LessonBL.h"

#include "app/core/parsers/ResponseParser.h"

#include <algorithm>

void LessonBL::listLesson(const std::string& firstClass, int64_t currentPage, int64_t size) {
    // Ended engines are cleared out at the next request; pending ones must stay in engines_, which
    // keeps them alive.
    std::erase_if(engines_, [](const auto& engine) { return !engine->isPending(); });
    auto engine = LessonEngine::getInstance();
    engine->setDelegate(weak_from_this());
    engine->listLesson(firstClass, currentPage, size);
    engines_.push_back(std::move(engine));
}

void LessonBL::listLessonFinished(const JsonValue& reply) {
    LessonListReply lessons = ResponseParser::parseLessonList(reply);
    if (auto delegate = this->delegate())
        delegate->listLessonFinished(lessons.lessons, lessons.recommended, lessons.page);
}

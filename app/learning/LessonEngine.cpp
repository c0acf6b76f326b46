/*
 * Sends the request for one page of a class's lessons and hands the whole reply to the delegate if
 * it still exists.
 */
#include "app/learning/LessonEngine.h"

std::shared_ptr<LessonEngine> LessonEngine::getInstance() { return std::make_shared<LessonEngine>(); }

void LessonEngine::listLesson(const std::string& firstClass, int64_t currentPage, int64_t size) {
    pending_ = true;
    sendRequest(
        {.path = "/articles/knowledge/lessons",
         .parameters = {{"firstClass", firstClass},
                        {"currentPage", std::to_string(currentPage)},
                        {"size", std::to_string(size)}}},
        [this](const JsonValue& reply) {
            // Lowered before the delegate runs, so that a request started from inside the callback
            // keeps its own raised flag.
            pending_ = false;
            if (auto target = delegate()) target->listLessonFinished(reply);
        },
        [this](const ReplyFailure&) { pending_ = false; });
}

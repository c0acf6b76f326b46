/*
 * Requests one page of exam records for the current user through a single shared engine, and
 * splits the parsed reply into records and page for the delegate.
 */
#include "app/learning/ExamResultEngine.h"

#include "app/core/UserInfo.h"
#include "app/core/parsers/ResponseParser.h"

const std::shared_ptr<ExamResultEngine>& ExamResultEngine::sharedInstance() {
    static const std::shared_ptr<ExamResultEngine> instance = std::make_shared<ExamResultEngine>();
    return instance;
}

void ExamResultEngine::listExamResult(int64_t currentPage, int64_t size) {
    // The user id is read at each call, so a change of user takes effect with the next page.
    send({.path = "/exam/user/operateData",
          .parameters = {{"userId", UserInfo::sharedInstance().userId().value_or("")},
                         {"currentPage", std::to_string(currentPage)},
                         {"size", std::to_string(size)}}},
         ResponseParser::parseExamResultList,
         [](ExamResultEngineDelegate& delegate, const PagedList<ExamResultModel>& exams) {
             delegate.listExamResultFinished(exams.list, exams.page);
         });
}

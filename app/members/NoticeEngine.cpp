/*
 * Builds the notice request and splits the parsed reply into the two arguments its delegate takes.
 */
#include "app/members/NoticeEngine.h"

#include "app/core/parsers/ResponseParser.h"

#include <string>

const std::shared_ptr<NoticeEngine>& NoticeEngine::sharedInstance() {
    // Built on first use, so HOST_NAME() is read once and later calls share this engine and its
    // delegate.
    static const std::shared_ptr<NoticeEngine> instance = std::make_shared<NoticeEngine>(HOST_NAME());
    return instance;
}

void NoticeEngine::listNotice(std::int64_t currentPage, std::int64_t size) {
    send({.path = "/articles/system",
          .parameters = {{"currentPage", std::to_string(currentPage)}, {"size", std::to_string(size)}}},
         ResponseParser::parseNoticeList, [](NoticeEngineDelegate& delegate, const PagedList<NoticeModel>& notices) {
             delegate.listNoticeFinished(notices.list, notices.page);
         });
}

/*
 * Relays between the shared notice engine and one delegate, which is held weakly and may be gone
 * when the reply arrives.
 */
#include "app/members/NoticeBL.h"

void NoticeBL::listNotice(std::int64_t currentPage, std::int64_t size) {
    const auto& engine = NoticeEngine::sharedInstance();
    // Set before each request, since the engine is shared.
    engine->setDelegate(weak_from_this());
    engine->listNotice(currentPage, size);
}

void NoticeBL::listNoticeFinished(const ModelList<NoticeModel>& list, const Page& page) {
    if (auto delegate = this->delegate()) delegate->listNoticeFinished(list, page);
}

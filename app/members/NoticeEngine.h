#pragma once
// The REST engine of the home tab's system notices: one page of
// GET /articles/system, parsed into the notices and their page.

#include "app/core/DelegatingEngine.h"
#include "app/core/models/MemberModels.h"

#include <cstdint>
#include <memory>

class NoticeEngineDelegate {
public:
    virtual ~NoticeEngineDelegate() = default;
    virtual void listNoticeFinished(const ModelList<NoticeModel>& list, const Page& page) = 0;
};

class NoticeEngine : public DelegatingEngine<NoticeEngineDelegate> {
public:
    using DelegatingEngine::DelegatingEngine;

    static const std::shared_ptr<NoticeEngine>& sharedInstance();

    void listNotice(std::int64_t currentPage, std::int64_t size);
};

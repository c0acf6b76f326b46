#pragma once
// The business logic of the home tab's notices: asks the engine for a page
// and hands the notices and their page on to its delegate unchanged.

#include "app/core/BaseBL.h"
#include "app/members/NoticeEngine.h"

#include <cstdint>
#include <memory>

class NoticeBLDelegate {
public:
    virtual ~NoticeBLDelegate() = default;
    virtual void listNoticeFinished(const ModelList<NoticeModel>& list, const Page& page) = 0;
};

class NoticeBL : public BaseBL, public NoticeEngineDelegate, public std::enable_shared_from_this<NoticeBL> {
public:
    static std::shared_ptr<NoticeBL> make() { return std::shared_ptr<NoticeBL>(new NoticeBL()); }

    std::shared_ptr<NoticeBLDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<NoticeBLDelegate> delegate) { delegate_ = std::move(delegate); }

    void listNotice(std::int64_t currentPage, std::int64_t size);
    void listNoticeFinished(const ModelList<NoticeModel>& list, const Page& page) override;

private:
    NoticeBL() = default;
    std::weak_ptr<NoticeBLDelegate> delegate_;
};

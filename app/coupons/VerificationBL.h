#pragma once
// The business logic of the verification history: one page at a time, the
// reply handed to the delegate (the history screen, held weakly).

#include "app/core/BaseBL.h"
#include "app/coupons/VerificationEngine.h"

#include <memory>

namespace coupons {

using VerificationBLDelegate = VerificationEngineDelegate;

class VerificationBL : public BaseBL,
                       public VerificationEngineDelegate,
                       public std::enable_shared_from_this<VerificationBL> {
public:
    static std::shared_ptr<VerificationBL> make() { return std::shared_ptr<VerificationBL>(new VerificationBL()); }

    std::shared_ptr<VerificationBLDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<VerificationBLDelegate> delegate) { delegate_ = std::move(delegate); }

    void listVerification(std::int64_t currentPage, std::int64_t size);

    void listVerificationFinished(const ModelList<VerificationModel>& list, const Page& page) override;
    void requestFailed(const ReplyFailure& failure) override;

private:
    VerificationBL() = default;
    std::weak_ptr<VerificationBLDelegate> delegate_;
};

}  // namespace coupons

/*
 * Passes page requests to the shared engine, naming itself as the weakly held requester, and
 * relays each reply or failure to its delegate; once the delegate is gone, replies are dropped
 * silently.
 */
#include "app/coupons/VerificationBL.h"

namespace coupons {

void VerificationBL::listVerification(std::int64_t currentPage, std::int64_t size) {
    VerificationEngine::sharedInstance()->listVerification(currentPage, size, weak_from_this());
}

void VerificationBL::listVerificationFinished(const ModelList<VerificationModel>& list, const Page& page) {
    if (auto delegate = this->delegate()) delegate->listVerificationFinished(list, page);
}

void VerificationBL::requestFailed(const ReplyFailure& failure) {
    if (auto delegate = this->delegate()) delegate->requestFailed(failure);
}

}  // namespace coupons

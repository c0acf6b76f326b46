#pragma once
// The signed-in staff member's verified coupons, page by page:
//   GET /coupons/couponsUsed?employeeUserId=&storeId=&currentPage=&size=
// The reply goes to the business logic that sent the request (held weakly).

#include "app/core/BaseEngine.h"
#include "app/core/RequestFailureDelegate.h"
#include "app/core/models/CouponModels.h"
#include "app/core/models/ModelList.h"

#include <cstdint>
#include <memory>

namespace coupons {

class VerificationEngineDelegate : public RequestFailureDelegate {
public:
    virtual void listVerificationFinished(const ModelList<VerificationModel>& list, const Page& page) = 0;
};

class VerificationEngine : public BaseEngine {
public:
    using BaseEngine::BaseEngine;

    static const std::shared_ptr<VerificationEngine>& sharedInstance();

    void listVerification(std::int64_t currentPage, std::int64_t size,
                          std::weak_ptr<VerificationEngineDelegate> requester);
};

}  // namespace coupons

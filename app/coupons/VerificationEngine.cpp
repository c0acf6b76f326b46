/*
 * Asks the server for one page of used coupons and hands the parsed list and page data to the
 * requester.
 */
#include "app/coupons/VerificationEngine.h"

#include "app/core/UserInfo.h"
#include "app/core/parsers/ResponseParser.h"

namespace coupons {

const std::shared_ptr<VerificationEngine>& VerificationEngine::sharedInstance() {
    // Created on the first call and shared by all later ones.
    static const std::shared_ptr<VerificationEngine> instance = std::make_shared<VerificationEngine>(HOST_NAME());
    return instance;
}

void VerificationEngine::listVerification(std::int64_t currentPage, std::int64_t size,
                                          std::weak_ptr<VerificationEngineDelegate> requester) {
    // Read afresh at each call, so a change of user or store applies from the next request; a
    // missing id is sent as an empty value.
    const UserInfo& user = UserInfo::sharedInstance();
    sendTo({.path = "/coupons/couponsUsed",
            .parameters = {{"employeeUserId", user.userId().value_or("")},
                           {"storeId", user.branchStoreId().value_or("")},
                           {"currentPage", std::to_string(currentPage)},
                           {"size", std::to_string(size)}}},
           std::move(requester), [](VerificationEngineDelegate& delegate, const JsonValue& reply) {
               auto paged = ResponseParser::parseVerificationList(reply);
               delegate.listVerificationFinished(paged.list, paged.page);
           });
}

}  // namespace coupons

/*
 * Turns each coupon operation into one HTTP request and its reply into a typed callback. A method
 * reads the current member and store when it is called, then hands sendTo() the request, the weak
 * requester and a function that parses the reply and calls the matching delegate method. Those
 * functions capture nothing, so they depend only on the reply and the delegate they are given, and
 * requests of several screens may overlap.
 */
#include "app/coupons/CouponEngine.h"

#include "app/core/MemberInfo.h"
#include "app/core/UserInfo.h"
#include "app/core/parsers/ResponseParser.h"

namespace coupons {

namespace {

// A missing id becomes an empty text, so the parameter stays in the request with an empty value.
std::string memberUserId() { return MemberInfo::sharedMemberInfo().memberInfoUserId().value_or(""); }
std::string branchStoreId() { return UserInfo::sharedInstance().branchStoreId().value_or(""); }

}  // namespace

// The engine is created on first use, which the language makes thread-safe for a local static, and
// is shared from then on.
const std::shared_ptr<CouponEngine>& CouponEngine::sharedInstance() {
    static const std::shared_ptr<CouponEngine> instance = std::make_shared<CouponEngine>(HOST_NAME());
    return instance;
}

void CouponEngine::getCoupon(std::int64_t rank, std::int64_t measureType, Requester requester) {
    sendTo({.path = "/coupons/user/coupon/rank",
            .parameters = {{"branchStoreId", branchStoreId()},
                           {"userId", memberUserId()},
                           {"rank", std::to_string(rank)},
                           {"measureType", std::to_string(measureType)}}},
           std::move(requester), [](CouponEngineDelegate& delegate, const JsonValue& reply) {
               // The count stands beside the coupon's data in the reply, so it is read separately
               // and passed as its own argument.
               delegate.getCouponFinished(ResponseParser::parseCoupon(reply), reply["couponCount"].integerValue());
           });
}

void CouponEngine::saveCoupon(const std::string& couponLibId, Requester requester) {
    sendTo({.method = platform::HTTPMethod::POST,
            .path = "/coupons/user/coupon",
            .parameters = {{"userId", memberUserId()}, {"couponLibId", couponLibId}}},
           std::move(requester), [](CouponEngineDelegate& delegate, const JsonValue& reply) {
               // The parser's result is dereferenced without a check, relying on its rule that
               // parsing never fails. The object may be freed after the callback, so a delegate
               // that needs it later must copy it.
               delegate.saveCouponFinished(*ResponseParser::parsePublicResponseParams(reply));
           });
}

void CouponEngine::getCouponDetail(const std::string& couponLibId, const std::string& couponId, Requester requester) {
    sendTo({.path = "/coupons/user/couponDetails/couponDetail",
            .parameters = {{"couponLibId", couponLibId}, {"userId", memberUserId()}, {"couponId", couponId}}},
           std::move(requester), [](CouponEngineDelegate& delegate, const JsonValue& reply) {
               delegate.getCouponDetailFinished(ResponseParser::parseCouponDetail(reply));
           });
}

void CouponEngine::useCoupon(const std::string& couponLibId, const std::string& couponId,
                             const std::string& transactionSn, const std::string& receiptImgUrl, Requester requester) {
    platform::QueryItems form{{"userId", memberUserId()},
                              {"employeeUserId", UserInfo::sharedInstance().userId().value_or("")},
                              {"couponLibId", couponLibId},
                              {"couponId", couponId}};
    // Here an unknown store is left out of the form, unlike in the rank and list requests, which
    // send it empty.
    if (auto store = UserInfo::sharedInstance().branchStoreId()) form.push_back({"branchStoreId", *store});
    form.push_back({"transactionSn", transactionSn});
    form.push_back({"receiptImgUrl", receiptImgUrl});
    sendTo({.method = platform::HTTPMethod::POST, .path = "/coupons/user/coupon/usage", .parameters = std::move(form)},
           std::move(requester), [](CouponEngineDelegate& delegate, const JsonValue& reply) {
               delegate.useCouponFinished(*ResponseParser::parsePublicResponseParams(reply));
           });
}

void CouponEngine::listCouponDetail(std::int64_t currentPage, std::int64_t size, Requester requester) {
    // This request names the store "storeId", while the rank and usage requests call the same
    // value "branchStoreId".
    sendTo({.path = "/coupons/user/couponDetails",
            .parameters = {{"storeId", branchStoreId()},
                           {"userId", memberUserId()},
                           {"currentPage", std::to_string(currentPage)},
                           {"size", std::to_string(size)}}},
           std::move(requester), [](CouponEngineDelegate& delegate, const JsonValue& reply) {
               auto paged = ResponseParser::parseCouponDetailList(reply);
               // The list and page belong to a local object, so the delegate's references to them
               // end with the call.
               delegate.listCouponDetailFinished(paged.list, paged.page);
           });
}

}  // namespace coupons

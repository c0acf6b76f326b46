// The coupon on offer, the coupons a member holds and the verification history.

#include "app/core/parsers/ListWalk.h"
#include "app/core/parsers/ResponseParser.h"

namespace {

// Takes whichever object holds the coupon's keys, a list element or the whole reply, so the single
// coupon and the list are read alike.
void fillCouponDetail(CouponDetailModel& coupon, const JsonValue& item) {
    coupon.couponName = item["couponName"].stringValue();
    coupon.couponImgUrl = item["couponImgUrl"].stringValue();
    coupon.couponLibId = item["couponLibId"].stringValue();
    coupon.couponId = item["couponId"].stringValue();
    coupon.couponDesc = item["couponDesc"].stringValue();
    coupon.storeId = item["storeId"].stringValue();
    coupon.userId = item["userId"].stringValue();
    coupon.state = item["state"].integerValue();
    coupon.validityFromDate = item["validityFromDate"].stringValue();
    coupon.validityToDate = item["validityToDate"].stringValue();
    coupon.detailUrl = item["detailUrl"].stringValue();
    coupon.productUrl = item["productUrl"].stringValue();
    coupon.storeName = item["storeName"].stringValue();
    // Both flags accept a boolean, a number or a text: true, 1 and "1" give true, a missing key
    // gives false.
    coupon.afterValidityFromDate = item["afterValidityFromDate"].boolValue();
    coupon.expired = item["expired"].boolValue();
}

}  // namespace

std::shared_ptr<CouponModel> ResponseParser::parseCoupon(const JsonValue& reply) {
    // The coupon sits in a nested record here. Without it, record is null and the lookups below
    // give empty texts and zeros; the caller still gets a coupon object, not a null pointer.
    JsonValue record = reply["couponCanBeChoosed"];
    auto coupon = std::make_shared<CouponModel>();
    coupon->couponName = record["couponName"].stringValue();
    coupon->couponImgUrl = record["couponImgUrl"].stringValue();
    coupon->couponLibId = record["couponLibId"].stringValue();
    coupon->couponDesc = record["couponDesc"].stringValue();
    coupon->storeId = record["storeId"].stringValue();
    coupon->rank = record["rank"].integerValue();
    // Read as a double so that 0.85, or the text "0.85", keeps its fraction.
    coupon->rate = record["rate"].doubleValue();
    return coupon;
}

std::shared_ptr<CouponDetailModel> ResponseParser::parseCouponDetail(const JsonValue& reply) {
    auto coupon = std::make_shared<CouponDetailModel>();
    // The keys lie at the top level of this reply, with no record around them as in parseCoupon.
    fillCouponDetail(*coupon, reply);
    return coupon;
}

PagedList<CouponDetailModel> ResponseParser::parseCouponDetailList(const JsonValue& reply) {
    // The page stands beside the list in the reply and is read on its own: a reply without one
    // gives zeros and false flags, whatever the list holds.
    Page page = parsePage(reply);
    return {walkList<CouponDetailModel>(reply["couponDetailList"], fillCouponDetail), page};
}

PagedList<VerificationModel> ResponseParser::parseVerificationList(const JsonValue& reply) {
    Page page = parsePage(reply);
    auto verifications =
        walkList<VerificationModel>(reply["couponUsedList"], [](VerificationModel& used, const JsonValue& item) {
            // The filler is written in line because no other parser here reads this record.
            // createDate stays the text that was sent; nothing is converted to a date.
            used.couponLibId = item["couponLibId"].stringValue();
            used.createDate = item["createDate"].stringValue();
            used.couponId = item["couponId"].stringValue();
            used.couponName = item["couponName"].stringValue();
            used.receiptImgUrl = item["receiptImgUrl"].stringValue();
            used.transactionSn = item["transactionSn"].stringValue();
            used.branchStoreName = item["branchStoreName"].stringValue();
            used.userName = item["userName"].stringValue();
            used.employeeRealName = item["employeeRealName"].stringValue();
        });
    return {std::move(verifications), page};
}

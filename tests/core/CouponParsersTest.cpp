/*
 * Feeds JSON replies to the coupon parsers and compares the models that come back with expected
 * ones, mostly as whole values. It covers a coupon that can be chosen, the details of a held
 * coupon, and pages of held and of used coupons, where the parser returns the list and its page
 * together. The detail and list tests share one held coupon, written once as a model and once as
 * JSON, so a change to either has to be made in both.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/core/parsers/ResponseParser.h"
#include "tests/core/ModelValues.h"

namespace {

// The coupon is read from the object under couponCanBeChoosed. The count beside it has no effect
// on the result: a count of 3 still gives one coupon.
TEST(ParseCoupon, ReadsTheCouponThatCanBeChosen) {
    struct Case {
        const char* what;
        const char* reply;
        CouponModel expected;
    };
    // Values are converted to the type of their field: the number 3001 becomes the text "3001" and
    // the text "2" becomes the rank 2. Without a coupon object the texts are empty and the numbers
    // 0. A list is not unwrapped, so the name "x" inside it is not picked up.
    const std::vector<Case> cases = {
        {"a coupon",
         R"({"success":true,"couponCount":3,"couponCanBeChoosed":{
               "couponName":"血糖控制奖励券","couponImgUrl":"https://img.example.cn/coupon/9.png",
               "couponLibId":"lib-9","couponDesc":"满50减10","storeId":3001,"rank":"2","rate":0.5}})",
         {.couponName = "血糖控制奖励券",
          .couponImgUrl = "https://img.example.cn/coupon/9.png",
          .couponLibId = "lib-9",
          .couponDesc = "满50减10",
          .storeId = "3001",
          .rank = 2,
          .rate = 0.5}},
        {"no coupon",
         R"({"success":true,"couponCount":0})",
         {.couponName = "",
          .couponImgUrl = "",
          .couponLibId = "",
          .couponDesc = "",
          .storeId = "",
          .rank = 0,
          .rate = 0.0}},
        {"coupon sent as a list",
         R"({"couponCanBeChoosed":[{"couponName":"x"}]})",
         {.couponName = "",
          .couponImgUrl = "",
          .couponLibId = "",
          .couponDesc = "",
          .storeId = "",
          .rank = 0,
          .rate = 0.0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The result is dereferenced unchecked, so the parser has to return a model even for a
        // reply without a coupon.
        EXPECT_EQ(*ResponseParser::parseCoupon(JsonValue::parse(c.reply)), c.expected);
    }
}

// Matches the JSON below field for field. Its two flags hold opposite values, so a parser that
// swapped them would fail the comparison.
const CouponDetailModel heldCoupon{.couponName = "会员专享券",
                                   .couponImgUrl = "https://img.example.cn/coupon/12.png",
                                   .couponLibId = "lib-12",
                                   .couponId = "c-7788",
                                   .couponDesc = "全场9折",
                                   .storeId = "3001",
                                   .userId = "m-66",
                                   .state = 1,
                                   .validityFromDate = "2016-11-01",
                                   .validityToDate = "2016-12-31",
                                   .detailUrl = "https://m.example.cn/coupon/12?uid=m-66&cid=c-7788",
                                   .productUrl = "https://m.example.cn/products/12",
                                   .storeName = "仁和大药房（文三路店）",
                                   .afterValidityFromDate = true,
                                   .expired = false};

// The text has to open with a brace directly followed by the first key, because the detail test
// inserts at index 1. It also has to be one complete object, because the list test places it
// between square brackets.
const char* heldCouponJson = R"({"couponName":"会员专享券","couponImgUrl":"https://img.example.cn/coupon/12.png",
    "couponLibId":"lib-12","couponId":"c-7788","couponDesc":"全场9折","storeId":"3001","userId":"m-66","state":1,
    "validityFromDate":"2016-11-01","validityToDate":"2016-12-31",
    "detailUrl":"https://m.example.cn/coupon/12?uid=m-66&cid=c-7788","productUrl":"https://m.example.cn/products/12",
    "storeName":"仁和大药房（文三路店）","afterValidityFromDate":true,"expired":false})";

// The coupon's keys lie beside success and error in the reply, not in an object of their own.
TEST(ParseCouponDetail, ReadsTheCouponFromTheTopLevel) {
    std::string reply = std::string(heldCouponJson);
    // Index 1 is just behind the opening brace. The trailing comma joins the inserted keys to
    // couponName, so the reply stays one valid object.
    reply.insert(1, R"("success":true,"error":0,)");
    EXPECT_EQ(*ResponseParser::parseCouponDetail(JsonValue::parse(reply)), heldCoupon);
}

// The number 1 and the texts "1" and "true" count as true. The number 0, null, a missing key and
// the text "false" count as false, so a text cannot be judged just by being non-empty.
TEST(ParseCouponDetail, FlagsUseTheBooleanConversion) {
    struct Case {
        const char* reply;
        bool afterValidityFromDate;
        bool expired;
    };
    const std::vector<Case> cases = {
        {R"({"expired":true})", false, true},
        {R"({"expired":1,"afterValidityFromDate":"1"})", true, true},
        {R"({"expired":"false","afterValidityFromDate":"true"})", true, false},
        {R"({"expired":0,"afterValidityFromDate":null})", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply);
        std::shared_ptr<CouponDetailModel> coupon = ResponseParser::parseCouponDetail(JsonValue::parse(c.reply));
        EXPECT_EQ(coupon->afterValidityFromDate, c.afterValidityFromDate);
        EXPECT_EQ(coupon->expired, c.expired);
    }
}

TEST(ParseCouponDetailList, ReadsPageAndHeldCoupons) {
    // The figures agree with each other: 11 coupons at 10 a page make 2 pages, and page 2 begins
    // at index 10 with a page before it and none after.
    std::string reply = R"({"success":true,"page":{"pageSize":10,"totalCount":11,"totalPage":2,"currentPage":2,
        "beginIndex":10,"hasPrePage":true,"hasNextPage":false},"couponDetailList":[)" +
                        std::string(heldCouponJson) + "]}";
    auto [coupons, page] = ResponseParser::parseCouponDetailList(JsonValue::parse(reply));
    EXPECT_EQ(values(coupons), std::vector<CouponDetailModel>{heldCoupon});
    EXPECT_EQ(page, Page(10, 11, 2, 2, 10, true, false));

    // An empty list is an ordinary reply: no coupons come back, but the page is still read, so the
    // caller learns that nothing follows.
    auto [none, lastPage] = ResponseParser::parseCouponDetailList(
        JsonValue::parse(R"({"success":true,"couponDetailList":[],"page":{"currentPage":1,"hasNextPage":false}})"));
    EXPECT_TRUE(none.empty());
    EXPECT_FALSE(lastPage.hasNextPage);
}

// The used coupons come under couponUsedList, beside the page record. The first entry has every
// key and the second only four.
TEST(ParseVerificationList, ReadsPageAndVerifiedCoupons) {
    // The first transactionSn is sent as a number of 15 digits and has to come out as text with
    // every digit kept. It does not fit in 32 bits. The second is text already and passes
    // unchanged.
    const char* reply = R"({"success":true,
        "page":{"pageSize":10,"totalCount":37,"totalPage":4,"currentPage":1,"beginIndex":0,
                "hasPrePage":false,"hasNextPage":true},
        "couponUsedList":[
          {"couponLibId":"lib-12","createDate":"2016-11-25 15:02:11","couponId":"c-7788","couponName":"会员专享券",
           "receiptImgUrl":"https://img.example.cn/receipt/r1.jpg","transactionSn":201611250001234,
           "branchStoreName":"仁和大药房（文三路店）","userName":"13800138000","employeeRealName":"陈静"},
          {"couponLibId":"lib-9","couponId":"c-1","couponName":"血糖控制奖励券","transactionSn":"SN-0099"}]})";
    auto [verifications, page] = ResponseParser::parseVerificationList(JsonValue::parse(reply));
    // Designated initialisers must follow the order in which the model declares its fields,
    // whatever the order of the JSON keys. The five keys that the second entry lacks are expected
    // as empty texts.
    EXPECT_EQ(values(verifications),
              (std::vector<VerificationModel>{{.couponLibId = "lib-12",
                                               .couponName = "会员专享券",
                                               .couponId = "c-7788",
                                               .receiptImgUrl = "https://img.example.cn/receipt/r1.jpg",
                                               .createDate = "2016-11-25 15:02:11",
                                               .transactionSn = "201611250001234",
                                               .branchStoreName = "仁和大药房（文三路店）",
                                               .userName = "13800138000",
                                               .employeeRealName = "陈静"},
                                              {.couponLibId = "lib-9",
                                               .couponName = "血糖控制奖励券",
                                               .couponId = "c-1",
                                               .receiptImgUrl = "",
                                               .createDate = "",
                                               .transactionSn = "SN-0099",
                                               .branchStoreName = "",
                                               .userName = "",
                                               .employeeRealName = ""}}));
    // 37 coupons at 10 a page make 4 pages. The first begins at index 0, with no page before it
    // and one after.
    EXPECT_EQ(page, Page(10, 37, 4, 1, 0, false, true));
}

}  // namespace

// The sandbox's coupons over HTTPS: the offers by rank, saving and fetching
// an issued coupon, the member's coupons in their states, using a coupon
// (checks on the coupon, the day, the transaction number and the receipt
// picture) and the staff member's verification history; members and stores
// of others are refused.

#include "tests/tools/SandboxServerFixture.h"

namespace sandboxtest {

namespace {

// 2026-12-17 in the sandbox's clock.
constexpr std::int64_t kDecember17 = 1'797'465'600;

// Runs each test at a fixed day as the demonstration staff member of store 1001. The helpers send
// with that session, so a test that needs another one passes it to get or calls the client itself.
class SandboxCouponRoutesTest : public SandboxServerFixture {
protected:
    void SetUp() override {
        SandboxServerFixture::SetUp();
        // With the clock fixed, the validity dates, the expired flags and the time of use that the
        // tests compare do not depend on the day they run.
        now = kDecember17;
        session = demo();
    }
    // Leaving out the second argument means the fixture's session, not a request without one.
    Reply get(const std::string& pathAndQuery, const std::optional<Session>& as = std::nullopt) {
        return client->send(platform::HTTPMethod::GET, pathAndQuery, {}, as ? *as : session);
    }
    Reply offer(const std::string& userId, int rank) {
        return get("/coupons/user/coupon/rank?branchStoreId=1001&userId=" + userId + "&rank=" + std::to_string(rank) +
                   "&measureType=0");
    }
    // The userId in the form is the member who receives the coupon. The staff member's id travels
    // separately, as employeeUserId on the path.
    Reply save(const std::string& userId, const std::string& libId) {
        return client->send(platform::HTTPMethod::POST, "/coupons/user/coupon",
                            {{"userId", userId}, {"couponLibId", libId}}, session);
    }
    Reply coupons(const std::string& userId, const std::string& store = "1001") {
        return get("/coupons/user/couponDetails?storeId=" + store + "&userId=" + userId + "&currentPage=1&size=10");
    }
    // The member is always 20001, so naming a coupon of somebody else exercises the ownership
    // check.
    Reply use(const std::string& couponId, const std::string& libId, const std::string& sn,
              const std::string& receipt) {
        return client->send(platform::HTTPMethod::POST, "/coupons/user/coupon/usage",
                            {{"userId", "20001"},
                             {"employeeUserId", session.userId},
                             {"couponLibId", libId},
                             {"couponId", couponId},
                             {"branchStoreId", "1001"},
                             {"transactionSn", sn},
                             {"receiptImgUrl", receipt}},
                            session);
    }
    Reply history(int page) {
        return get("/coupons/couponsUsed?employeeUserId=" + session.userId +
                   "&storeId=1001&currentPage=" + std::to_string(page) + "&size=10");
    }
    // The file name begins with 5, the same number as the type in the upload grant requested
    // below, while the certificate picture that is refused as a receipt begins with 4.
    std::string receipt() const { return server->outsideURL() + "/pictures/5-receipt-sample.png"; }

    Session session;
};

TEST_F(SandboxCouponRoutesTest, OffersGoByRankAndSavingIssuesACouponThatCanBeFetched) {
    std::vector<std::string> offered;
    // Three coupons are on offer, and the rank wraps round: ranks 0, 1 and 2 give L1001, L1002 and
    // L1003, and rank 3 gives L1001 again.
    for (int rank : {0, 1, 2, 3}) {
        Reply reply = offer("20001", rank);
        ASSERT_TRUE(succeeded(reply)) << reply.body;
        EXPECT_EQ(reply.json["couponCount"].integerValue(), 3);
        offered.push_back(reply.json["couponCanBeChoosed"]["couponLibId"].stringValue());
    }
    EXPECT_EQ(offered, (std::vector<std::string>{"L1001", "L1002", "L1003", "L1001"}));
    // Having nothing on offer is a success with a count of 0 and a null coupon, not an error.
    Reply none = offer("20002", 0);
    ASSERT_TRUE(succeeded(none));
    EXPECT_EQ(none.json["couponCount"].integerValue(), 0);
    EXPECT_EQ(none.json["couponCanBeChoosed"].kind(), JsonValue::Kind::Null);
    EXPECT_EQ(errorOf(offer("20003", 0)), 403);  // a member of another store

    Reply saved = save("20001", "L1002");
    ASSERT_TRUE(succeeded(saved)) << saved.body;
    const std::string number = saved.json["id"].stringValue();
    EXPECT_EQ(number.size(), 14u);
    EXPECT_EQ(errorOf(save("20001", "L2001")), 400);  // not offered to the member
    // The member belongs to another store, which gives 403, whereas the line above has an
    // acceptable member and an unacceptable template, which gives 400.
    EXPECT_EQ(errorOf(save("20003", "L2001")), 403);

    Reply detail = get("/coupons/user/couponDetails/couponDetail?couponLibId=L1002&userId=20001&couponId=" + number);
    ASSERT_TRUE(succeeded(detail)) << detail.body;
    EXPECT_EQ(detail.json["couponName"].stringValue(), "口罩8折券");
    EXPECT_EQ(detail.json["state"].integerValue(), 1);
    EXPECT_EQ(detail.json["validityFromDate"].stringValue(), "2026-12-17");
    // Validity starts on the day of saving and ends 30 days later: 14 days take 17 December to the
    // 31st, and 16 more reach 16 January. The start day itself already counts as begun.
    EXPECT_EQ(detail.json["validityToDate"].stringValue(), "2027-01-16");
    EXPECT_TRUE(detail.json["afterValidityFromDate"].boolValue());
    EXPECT_FALSE(detail.json["expired"].boolValue());
    // The coupon exists, but it was issued from L1002. Asked for under L1001 it is not found, so
    // number and template must match together.
    EXPECT_EQ(
        errorOf(get("/coupons/user/couponDetails/couponDetail?couponLibId=L1001&userId=20001&couponId=" + number)),
        404);

    // The new coupon is listed first.
    Reply listed = coupons("20001");
    ASSERT_TRUE(succeeded(listed)) << listed.body;
    EXPECT_EQ(listed.json["couponDetailList"].arrayElements().at(0)["couponId"].stringValue(), number);
}

TEST_F(SandboxCouponRoutesTest, TheMembersCouponsCarryTheirStatesAndOthersAreRefused) {
    Reply listed = coupons("20001");
    ASSERT_TRUE(succeeded(listed)) << listed.body;
    // Each coupon becomes one string, so a single comparison covers the ids, their order, the
    // states and both flags. Expiry is separate from the state: 60010000000003 is expired yet
    // still has state 1, while the used coupon 60010000000002 has state 2.
    std::vector<std::string> states;
    for (const auto& coupon : listed.json["couponDetailList"].arrayElements())
        states.push_back(coupon["couponId"].stringValue() + " " + std::to_string(coupon["state"].integerValue()) +
                         (coupon["afterValidityFromDate"].boolValue() ? " begun" : " not begun") +
                         (coupon["expired"].boolValue() ? " expired" : ""));
    EXPECT_EQ(states, (std::vector<std::string>{"60010000000004 1 not begun", "60010000000003 1 begun expired",
                                                "60010000000002 2 begun", "60010000000001 1 begun"}));
    EXPECT_EQ(listed.json["page"]["totalCount"].integerValue(), 4);
    EXPECT_TRUE(coupons("20002").json["couponDetailList"].arrayElements().empty());
    EXPECT_EQ(errorOf(coupons("20003")), 403);
    // The member is the one accepted above. Only the storeId differs from the session's store, and
    // that alone is refused.
    EXPECT_EQ(errorOf(coupons("20001", "1002")), 403);
    // The same request as coupons("20001") makes, with only the staff id changed, so the 401 comes
    // from the session and not from the member or the store.
    Reply signedOut = client->send(platform::HTTPMethod::GET,
                                   "/coupons/user/couponDetails?storeId=1001&userId=20001&currentPage=1&size=10", {},
                                   Session{"10099", "1001"});
    EXPECT_EQ(errorOf(signedOut), 401);
}

TEST_F(SandboxCouponRoutesTest, UsingACouponChecksItAndAddsItToTheHistory) {
    Reply grant = get("/images/qiniu/upToken?patientId=30001&type=5");
    ASSERT_TRUE(succeeded(grant)) << grant.body;
    // The grant names an address before anything is uploaded, and this test never uploads, so the
    // address is one the server gave out but has no picture behind it.
    const std::string notUploaded = grant.json["imgUrl"].stringValue();
    const std::string certificate = server->outsideURL() + "/pictures/4-certificate-13800000004.png";
    struct Case {
        std::string couponId, libId, sn, receipt;
        std::int64_t error;
    };
    // Each row departs from the use that succeeds further down, 60010000000001 with L1001, a
    // transaction number and a stored receipt. All rows must be refused without marking that
    // coupon as used, or the later success would fail.
    for (const Case& c : {
             Case{"60010000000002", "L1002", "T1", receipt(), 400},    // used
             Case{"60010000000003", "L1003", "T1", receipt(), 400},    // expired
             Case{"60010000000004", "L1001", "T1", receipt(), 400},    // not yet valid
             Case{"60010000000005", "L2001", "T1", receipt(), 404},    // another member's
             Case{"60010000000001", "L1002", "T1", receipt(), 404},    // another template
             Case{"60010000000001", "L1001", "", receipt(), 400},      // no transaction number
             Case{"60010000000001", "L1001", "T1", notUploaded, 400},  // granted, never stored
             Case{"60010000000001", "L1001", "T1", certificate, 400},  // not a receipt picture
             Case{"60010000000001", "L1001", "T1", "", 400},
         }) {
        EXPECT_EQ(errorOf(use(c.couponId, c.libId, c.sn, c.receipt)), c.error) << c.couponId << " " << c.receipt;
    }
    Reply before = history(1);
    // Read after the refused attempts and before the accepted one, so the step from 23 to 24 below
    // is the work of one use.
    EXPECT_EQ(before.json["page"]["totalCount"].integerValue(), 23);

    // The leading space is intended: the history must return the transaction number exactly as
    // sent, not trimmed.
    Reply used = use("60010000000001", "L1001", " 20261217-0001", receipt());
    ASSERT_TRUE(succeeded(used)) << used.body;
    // A fresh transaction number, so the refusal can only come from the coupon having been used.
    EXPECT_EQ(errorOf(use("60010000000001", "L1001", "T2", receipt())), 400);  // once only

    Reply after = history(1);
    ASSERT_TRUE(succeeded(after)) << after.body;
    EXPECT_EQ(after.json["page"]["totalCount"].integerValue(), 24);
    const JsonValue first = after.json["couponUsedList"].arrayElements().at(0);
    EXPECT_EQ(first["couponId"].stringValue(), "60010000000001");
    EXPECT_EQ(first["couponName"].stringValue(), "维生素满100减20");
    EXPECT_EQ(first["transactionSn"].stringValue(), " 20261217-0001");
    EXPECT_EQ(first["receiptImgUrl"].stringValue(), receipt());
    EXPECT_EQ(first["userName"].stringValue(), "陈一");
    // Midnight, because the fixed clock stands at the very start of 17 December.
    EXPECT_EQ(first["createDate"].stringValue(), "2026-12-17 00:00:00");

    // 24 entries at 10 to a page split into 10, 10 and 4, so the third page holds 4 and is the
    // last.
    Reply third = history(3);
    EXPECT_EQ(third.json["couponUsedList"].arrayElements().size(), 4u);
    EXPECT_FALSE(third.json["page"]["hasNextPage"].boolValue());
    EXPECT_EQ(
        errorOf(get("/coupons/couponsUsed?employeeUserId=" + session.userId + "&storeId=1002&currentPage=1&size=10")),
        403);
}

}  // namespace

}  // namespace sandboxtest

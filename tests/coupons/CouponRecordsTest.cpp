// What the coupon records answer of themselves (whether a coupon can be
// used, the validity lines, the verified coupon's number) and the Code 128
// bar code, read back with the code reader.

#include "app/coupons/BarcodeImage.h"
#include "app/coupons/CouponVerificationVC.h"
#include "app/devices/CodeReader.h"

#include <gtest/gtest.h>

namespace {

// Sets just the three fields the usability cases vary. An empty optional is passed on as empty, so
// a case can tell a value that was not given from one that is false or zero.
CouponDetailModel coupon(std::optional<std::int64_t> state, std::optional<bool> begun, std::optional<bool> expired) {
    CouponDetailModel record;
    record.state = state;
    record.afterValidityFromDate = begun;
    record.expired = expired;
    return record;
}

// State 1 is the one state here that gives a usable coupon: 0, 2 and an absent state do not. The
// two validity flags count only when present, so state 1 with both absent is usable, while begun =
// false or expired = true rules the coupon out.
TEST(CouponRecordsTest, UsableOnlyWhenHeldAndWithinItsValidity) {
    struct Case {
        std::optional<std::int64_t> state;
        std::optional<bool> begun, expired;
        bool usable;
    };
    for (const Case& c : {
             Case{1, true, false, true},
             Case{1, true, true, false},
             Case{1, false, false, false},
             Case{2, true, false, false},
             Case{std::nullopt, std::nullopt, std::nullopt, false},
             Case{1, std::nullopt, std::nullopt, true},
             Case{0, true, false, false},
         }) {
        // In the failure message an absent state prints as -1, but an absent flag prints as 0,
        // just like false.
        EXPECT_EQ(coupon(c.state, c.begun, c.expired).usable(), c.usable)
            << c.state.value_or(-1) << " " << c.begun.value_or(false) << " " << c.expired.value_or(false);
    }
}

TEST(CouponRecordsTest, TheListWritesTheDaysWithPointsAndTheDetailWithDashes) {
    struct Case {
        std::optional<std::string> from, to;
        std::string list, detail;
    };
    for (const Case& c : {
             // Single M and d drop the leading zero, so 2016-03-01 becomes 2016.3.1 in the list
             // and 2016-3-1 in the detail. The hyphen between the two days is the same in both
             // forms.
             Case{"2016-03-01", "2016-03-31", "有效期：2016.3.1-2016.3.31", "有效期：2016-3-1-2016-3-31"},
             Case{"2016-01-05", "2016-03-31", "有效期：2016.1.5-2016.3.31", "有效期：2016-1-5-2016-3-31"},
             Case{"2016-12-05", "2017-01-10", "有效期：2016.12.5-2017.1.10", "有效期：2016-12-5-2017-1-10"},
             // Missing or malformed dates are shown as received.
             Case{std::nullopt, "2016-03-31", "有效期：-2016.3.31", "有效期：-2016-3-31"},
             Case{"2016/03/01", "", "有效期：2016/03/01-", "有效期：2016/03/01-"},
             Case{"长期", "2016-13-45", "有效期：长期-2016-13-45", "有效期：长期-2016-13-45"},
         }) {
        // Each end is formatted on its own: with no first day the second is still rewritten, after
        // a leading hyphen. 2016-13-45 has the right shape but is no real day, so it stays as it
        // is in both texts.
        CouponDetailModel record;
        record.validityFromDate = c.from;
        record.validityToDate = c.to;
        EXPECT_EQ(record.getValidityDateDisplayContent(), c.list);
        EXPECT_EQ(record.validityText("yyyy-M-d"), c.detail);
    }
}

// The split counts characters, not UTF-8 bytes: in ab€defg the euro sign takes three bytes but
// counts once, giving ab€d-efg. Exactly four characters still get the hyphen, as in 1234-, while
// three or fewer are left alone.
TEST(CouponRecordsTest, TheCouponNumberIsSplitAfterItsFourthCharacter) {
    struct Case {
        std::optional<std::string> couponId;
        std::string shown;
    };
    for (const Case& c : {
             Case{"12345678", "1234-5678"},
             Case{"1234", "1234-"},
             Case{"123", "123"},
             Case{"", ""},
             Case{std::nullopt, ""},
             Case{"优惠券号码一二", "优惠券号-码一二"},
             Case{"券1", "券1"},
             Case{"ab€defg", "ab€d-efg"},
         }) {
        VerificationModel record;
        record.couponId = c.couponId;
        EXPECT_EQ(record.formattedCouponId(), c.shown) << c.couponId.value_or("(none)");
    }
}

// A full round trip: the number is drawn as a bar code, turned into a grey frame and decoded. One
// reader serves all three numbers, so a result must not depend on what it read before.
TEST(CouponBarcodeTest, TheBarCodeReadsBackAsTheCouponNumber) {
    devices::CodeReader reader;
    for (const std::string number : {"60010000000001", "COUPON-abc", "A1"}) {
        auto image = coupons::CouponVerificationVC::getBarcodeImage(number, 196, 85);
        ASSERT_TRUE(image && image->bitmap()) << number;
        EXPECT_EQ(image->size().width, 196);
        EXPECT_EQ(image->size().height, 85);
        EXPECT_EQ(reader.read(devices::greyFrameOf(*image->bitmap())), number);
    }
    // With nothing to encode there is no image at all, so callers have to handle null.
    EXPECT_EQ(coupons::code128Image("", {196, 85}), nullptr);
}

// A character up to U+00FF becomes its single byte, as ë becomes EB. A character beyond that
// becomes one question mark, however many UTF-8 bytes it had.
TEST(CouponBarcodeTest, CharactersBeyondLatin1AreReplacedNotRefused) {
    EXPECT_EQ(coupons::latin1Bytes("AB12"), "AB12");
    EXPECT_EQ(coupons::latin1Bytes("Zoë"), "Zo\xEB");
    EXPECT_EQ(coupons::latin1Bytes("券A"), "?A");
    // A lone FF byte is not valid UTF-8 and is replaced too. The literal is cut in two because a
    // hex escape takes every hex digit that follows, so B would otherwise become part of it.
    EXPECT_EQ(coupons::latin1Bytes("A\xFF"
                                   "B"),
              "A?B");
    EXPECT_NE(coupons::code128Image("券号12", {196, 85}), nullptr);
}

}  // namespace

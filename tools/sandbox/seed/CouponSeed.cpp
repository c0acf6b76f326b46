// Coupons: the templates each store offers its members, the coupons members
// hold, and the verifications staff members made at the till.

#include "tools/sandbox/ImageStorage.h"
#include "tools/sandbox/SandboxSeeds.h"

#include <cstdio>

namespace sandbox {

namespace {

const char* const kSchema[] = {
    R"(CREATE TABLE coupon_templates (
        coupon_lib_id TEXT PRIMARY KEY,
        branch_store_id TEXT NOT NULL,
        name TEXT NOT NULL,
        description TEXT NOT NULL,
        img_url TEXT NOT NULL,
        detail_url TEXT NOT NULL,  -- 'page': the template's page on the outside platform's server
        product_url TEXT NOT NULL,
        rate REAL NOT NULL DEFAULT 0))",
    // The templates offered to a member, in the order of their rank.
    R"(CREATE TABLE coupon_offers (
        coupon_lib_id TEXT NOT NULL,
        user_id INTEGER NOT NULL,
        rank INTEGER NOT NULL,
        PRIMARY KEY (coupon_lib_id, user_id)))",
    // state: 1 held, 2 used. Days are "yyyy-MM-dd".
    R"(CREATE TABLE member_coupons (
        id INTEGER PRIMARY KEY,
        coupon_id TEXT NOT NULL UNIQUE,
        coupon_lib_id TEXT NOT NULL,
        user_id INTEGER NOT NULL,
        branch_store_id TEXT NOT NULL,
        state INTEGER NOT NULL,
        validity_from TEXT NOT NULL,
        validity_to TEXT NOT NULL))",
    R"(CREATE TABLE coupon_verifications (
        id INTEGER PRIMARY KEY,
        coupon_id TEXT NOT NULL,
        coupon_lib_id TEXT NOT NULL,
        employee_user_id TEXT NOT NULL,
        branch_store_id TEXT NOT NULL,
        member_user_id INTEGER NOT NULL,
        transaction_sn TEXT NOT NULL,
        receipt_img_url TEXT NOT NULL,
        create_date TEXT NOT NULL))",
};

// 8 by 8 pictures of the coupons (small sizes: the large ones are the same),
// and a receipt. The store 1002's coupon gets a sample picture.
const char* const kPictures[][2] = {
    {"s/coupon-vitamin.png",
     "iVBORw0KGgoAAAANSUhEUgAAAAgAAAAICAIAAABLbSncAAAAEUlEQVR42mP4ma6JFTEMLQkAmAJiQZ/1r1AAAAAASUVORK5CYII="},
    {"s/coupon-mask.png",
     "iVBORw0KGgoAAAANSUhEUgAAAAgAAAAICAIAAABLbSncAAAAEUlEQVR42mPwWR+AFTEMLQkAVKhSwf/HEg8AAAAASUVORK5CYII="},
    {"s/coupon-meter.png",
     "iVBORw0KGgoAAAANSUhEUgAAAAgAAAAICAIAAABLbSncAAAAEUlEQVR42mOYo74BK2IYWhIAOORcwSaHUwgAAAAASUVORK5CYII="},
    {"5-receipt-sample.png",
     "iVBORw0KGgoAAAANSUhEUgAAAAgAAAAICAIAAABLbSncAAAAEUlEQVR42mP48OEZVsQwtCQAXVOxgSoD8a8AAAAASUVORK5CYII="},
};

void insertCoupons(SeedContext& seed) {
    for (const auto& [name, data] : kPictures)
        seed.database.execute("INSERT INTO stored_images (img_name, data) VALUES (?1, ?2)", {name, data});
    const std::string image = kStoredImagePrefix;
    seed.database.execute(
        "INSERT INTO coupon_templates (coupon_lib_id, branch_store_id, name, description, img_url, detail_url,"
        " product_url, rate) VALUES"
        " ('L1001', '1001', '维生素满100减20', '购买维生素类产品满100元可用', ?1,"
        "  'page', 'page', 0.2),"
        " ('L1002', '1001', '口罩8折券', '医用口罩全场8折', ?2, 'page', 'page', 0.8),"
        " ('L1003', '1001', '血糖仪立减50', '购买血糖仪立减50元', ?3, 'page', 'page', 0),"
        " ('L2001', '1002', '会员日95折', '会员日全场95折', ?4, 'page', 'page', 0.95)",
        {image + "s/coupon-vitamin.png", image + "s/coupon-mask.png", image + "s/coupon-meter.png",
         image + "s/coupon-day.png"});
    seed.database.execute(
        "INSERT INTO coupon_offers (coupon_lib_id, user_id, rank) VALUES"
        " ('L1001', 20001, 0), ('L1002', 20001, 1), ('L1003', 20001, 2), ('L2001', 20003, 0)");
    // 陈一 (20001) holds one coupon in each state; 13900000004 (20004) holds one to use.
    seed.database.execute(
        "INSERT INTO member_coupons (coupon_id, coupon_lib_id, user_id, branch_store_id, state, validity_from,"
        " validity_to) VALUES"
        " ('60010000000001', 'L1001', 20001, '1001', 1, '2016-01-01', '2099-12-31'),"
        " ('60010000000002', 'L1002', 20001, '1001', 2, '2016-01-01', '2099-12-31'),"
        " ('60010000000003', 'L1003', 20001, '1001', 1, '2016-01-05', '2016-03-31'),"
        " ('60010000000004', 'L1001', 20001, '1001', 1, '2099-01-01', '2099-12-31'),"
        " ('60010000000005', 'L2001', 20003, '1002', 1, '2016-01-01', '2099-12-31')");
    // 23 verifications by the demonstration staff member (10001) at store 1001, one a day.
    for (int day = 1; day <= 23; ++day) {
        char couponId[15];
        std::snprintf(couponId, sizeof couponId, "600100000%05d", 100 + day);
        char date[20];
        std::snprintf(date, sizeof date, "2016-05-%02d 10:%02d:00", day, day);
        const char* const libs[] = {"L1001", "L1002", "L1003"};
        seed.database.execute(
            "INSERT INTO coupon_verifications (coupon_id, coupon_lib_id, employee_user_id, branch_store_id,"
            " member_user_id, transaction_sn, receipt_img_url, create_date) VALUES (?1, ?2, '10001', '1001', 20001,"
            " ?3, ?4, ?5)",
            {std::string(couponId), std::string(libs[day % 3]), "T2016050" + std::to_string(1000 + day),
             image + "5-receipt-sample.png", std::string(date)});
    }
}

// After the picture storage, whose table keeps the pictures.
const SeedRegistration registration(
    {"coupons", kFeatureData + 1, {std::begin(kSchema), std::end(kSchema)}, insertCoupons});

}  // namespace

}  // namespace sandbox

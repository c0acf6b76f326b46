// Coupons of the members of the staff member's branch store: the offers,
// saving an offered template as a coupon of the member, one coupon, a page
// of the member's coupons, using a coupon at the till (with a receipt
// picture the storage holds), and the staff member's verifications.

#include "tools/sandbox/ImageStorage.h"
#include "tools/sandbox/Paging.h"
#include "tools/sandbox/SandboxRoutes.h"
#include "tools/sandbox/SignedInStaff.h"

#include <cstdio>
#include <ctime>

namespace sandbox {

namespace {

// How long an issued coupon is valid, from the day it is issued.
constexpr std::int64_t kValidityDays = 30;
constexpr std::int64_t kUsed = 2;
// The INSERT that issues a coupon writes this state as a literal 1, so the two have to change
// together.
constexpr std::int64_t kHeld = 1;
constexpr std::int64_t kNotFound = 404;

// "yyyy-MM-dd" of the UTC day of the time.
std::string dayOf(std::int64_t seconds) {
    // gmtime_r fills the caller's own struct, so concurrent calls share no buffer. tm_year counts
    // from 1900 and tm_mon from 0: for 0 seconds they are 70 and 0, hence the additions below. The
    // zero-padded, fixed-width result lets other code compare days as plain text.
    const std::time_t time = static_cast<std::time_t>(seconds);
    std::tm parts{};
    gmtime_r(&time, &parts);
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday);
    return text;
}

// 403 unless the member (by user id) is one of the staff member's store.
void requireOwnMember(const SignedInStaff& staff, RouteContext& context, const std::string& userId) {
    // The user and the store are matched in one query, so a member of another store and a user id
    // that does not exist get the same answer.
    if (context.database
            .query("SELECT 1 FROM members WHERE user_id = ?1 AND branch_store_id = ?2", {userId, staff.branchStoreId()})
            .empty())
        throw forbidden("not a member of this store");
}

// Callers append their WHERE clause, so the text has to end with a space. The inner JOIN leaves
// out a coupon without a template, while the LEFT JOIN keeps one whose store is missing. The
// store's name is aliased because the template has a name column too.
const char* const kCouponSelect =
    "SELECT c.*, t.name, t.description, t.img_url, t.detail_url, t.product_url, s.name AS store_name"
    " FROM member_coupons c JOIN coupon_templates t ON t.coupon_lib_id = c.coupon_lib_id"
    " LEFT JOIN branch_stores s ON s.id = c.branch_store_id ";

// A template's page: "page" is its page on the outside platform's server.
std::string couponPage(const SqlRow& coupon, const std::string& column, const std::string& part,
                       const RouteContext& context) {
    // A stored value other than "page" is returned as it stands. For "page", lib id 7 and part
    // "terms" give an address whose query carries lib=7 and part=terms, the two parameters that
    // the outside page route at the end reads.
    const std::string link = coupon.text(column);
    return link == "page" ? context.pageBaseURL + "/coupons?lib=" + coupon.text("coupon_lib_id") + "&part=" + part
                          : link;
}

// Both ends of the validity count: on the first day afterValidityFromDate is already true, and on
// the last day expired is still false. The state is not consulted, so a used coupon can also show
// as expired. The caller supplies today, so that all records of one page are judged by the same
// day.
nlohmann::json couponRecord(const SqlRow& coupon, const std::string& today, const RouteContext& context) {
    return {
        {"couponName", coupon.text("name")},
        {"couponImgUrl", imageAddress(coupon.text("img_url"), context.imageBaseURL)},
        {"couponLibId", coupon.text("coupon_lib_id")},
        {"couponId", coupon.text("coupon_id")},
        {"couponDesc", coupon.text("description")},
        {"storeId", coupon.text("branch_store_id")},
        {"userId", coupon.text("user_id")},
        {"state", coupon.integer("state")},
        {"validityFromDate", coupon.text("validity_from")},
        {"validityToDate", coupon.text("validity_to")},
        {"detailUrl", couponPage(coupon, "detail_url", "terms", context)},
        {"productUrl", couponPage(coupon, "product_url", "products", context)},
        {"storeName", coupon.text("store_name")},
        {"afterValidityFromDate", coupon.text("validity_from") <= today},
        {"expired", coupon.text("validity_to") < today},
    };
}

// A template is returned only if it is offered to the member and belongs to the given store. The
// order by rank gives the rank route a steady list to index into.
std::vector<SqlRow> offersOf(RouteContext& context, const std::string& userId, const std::string& storeId) {
    return context.database.query(
        "SELECT t.*, o.rank FROM coupon_offers o JOIN coupon_templates t ON t.coupon_lib_id = o.coupon_lib_id"
        " WHERE o.user_id = ?1 AND t.branch_store_id = ?2 ORDER BY o.rank",
        {userId, storeId});
}

// The receipt's picture name when the address is one of a receipt picture (type 5) the storage holds.
bool isStoredReceipt(RouteContext& context, const std::string& address) {
    // The stored form has to start with the storage prefix followed by "5-". Only the prefix is
    // then cut off, so prefix plus "5-abc" is looked up as "5-abc". The starts_with test has to
    // stay first, because substr throws when the position lies beyond the end of the text.
    const std::string stored = storedImage(address, context.imageBaseURL);
    const std::string prefix = std::string(kStoredImagePrefix) + "5-";
    if (!stored.starts_with(prefix)) return false;
    const std::string name = stored.substr(std::string(kStoredImagePrefix).size());
    return !context.database.query("SELECT 1 FROM stored_images WHERE img_name = ?1", {name}).empty();
}

// A coupon passes through these routes in order: it is offered, issued as held, listed, then used,
// which adds a verification. Each route but the outside page starts with requireSignedInStaff and
// compares the member, store or employee named in the request with that staff member before it
// reads or changes a coupon.
void addCouponRoutes(SandboxRoutes& routes) {
    routes.add("GET", "/coupons/user/coupon/rank", [](const SandboxRequest& request, RouteContext& context) {
        SignedInStaff staff = requireSignedInStaff(request, context);
        const std::string userId = request.requiredQuery("userId");
        requireOwnMember(staff, context, userId);
        const std::int64_t rank = request.requiredQueryInteger("rank", 0, 1000000);
        request.requiredQueryInteger("measureType", 0, 1000000);
        auto offers = offersOf(context, userId, staff.branchStoreId());
        // This return also protects the modulo below from a division by zero. The reply then has a
        // count of 0 and no couponCanBeChoosed.
        if (offers.empty()) return successReply({{"couponCount", 0}});
        // The requested rank is a position that wraps round, not a value of the rank column. With
        // 3 offers, rank 7 gives index 1, so a client can keep counting up and go through the
        // offers in turn.
        const SqlRow& offer = offers[static_cast<std::size_t>(rank) % offers.size()];
        // The rate is read as text and parsed by std::stod, which throws when the text does not
        // begin with a number, so each offered template needs a numeric rate.
        return successReply({
            {"couponCanBeChoosed",
             {{"couponName", offer.text("name")},
              {"couponImgUrl", imageAddress(offer.text("img_url"), context.imageBaseURL)},
              {"couponLibId", offer.text("coupon_lib_id")},
              {"couponDesc", offer.text("description")},
              {"storeId", offer.text("branch_store_id")},
              {"rank", offer.integer("rank")},
              {"rate", std::stod(offer.text("rate"))}}},
            {"couponCount", static_cast<std::int64_t>(offers.size())},
        });
    });

    routes.add("POST", "/coupons/user/coupon", [](const SandboxRequest& request, RouteContext& context) {
        SignedInStaff staff = requireSignedInStaff(request, context);
        const std::string userId = request.requiredForm("userId");
        requireOwnMember(staff, context, userId);
        const std::string libId = request.requiredForm("couponLibId");
        // The client names the template, so it is checked against the offers under the same member
        // and store conditions as in offersOf. The offer itself is left in place when a coupon is
        // issued.
        if (context.database
                .query("SELECT 1 FROM coupon_offers o JOIN coupon_templates t ON t.coupon_lib_id = o.coupon_lib_id"
                       " WHERE o.user_id = ?1 AND o.coupon_lib_id = ?2 AND t.branch_store_id = ?3",
                       {userId, libId, staff.branchStoreId()})
                .empty())
            throw badRequest("the coupon is not offered to the member");
        const std::int64_t now = context.now();
        // The coupon number is 60020000000000 plus one more than the highest row id:
        // 60020000000042 when the highest is 41, and 60020000000001 for an empty table, where
        // IFNULL supplies 0. It is computed inside the INSERT, so no other write can come between
        // reading the maximum and adding the row.
        context.database.execute(
            "INSERT INTO member_coupons (coupon_id, coupon_lib_id, user_id, branch_store_id, state, validity_from,"
            " validity_to) VALUES (printf('%014d', 60020000000000 + (SELECT IFNULL(MAX(id), 0) + 1 FROM"
            " member_coupons)), ?1, ?2, ?3, 1, ?4, ?5)",
            {libId, userId, staff.branchStoreId(), dayOf(now), dayOf(now + kValidityDays * 24 * 60 * 60)});
        // The number was made in SQL, so it is read back through the new row's id instead of being
        // computed a second time.
        auto issued = context.database.query("SELECT coupon_id FROM member_coupons WHERE id = ?1",
                                             {context.database.lastInsertRowId()});
        return successReply({{"id", issued.at(0).text("coupon_id")}});
    });

    routes.add(
        "GET", "/coupons/user/couponDetails/couponDetail", [](const SandboxRequest& request, RouteContext& context) {
            SignedInStaff staff = requireSignedInStaff(request, context);
            const std::string userId = request.requiredQuery("userId");
            requireOwnMember(staff, context, userId);
            // All three ids have to match, so a coupon of another member is answered as not found.
            auto coupons = context.database.query(
                std::string(kCouponSelect) + "WHERE c.coupon_id = ?1 AND c.coupon_lib_id = ?2 AND c.user_id = ?3",
                {request.requiredQuery("couponId"), request.requiredQuery("couponLibId"), userId});
            if (coupons.empty()) throw ReplyError(kNotFound, "no such coupon");
            return successReply(couponRecord(coupons[0], dayOf(context.now()), context));
        });

    routes.add("GET", "/coupons/user/couponDetails", [](const SandboxRequest& request, RouteContext& context) {
        SignedInStaff staff = requireSignedInStaff(request, context);
        requireOwnStore(staff, request.requiredQuery("storeId"));
        const std::string userId = request.requiredQuery("userId");
        requireOwnMember(staff, context, userId);
        const PageRequest page = requirePage(request);
        const std::string today = dayOf(context.now());
        // The count ignores paging, so the client learns the full number. COUNT without GROUP BY
        // gives one row even when nothing matches, which makes at(0) valid.
        const std::int64_t total =
            context.database
                .query("SELECT COUNT(*) AS n FROM member_coupons WHERE user_id = ?1 AND branch_store_id = ?2",
                       {userId, staff.branchStoreId()})
                .at(0)
                .integer("n");
        // A default nlohmann::json is null; starting with array() makes an empty page come out as
        // [].
        nlohmann::json list = nlohmann::json::array();
        // Ordering by the row id puts the newest coupon first and gives LIMIT and OFFSET a fixed
        // order; without it pages could repeat or miss coupons.
        for (const SqlRow& coupon : context.database.query(
                 std::string(kCouponSelect) +
                     "WHERE c.user_id = ?1 AND c.branch_store_id = ?2 ORDER BY c.id DESC LIMIT ?3 OFFSET ?4",
                 {userId, staff.branchStoreId(), page.size, page.offset()}))
            list.push_back(couponRecord(coupon, today, context));
        return successReply({{"couponDetailList", list}, {"page", pageRecord(page, total)}});
    });

    routes.add("POST", "/coupons/user/coupon/usage", [](const SandboxRequest& request, RouteContext& context) {
        SignedInStaff staff = requireSignedInStaff(request, context);
        requireOwnRecord(staff, request.requiredForm("employeeUserId"));
        const std::string userId = request.requiredForm("userId");
        requireOwnMember(staff, context, userId);
        auto coupons = context.database.query(
            "SELECT * FROM member_coupons WHERE coupon_id = ?1 AND coupon_lib_id = ?2 AND user_id = ?3",
            {request.requiredForm("couponId"), request.requiredForm("couponLibId"), userId});
        if (coupons.empty()) throw ReplyError(kNotFound, "no such coupon of the member");
        const SqlRow& coupon = coupons[0];
        const std::string today = dayOf(context.now());
        // The coupon has to be held and today within its dates, both ends included. This test and
        // the receipt checks come before the UPDATE, so a request they refuse leaves the coupon
        // held.
        if (coupon.integer("state") != kHeld || coupon.text("validity_from") > today ||
            coupon.text("validity_to") < today)
            throw badRequest("the coupon cannot be used today");
        const std::string transactionSn = request.requiredForm("transactionSn");
        if (transactionSn.empty()) throw badRequest("transactionSn is empty");
        const std::string receipt = request.requiredForm("receiptImgUrl");
        if (!isStoredReceipt(context, receipt)) throw badRequest("receiptImgUrl is no stored receipt picture");
        context.database.execute("UPDATE member_coupons SET state = ?1 WHERE id = ?2", {kUsed, coupon.integer("id")});
        const std::time_t time = static_cast<std::time_t>(context.now());
        std::tm parts{};
        gmtime_r(&time, &parts);
        char created[24];
        std::strftime(created, sizeof created, "%Y-%m-%d %H:%M:%S", &parts);
        // The receipt is saved in the form storedImage returns, not as the client sent it; the
        // list of verifications turns it back into an address with imageAddress.
        context.database.execute(
            "INSERT INTO coupon_verifications (coupon_id, coupon_lib_id, employee_user_id, branch_store_id,"
            " member_user_id, transaction_sn, receipt_img_url, create_date) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)",
            {coupon.text("coupon_id"), coupon.text("coupon_lib_id"), staff.userId(), staff.branchStoreId(), userId,
             transactionSn, storedImage(receipt, context.imageBaseURL), std::string(created)});
        return successReply();
    });

    routes.add("GET", "/coupons/couponsUsed", [](const SandboxRequest& request, RouteContext& context) {
        SignedInStaff staff = requireSignedInStaff(request, context);
        requireOwnStore(staff, request.requiredQuery("storeId"));
        const PageRequest page = requirePage(request);
        const std::int64_t total = context.database
                                       .query(
                                           "SELECT COUNT(*) AS n FROM coupon_verifications"
                                           " WHERE employee_user_id = ?1 AND branch_store_id = ?2",
                                           {staff.userId(), staff.branchStoreId()})
                                       .at(0)
                                       .integer("n");
        nlohmann::json list = nlohmann::json::array();
        // The LEFT JOINs keep a verification whose template, store, member or employee row is
        // gone, so the list stays in step with the total, which counts coupon_verifications alone.
        // The aliases keep the joined name columns apart.
        for (const SqlRow& used : context.database.query(
                 "SELECT v.*, t.name AS coupon_name, s.name AS store_name, m.patient_name AS member_name,"
                 " e.real_name FROM coupon_verifications v"
                 " LEFT JOIN coupon_templates t ON t.coupon_lib_id = v.coupon_lib_id"
                 " LEFT JOIN branch_stores s ON s.id = v.branch_store_id"
                 " LEFT JOIN members m ON m.user_id = v.member_user_id"
                 " LEFT JOIN employees e ON e.user_id = v.employee_user_id"
                 " WHERE v.employee_user_id = ?1 AND v.branch_store_id = ?2 ORDER BY v.id DESC LIMIT ?3 OFFSET ?4",
                 {staff.userId(), staff.branchStoreId(), page.size, page.offset()}))
            list.push_back({
                {"couponLibId", used.text("coupon_lib_id")},
                {"couponName", used.text("coupon_name")},
                {"couponId", used.text("coupon_id")},
                {"receiptImgUrl", imageAddress(used.text("receipt_img_url"), context.imageBaseURL)},
                {"createDate", used.text("create_date")},
                {"transactionSn", used.text("transaction_sn")},
                {"branchStoreName", used.text("store_name")},
                {"userName", used.text("member_name")},
                {"employeeRealName", used.text("real_name")},
            });
        return successReply({{"couponUsedList", list}, {"page", pageRecord(page, total)}});
    });

    // A template's pages: its terms ("优惠详情") and its products ("产品介绍").
    routes.addOutside("/sandbox-pages/coupons", [](const SandboxRequest& request, RouteContext& context) {
        auto rows = context.database.query("SELECT name, description FROM coupon_templates WHERE coupon_lib_id = ?1",
                                           {request.optionalQuery("lib").value_or("")});
        const std::string part = request.optionalQuery("part").value_or("");
        // With part limited to two values here, the choice below can treat anything but "terms" as
        // products.
        if (rows.empty() || (part != "terms" && part != "products")) return webPage(404, "no such coupon page", "");
        const std::string name = rows[0].text("name");
        return part == "terms" ? webPage(200, name + " 优惠详情", rows[0].text("description") + "，每人限用一张。")
                               : webPage(200, name + " 产品介绍", "适用产品以门店陈列为准，详情请咨询店员。");
    });
}

const RouteRegistration registered("coupons", addCouponRoutes);

}  // namespace

}  // namespace sandbox

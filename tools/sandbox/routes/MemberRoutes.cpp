// Member information and the store's member list, for the staff of the
// member's branch store, and the member's nutrition page.

#include "restcodes/ErrorCode.h"
#include "tools/sandbox/ImageStorage.h"
#include "tools/sandbox/SandboxRoutes.h"
#include "tools/sandbox/SignedInStaff.h"

namespace sandbox {

namespace {

void addMemberRoutes(SandboxRoutes& routes) {
    routes.add("GET", "/users/userInfo/patientInfo", [](const SandboxRequest& request, RouteContext& context) {
        SignedInStaff staff = requireSignedInStaff(request, context);
        const std::string userName = request.requiredQuery("userName");
        // Members of other branch stores are not found, as if they did not exist.
        auto rows = context.database.query("SELECT * FROM members WHERE user_name = ?1 AND branch_store_id = ?2",
                                           {userName, staff.branchStoreId()});
        if (rows.empty()) throw ReplyError(ErrorCode::notFound, "会员不存在");
        const SqlRow& member = rows[0];
        return successReply({
            {"patientId", member.text("patient_id")},
            {"patientName", member.text("patient_name")},
            {"patientId2", member.text("patient_id2")},
            {"patientName2", member.text("patient_name2")},
            {"userId", member.text("user_id")},
            {"telephone", member.text("telephone")},
            {"headImgUrl", imageAddress(member.text("head_img_url"), context.imageBaseURL)},
        });
    });

    routes.add("GET", "/friends/patients", [](const SandboxRequest& request, RouteContext& context) {
        // The messaging lists name the store alone.
        SignedInStaff staff = requireStaffOfNamedStore(request, context);
        const std::string storeId = request.requiredQuery("branchStoreId");
        requireOwnStore(staff, storeId);
        // Page 0 or none: the whole list; page N: the Nth page of "size"
        // members (size 0 or none: the server's page of 5).
        const std::int64_t page =
            request.optionalQuery("currentPage") ? request.requiredQueryInteger("currentPage", 0, 1'000'000) : 0;
        std::int64_t size = request.optionalQuery("size") ? request.requiredQueryInteger("size", 0, 100) : 0;
        if (size == 0) size = 5;
        nlohmann::json patients = nlohmann::json::array();
        for (const SqlRow& member : context.database.query(
                 "SELECT m.user_id, m.user_name, m.patient_name, m.head_img_url, m.telephone, COALESCE(a.account, '') "
                 "AS voip"
                 " FROM members m LEFT JOIN im_member_accounts a ON a.member_user_id = m.user_id"
                 " WHERE m.branch_store_id = ?1 ORDER BY m.user_id LIMIT ?2 OFFSET ?3",
                 {storeId, page == 0 ? std::int64_t{-1} : size, page == 0 ? std::int64_t{0} : (page - 1) * size})) {
            // The messaging screens read the IM account, picture, telephone number and user id too; a
            // missing name, picture or telephone number is null.
            auto orNull = [](const std::string& text) {
                return text.empty() ? nlohmann::json() : nlohmann::json(text);
            };
            patients.push_back({{"userName", member.text("user_name")},
                                {"patientName", orNull(member.text("patient_name"))},
                                {"voipAccount", member.text("voip")},
                                {"headImgUrl", orNull(imageAddress(member.text("head_img_url"), context.imageBaseURL))},
                                {"telephone", orNull(member.text("telephone"))},
                                {"userId", member.text("user_id")}});
        }
        return successReply({{"patientList", patients}});
    });

    // The member's nutrition page, which the application opens over plain HTTP.
    routes.addOutside("/hcms/wechat/nutrition.do", [](const SandboxRequest& request, RouteContext& context) {
        const std::string patientId = request.optionalQuery("patientId").value_or("");
        auto rows = context.database.query(
            "SELECT CASE WHEN patient_id = ?1 THEN patient_name ELSE patient_name2 END AS name FROM members"
            " WHERE ?1 != '' AND (patient_id = ?1 OR patient_id2 = ?1)",
            {patientId});
        if (rows.empty()) return webPage(404, "no such patient", "");
        return webPage(200, rows[0].text("name") + "的营养方案", "早餐：燕麦粥一碗，鸡蛋一个；午餐：糙米饭，清蒸鱼，时蔬；"
                                                               "晚餐：杂粮粥，豆腐，凉拌青菜。每日饮水1500毫升以上。");
    });
}

const RouteRegistration registered("members", addMemberRoutes);

}  // namespace

}  // namespace sandbox

// Member information and the store's member list, for the staff of the
// member's branch store.

#include "restcodes/ErrorCode.h"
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
        if (rows.empty()) throw ReplyError(ErrorCode::notFound, "no such member");
        const SqlRow& member = rows[0];
        return successReply({
            {"patientId", member.text("patient_id")},
            {"patientName", member.text("patient_name")},
            {"patientId2", member.text("patient_id2")},
            {"patientName2", member.text("patient_name2")},
            {"userId", member.text("user_id")},
            {"telephone", member.text("telephone")},
            {"headImgUrl", member.text("head_img_url")},
        });
    });

    routes.add("GET", "/friends/patients", [](const SandboxRequest& request, RouteContext& context) {
        SignedInStaff staff = requireSignedInStaff(request, context);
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
            // The messaging screens read the IM account, picture, telephone number and user id too (null: none).
            auto orNull = [](const std::string& text) {
                return text.empty() ? nlohmann::json() : nlohmann::json(text);
            };
            patients.push_back({{"userName", member.text("user_name")},
                                {"patientName", member.text("patient_name")},
                                {"voipAccount", member.text("voip")},
                                {"headImgUrl", orNull(member.text("head_img_url"))},
                                {"telephone", orNull(member.text("telephone"))},
                                {"userId", member.text("user_id")}});
        }
        return successReply({{"patientList", patients}});
    });
}

const RouteRegistration registered("members", addMemberRoutes);

}  // namespace

}  // namespace sandbox

// Member information and the store's member list, for the staff of the
// member's branch store.

#include "app/ui/util/ErrorCode.h"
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
        nlohmann::json patients = nlohmann::json::array();
        for (const SqlRow& member : context.database.query(
                 "SELECT user_name, patient_name FROM members WHERE branch_store_id = ?1 ORDER BY user_id",
                 {storeId})) {
            patients.push_back({{"userName", member.text("user_name")}, {"patientName", member.text("patient_name")}});
        }
        return successReply({{"patientList", patients}});
    });
}

const RouteRegistration registered("members", addMemberRoutes);

}  // namespace

}  // namespace sandbox

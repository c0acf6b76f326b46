// Member information for the staff of the member's branch store.

#include "app/ui/util/ErrorCode.h"
#include "tools/sandbox/SandboxRoutes.h"

namespace sandbox {

void addMemberRoutes(SandboxRoutes& routes, RouteContext& context) {
    SandboxDatabase& db = context.database;

    routes.add("GET", "/users/userInfo/patientInfo", [&db](const SandboxRequest& request) {
        SqlRow staff = requireSignedInStaff(request, db);
        const std::string userName = request.requiredQuery("userName");
        // Members of other branch stores are not found, as if they did not exist.
        auto rows = db.query("SELECT * FROM members WHERE user_name = ?1 AND branch_store_id = ?2",
                             {userName, staff.text("branch_store_id")});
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
}

}  // namespace sandbox

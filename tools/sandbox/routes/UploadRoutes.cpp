// Upload tokens of the picture storage. The sandbox grants a token, a file
// name and the address the picture will have; it stores no pictures itself.

#include "tools/sandbox/Credentials.h"
#include "tools/sandbox/SandboxRoutes.h"
#include "tools/sandbox/SignedInStaff.h"

#include <set>

namespace sandbox {

namespace {

void addUploadRoutes(SandboxRoutes& routes) {
    routes.add("GET", "/images/qiniu/upToken", [](const SandboxRequest& request, RouteContext& context) {
        requireSignedInStaff(request, context);
        const std::string patientId = request.requiredQuery("patientId");
        // 1 head image, 2 health-profile picture, 4 certificate, 5 receipt photo.
        static const std::set<std::int64_t> kTypes{1, 2, 4, 5};
        const std::int64_t type = request.requiredQueryInteger("type", 1, 5);
        if (patientId.empty() || !kTypes.contains(type)) throw badRequest("bad upload request");
        const std::string imgName = std::to_string(type) + "-" + randomHex(12) + ".jpg";
        return successReply({
            {"uptoken", randomHex(20)},
            {"imgName", imgName},
            {"imgUrl", context.imageBaseURL + imgName},
        });
    });
}

const RouteRegistration registered("uploads", addUploadRoutes);

}  // namespace

}  // namespace sandbox

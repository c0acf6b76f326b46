// Upload tokens of the picture storage (ImageStorage.h): a token, the file
// name to store the picture under and the address it will have. The grant is
// kept until the storage takes the picture.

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
        const std::string token = randomHex(20);
        context.database.execute(
            "INSERT INTO upload_grants (token, img_name, type, patient_id) VALUES (?1, ?2, ?3, ?4)",
            {token, imgName, type, patientId});
        return successReply({
            {"uptoken", token},
            {"imgName", imgName},
            {"imgUrl", context.imageBaseURL + imgName},
        });
    });
}

const RouteRegistration registered("uploads", addUploadRoutes);

}  // namespace

}  // namespace sandbox

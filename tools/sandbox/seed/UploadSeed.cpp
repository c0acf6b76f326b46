// The picture storage: the upload tokens granted and not yet used, and the
// pictures stored, with the certificate photo of the licensed pharmacist.

#include "tools/sandbox/ImageStorage.h"
#include "tools/sandbox/SandboxSeeds.h"

namespace sandbox {

namespace {

const char* const kSchema[] = {
    R"(CREATE TABLE upload_grants (
        token TEXT PRIMARY KEY,
        img_name TEXT NOT NULL,
        type INTEGER NOT NULL,
        patient_id TEXT NOT NULL))",
    R"(CREATE TABLE stored_images (
        img_name TEXT PRIMARY KEY,
        data TEXT NOT NULL))",  // base64
};

// An 8 by 8 picture in the application's blue.
const char* const kCertificatePng =
    "iVBORw0KGgoAAAANSUhEUgAAAAgAAAAICAIAAABLbSncAAAAEUlEQVR4nGPQOvIbK2IYWhIAkEl6QbRZNRcAAAAASUVORK5CYII=";

void insertCertificate(SeedContext& seed) {
    const std::string name = "4-certificate-13800000004.png";
    seed.database.execute("INSERT INTO stored_images (img_name, data) VALUES (?1, ?2)", {name, kCertificatePng});
    seed.database.execute("UPDATE employees SET certificate_img_url = ?1 WHERE user_name = '13800000004'",
                          {kStoredImagePrefix + name});
}

const SeedRegistration registration(
    {"picture-storage", kFeatureData, {std::begin(kSchema), std::end(kSchema)}, insertCertificate});

}  // namespace

}  // namespace sandbox

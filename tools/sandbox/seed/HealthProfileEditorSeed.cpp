// The members the health profile editor is shown with: member 13900000002's
// patient 30003 without profile data (height and weight 0, no birthday), and
// the case photos, kept in the picture storage, of member 13900000001's
// patient 30001 (two), member 13900000004's patient 30005 (three) and member
// 13900000005's patient 30006 (four).

#include "tools/sandbox/ImageStorage.h"
#include "tools/sandbox/SandboxSeeds.h"

#include <string>

namespace sandbox {

namespace {

// 8 by 8 pictures in red, green, blue and yellow.
const char* const kCasePhotos[] = {
    "iVBORw0KGgoAAAANSUhEUgAAAAgAAAAICAYAAADED76LAAAAEklEQVR42mM4ERDwHx9mGBkKADgJmcGHSCGhAAAAAElFTkSuQmCC",
    "iVBORw0KGgoAAAANSUhEUgAAAAgAAAAICAYAAADED76LAAAAEklEQVR42mMIWBD1Hx9mGBkKADWNkkEmuc67AAAAAElFTkSuQmCC",
    "iVBORw0KGgoAAAANSUhEUgAAAAgAAAAICAYAAADED76LAAAAEklEQVR42mOIyjvxHx9mGBkKACvUo8HDblcLAAAAAElFTkSuQmCC",
    "iVBORw0KGgoAAAANSUhEUgAAAAgAAAAICAYAAADED76LAAAAE0lEQVR42mO4tMXmPz7MMDIUAADlbrBBL1RjYQAAAABJRU5ErkJggg==",
};

void insertCasePhotos(SeedContext& seed, const std::string& patientId, int count) {
    for (int i = 0; i < count; ++i) {
        const std::string name = "2-case-" + patientId + "-" + std::to_string(i + 1) + ".png";
        seed.database.execute("INSERT INTO stored_images (img_name, data) VALUES (?1, ?2)", {name, kCasePhotos[i]});
        seed.database.execute(
            "INSERT INTO patient_images (patient_id, type, img_url, create_date) VALUES (?1, 1, ?2, ?3)",
            {patientId, kStoredImagePrefix + name, "2026-11-0" + std::to_string(i + 1) + " 09:00:00"});
    }
}

void insertEditorData(SeedContext& seed) {
    seed.database.execute(
        "INSERT INTO health_profile_values (patient_id, key, value) VALUES ('30003', 'height', '0'),"
        " ('30003', 'weight', '0')");
    seed.database.execute("UPDATE patient_base_infos SET birthday = '' WHERE patient_id = '30003'");
    insertCasePhotos(seed, "30001", 2);
    insertCasePhotos(seed, "30005", 3);
    insertCasePhotos(seed, "30006", 4);
}

const SeedRegistration registration({"health-profile-editor", kFeatureData + 2, {}, insertEditorData});

}  // namespace

}  // namespace sandbox

// The pictures the other seeds name: every seeded "sandbox-image:NAME"
// address (members' and staff members' head images, case photos, article
// and lesson pictures) gets a sample picture in the storage, so that each
// loads from the sandbox. It runs after the features' own seeds.

#include "tools/sandbox/ImageStorage.h"
#include "tools/sandbox/SandboxSeeds.h"

#include <functional>
#include <string>

namespace sandbox {

namespace {

// The columns that hold picture addresses.
const char* const kPictureColumns[][2] = {
    {"members", "head_img_url"},         {"employees", "head_img_url"},  {"employees", "certificate_img_url"},
    {"patient_images", "img_url"},       {"msg_articles", "img_url"},    {"knowledge_lessons", "img_name"},
    {"coupon_templates", "img_url"},     {"msg_colleagues", "head_img_url"},
};

void storeNamedPictures(SeedContext& seed) {
    const std::string prefix = kStoredImagePrefix;
    for (const auto& [table, column] : kPictureColumns) {
        const std::string sql = std::string("SELECT DISTINCT ") + column + " AS address FROM " + table + " WHERE " +
                                column + " LIKE 'sandbox-image:%' AND substr(" + column + ", " +
                                std::to_string(prefix.size() + 1) +
                                ") NOT IN (SELECT img_name FROM stored_images)";
        for (const SqlRow& row : seed.database.query(sql)) {
            const std::string name = row.text("address").substr(prefix.size());
            // A colour of its own for each picture, from its name.
            const auto colour = static_cast<std::uint32_t>(std::hash<std::string>{}(name) & 0xFFFFFF);
            storeSamplePicture(seed.database, name, colour);
        }
    }
}

const SeedRegistration registration({"sample-pictures", kLastSeed, {}, storeNamedPictures});

}  // namespace

}  // namespace sandbox

// The base information (gender, birthday, telephone) of the patients the
// sandbox knows: the staff members' own patient records, some with gender and
// birthday and some without, and the members' patients.

#include "tools/sandbox/SandboxSeeds.h"

namespace sandbox {

namespace {

const char* const kBaseInfosTable = R"(CREATE TABLE patient_base_infos (
    patient_id TEXT PRIMARY KEY,
    sex INTEGER NOT NULL DEFAULT 0,
    birthday TEXT NOT NULL DEFAULT '',
    telephone TEXT NOT NULL DEFAULT '',
    update_time TEXT NOT NULL DEFAULT ''))";

void insertBaseInfos(SeedContext& seed) {
    SandboxDatabase& db = seed.database;
    // Every patient gets a record; a few staff members and members have gender and birthday.
    db.execute(
        "INSERT INTO patient_base_infos (patient_id, telephone)"
        " SELECT patient_id, telephone FROM employees WHERE patient_id != ''");
    db.execute(
        "INSERT INTO patient_base_infos (patient_id, telephone)"
        " SELECT patient_id, telephone FROM members WHERE patient_id != ''"
        " UNION SELECT patient_id2, '' FROM members WHERE patient_id2 != ''");
    db.execute(
        "UPDATE patient_base_infos SET sex = 1, birthday = '1985-03-09' WHERE patient_id ="
        " (SELECT patient_id FROM employees WHERE user_name = ?1)",
        {seed.demoAccount.phone});
    db.execute(
        "UPDATE patient_base_infos SET sex = 2, birthday = '1990-07-01' WHERE patient_id IN"
        " (SELECT patient_id FROM employees WHERE user_name IN ('13800000004', '13800000001'))");
    db.execute("UPDATE patient_base_infos SET sex = 2, birthday = '1962-11-20' WHERE patient_id = '30001'");
}

const SeedRegistration registration({"patient-base-infos", kFeatureData, {kBaseInfosTable}, insertBaseInfos});

}  // namespace

}  // namespace sandbox

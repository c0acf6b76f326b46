// The members' health profiles, case photos and measurement histories:
// member 13900000001's patients 30001 (flags set and unset, a labour level,
// a head image) and 30002 (histories of several types, type 3 empty), and
// 30003 without any category key.

#include "tools/sandbox/SandboxSeeds.h"

namespace sandbox {

namespace {

// Creates the tables for profile values, patient images and measurement histories and fills them
// with fixed rows through one registered seed. A profile is a set of key and text pairs, so a
// missing key is a different case from a stored '0'. The editor seed in
// HealthProfileEditorSeed.cpp creates no tables and adds its own rows to the first two, so a
// column change here must fit its statements too.
const char* const kProfileValuesTable = R"(CREATE TABLE health_profile_values (
    patient_id TEXT NOT NULL,
    key TEXT NOT NULL,
    value TEXT NOT NULL,
    PRIMARY KEY (patient_id, key)))";

// The type column keeps two kinds of picture apart: the head image below has type 2, the case
// photos of the editor seed have type 1.
const char* const kImagesTable = R"(CREATE TABLE patient_images (
    id INTEGER PRIMARY KEY,
    patient_id TEXT NOT NULL,
    type INTEGER NOT NULL,
    img_url TEXT NOT NULL,
    create_date TEXT NOT NULL))";

const char* const kHistoriesTable = R"(CREATE TABLE health_histories (
    id INTEGER PRIMARY KEY,
    patient_id TEXT NOT NULL,
    type INTEGER NOT NULL,
    value TEXT NOT NULL,
    create_date TEXT NOT NULL))";

void insertHealthData(SeedContext& seed) {
    SandboxDatabase& db = seed.database;
    // The flags agree within each group: neverHaveHtn '1' goes with every isHavingHtn flag at '0',
    // while neverHaveDm '0' goes with isHavingDm2 at '1'. The primary key allows one value per
    // patient and key, so repeating a pair here makes the whole insert fail.
    db.execute(
        "INSERT INTO health_profile_values (patient_id, key, value) VALUES"
        " ('30001', 'height', '170'), ('30001', 'weight', '62.5'), ('30001', 'msCardId', 'VM-30001'),"
        " ('30001', 'relativePhone', '13900000011'), ('30001', 'labourLevel', '2'),"
        " ('30001', 'neverDrinkSmoke', '0'), ('30001', 'isSmoke', '1'), ('30001', 'isDrink', '0'),"
        " ('30001', 'neverHaveDevice', '0'), ('30001', 'isHavingBpDevice', '1'), ('30001', 'isHavingBsDevice', '0'),"
        " ('30001', 'neverHaveDm', '0'), ('30001', 'isHavingDmFhod', '1'), ('30001', 'isHavingDm1', '0'),"
        " ('30001', 'isHavingDm2', '1'), ('30001', 'isHavingDmG', '0'), ('30001', 'isHavingDmS', '0'),"
        " ('30001', 'neverHaveHtn', '1'), ('30001', 'isHavingHtnP', '0'), ('30001', 'isHavingHtnS', '0'),"
        " ('30001', 'isHavingHtnFfoh', '0'), ('30001', 'neverTakeDrugs', '0'), ('30001', 'isTakingAhds', '1'),"
        " ('30002', 'height', '158'), ('30002', 'weight', '0'), ('30002', 'labourLevel', '1'),"
        " ('30002', 'neverDrinkSmoke', '1'), ('30002', 'isSmoke', '0'), ('30002', 'isDrink', '0'),"
        " ('30002', 'neverHaveMah', '0'), ('30002', 'isHavingMahAs', '1')");
    db.execute(
        "INSERT INTO patient_images (patient_id, type, img_url, create_date) VALUES"
        " ('30001', 2, 'sandbox-image:s/head-30001.png', '2026-04-12 10:31:00')");
    // Dates are 14 digits without separators, unlike those of the images, so comparing them as
    // text also orders them by time. The three type 5 rows of 30002 go in newest first, which
    // means that ascending ids do not give ascending dates.
    db.execute(
        "INSERT INTO health_histories (patient_id, type, value, create_date) VALUES"
        " ('30002', 5, '5.6', '20261201080500'), ('30002', 5, '6.1', '20261115073000'),"
        " ('30002', 5, '7', '20261020074500'), ('30002', 1, '7', '20261130090000'),"
        " ('30002', 2, '4.8', '20261130090000'), ('30002', 4, '1.2', '20261130090000'),"
        " ('30002', 6, '2.9', '20261130090000'), ('30001', 5, '6.4', '20261210081000'),"
        " ('30001', 1, '6.5', '20261201090000')");
}

const SeedRegistration registration(
    {"health-data", kFeatureData + 1, {kProfileValuesTable, kImagesTable, kHistoriesTable}, insertHealthData});

}  // namespace

}  // namespace sandbox

// The network meters the sandbox knows by device number, some bound to
// members, and the glucose readings uploaded from the Bluetooth meter.

#include "tools/sandbox/SandboxSeeds.h"

namespace sandbox {

namespace {

const char* const kMetersTable = R"(CREATE TABLE gprs_meters (
    imei TEXT PRIMARY KEY,
    type INTEGER NOT NULL,
    patient_id TEXT))";

const char* const kReadingsTable = R"(CREATE TABLE glucose_readings (
    id INTEGER PRIMARY KEY,
    patient_id TEXT NOT NULL,
    employee_user_id TEXT NOT NULL,
    acquisition_time TEXT NOT NULL,
    tenths INTEGER NOT NULL,  -- the value in tenths of mmol/L
    stage INTEGER NOT NULL,
    imei TEXT NOT NULL,
    status INTEGER NOT NULL))";

void insertMeters(SeedContext& seed) {
    seed.database.execute(
        "INSERT INTO gprs_meters (imei, type, patient_id) VALUES"
        " ('08600000000001', 1, NULL), ('08600000000002', 1, NULL),"
        " ('2005300001', 1, '30001'), ('2005300002', 1, NULL),"
        " ('4270000001', 2, NULL), ('4270000002', 2, NULL), ('4270000000010', 2, NULL), ('42700050', 2, NULL),"
        " ('4270000003', 2, '30003')");
}

const SeedRegistration registration({"devices", kFeatureData, {kMetersTable, kReadingsTable}, insertMeters});

}  // namespace

}  // namespace sandbox

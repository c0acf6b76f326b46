/*
 * Stores unsent glucose readings in one SQLite table. Every access goes through open(), which
 * opens the database if needed and creates the table, so callers need no setup call. keep() gives
 * a reading its row id, and that id is what remove() later deletes by.
 */
#include "app/devices/GlucoseReading.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/Settings.h"

namespace devices {

std::string deviceImei() { return platform::Settings::shared().string("GLUCOSE_METER_IMEI", "5A3C0F9D12E4B786"); }

bool GlucoseReadingDao::open() {
    if (!db()->isOpen() && !db()->open()) return false;
    // IF NOT EXISTS lets this run before every access; an existing table and its rows stay as they
    // are.
    return db()->executeUpdate(
        "CREATE TABLE IF NOT EXISTS glucose_readings_unsent (id INTEGER PRIMARY KEY AUTOINCREMENT,"
        " patient_id TEXT NOT NULL, stage INTEGER NOT NULL, value REAL NOT NULL, measure_time TEXT NOT NULL,"
        " imei TEXT NOT NULL)");
}

// The id passed in is not stored, since SQLite assigns one. When storing fails the reading comes
// back unchanged, so the caller can still send it.
GlucoseReading GlucoseReadingDao::keep(GlucoseReading reading) {
    if (!open() || !db()->executeUpdate("INSERT INTO glucose_readings_unsent (patient_id, stage, value, measure_time,"
                                        " imei) VALUES (?, ?, ?, ?, ?)",
                                        {reading.patientId, reading.stage, static_cast<double>(reading.value),
                                         reading.measureTime, reading.imei})) {
        platform::Log::error("a glucose reading could not be kept");
        return reading;
    }
    // last_insert_rowid() belongs to the connection, so it must follow the insert before any other
    // insert there.
    auto rows = db()->executeQuery("SELECT last_insert_rowid() AS id");
    if (!rows.empty()) reading.localId = rows[0].integer("id");
    return reading;
}

std::vector<GlucoseReading> GlucoseReadingDao::kept() {
    std::vector<GlucoseReading> readings;
    if (!open()) return readings;
    for (const auto& row : db()->executeQuery("SELECT * FROM glucose_readings_unsent ORDER BY id")) {
        GlucoseReading reading;
        reading.localId = row.integer("id");
        reading.patientId = row.text("patient_id");
        reading.stage = row.integer("stage");
        const auto& value = row["value"];
        // The float was widened to double for storage, so narrowing it restores the same value; a
        // column holding no double reads as 0.
        reading.value = static_cast<float>(std::holds_alternative<double>(value) ? std::get<double>(value) : 0.0);
        reading.measureTime = row.text("measure_time");
        reading.imei = row.text("imei");
        readings.push_back(reading);
    }
    return readings;
}

void GlucoseReadingDao::remove(std::int64_t localId) {
    if (open()) db()->executeUpdate("DELETE FROM glucose_readings_unsent WHERE id = ?", {localId});
}

}  // namespace devices

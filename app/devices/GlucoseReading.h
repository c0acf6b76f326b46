#pragma once
// One blood-glucose reading on its way to the server, and the readings kept
// in the application's database until the server has accepted them.

#include "app/core/BaseDao.h"

#include <cstdint>
#include <string>
#include <vector>

namespace devices {

struct GlucoseReading {
    std::int64_t localId = 0;  // the row in the application's database
    std::string patientId;     // the current patient when the result came
    std::int64_t stage = 0;    // meal time 1 to 4
    float value = 0;           // mmol/L
    std::string measureTime;   // "yyyyMMddHHmmss"
    std::string imei;          // the device identifier sent with it (deviceImei)

    bool operator==(const GlucoseReading&) const = default;
};

// The fixed device identifier every reading is sent with, whatever meter
// took it: the setting GLUCOSE_METER_IMEI, 16 upper-case hexadecimal
// characters, the same on every phone.
std::string deviceImei();

class GlucoseReadingDao : public BaseDao {
public:
    // Keeps the reading and answers it with its local id.
    GlucoseReading keep(GlucoseReading reading);
    // The kept readings, oldest first.
    std::vector<GlucoseReading> kept();
    void remove(std::int64_t localId);

private:
    bool open();
};

}  // namespace devices

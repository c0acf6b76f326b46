#pragma once
// POST /measurements/bss/bluetoothBss: one glucose reading, answered with the
// id of the stored reading and its grade ("status" 1 to 4, 0 when missing).
//
// The reading is kept in the application's database before it is sent and
// let go when the server has accepted or refused it; after a failed
// connection it stays kept, to be sent again. A reading in flight is not sent
// a second time. The reply goes to the business logic that sent the reading
// (held weakly), if any, not to whichever asked last.

#include "app/core/BaseEngine.h"
#include "app/devices/GlucoseReading.h"

#include <cstdint>
#include <memory>
#include <set>
#include <string>

namespace devices {

class MeasureResultUploadEngineDelegate {
public:
    virtual ~MeasureResultUploadEngineDelegate() = default;
    virtual void uploadBloodGlucoseFinished(const std::string& readingId, std::int64_t status) = 0;
};

class MeasureResultUploadEngine : public BaseEngine {
public:
    using BaseEngine::BaseEngine;

    static const std::shared_ptr<MeasureResultUploadEngine>& sharedInstance();

    // Sends the kept reading unless it is in flight already; false then.
    bool saveBloodGlucose(const GlucoseReading& reading, std::weak_ptr<MeasureResultUploadEngineDelegate> requester);
    bool isInFlight(std::int64_t localId) const { return inFlight_.count(localId) != 0; }

private:
    std::set<std::int64_t> inFlight_;
};

}  // namespace devices

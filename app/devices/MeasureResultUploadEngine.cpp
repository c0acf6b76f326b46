/*
 * Posts readings as forms and settles each one by its local id. The id sits in inFlight_ from the
 * moment of sending until either reply handler runs, and the stored row is deleted there when the
 * outcome is final.
 */
#include "app/devices/MeasureResultUploadEngine.h"

#include "app/core/UserInfo.h"

#include <cstdio>

namespace devices {

const std::shared_ptr<MeasureResultUploadEngine>& MeasureResultUploadEngine::sharedInstance() {
    // One instance serves all callers, so they share one inFlight_ set; the reply handlers capture
    // the raw this and need the engine to outlive its requests.
    static const std::shared_ptr<MeasureResultUploadEngine> instance =
        std::make_shared<MeasureResultUploadEngine>(HOST_NAME());
    return instance;
}

bool MeasureResultUploadEngine::saveBloodGlucose(const GlucoseReading& reading,
                                                 std::weak_ptr<MeasureResultUploadEngineDelegate> requester) {
    // insert() reports false in its second member when the id is already there, so check and mark
    // are one step.
    if (!inFlight_.insert(reading.localId).second) return false;
    platform::QueryItems form = {{"patientId", reading.patientId}};
    const UserInfo& user = UserInfo::sharedInstance();
    if (auto userId = user.userId()) form.emplace_back("employeeUserId", *userId);
    if (auto storeId = user.branchStoreId()) form.emplace_back("branchStoreId", *storeId);
    char value[32];
    // %g keeps six significant digits, which hides float noise: 5.6f widens to about 5.5999999 and
    // is sent as "5.6".
    std::snprintf(value, sizeof value, "%g", static_cast<double>(reading.value));
    form.emplace_back("acquisitionTime", reading.measureTime);
    form.emplace_back("bloodsugar", value);
    form.emplace_back("stage", std::to_string(reading.stage));
    form.emplace_back("imei", reading.imei);
    sendRequest(
        {.method = platform::HTTPMethod::POST, .path = "/measurements/bss/bluetoothBss", .parameters = form},
        [this, reading, requester](const JsonValue& reply) {
            inFlight_.erase(reading.localId);
            GlucoseReadingDao().remove(reading.localId);
            if (auto delegate = requester.lock())
                delegate->uploadBloodGlucoseFinished(reply["id"].stringValue(), reply["status"].integerValue());
        },
        [this, reading](const ReplyFailure& failure) {
            // The mark is cleared on failure too, or a later resend of this reading would be
            // turned away.
            inFlight_.erase(reading.localId);
            // A refused reading would be refused again.
            if (failure.kind == ReplyFailure::Kind::Refused) GlucoseReadingDao().remove(reading.localId);
        });
    return true;
}

}  // namespace devices

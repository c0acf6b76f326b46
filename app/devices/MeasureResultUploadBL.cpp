/*
 * Turns a measured result into a stored reading and hands it to the shared engine, then passes the
 * engine's answer on to the delegate.
 */
#include "app/devices/MeasureResultUploadBL.h"

#include "app/core/MemberInfo.h"

namespace devices {

void MeasureResultUploadBL::saveBloodGlucose(std::int64_t stage, float value, const std::string& measureTime) {
    auto patientId = MemberInfo::sharedMemberInfo().memberCurrentPatientId();
    if (!patientId || patientId->empty()) return;
    // Storing comes first because the engine tracks the reading by the local id that keep() fills
    // in.
    GlucoseReading reading = GlucoseReadingDao().keep({0, *patientId, stage, value, measureTime, deviceImei()});
    MeasureResultUploadEngine::sharedInstance()->saveBloodGlucose(reading, weak_from_this());
}

void MeasureResultUploadBL::resendKept() {
    // Readings still in flight are skipped by the engine itself.
    for (const auto& reading : GlucoseReadingDao().kept())
        MeasureResultUploadEngine::sharedInstance()->saveBloodGlucose(reading, {});
}

void MeasureResultUploadBL::uploadBloodGlucoseFinished(const std::string& readingId, std::int64_t status) {
    if (auto delegate = this->delegate()) delegate->saveBloodGlucoseFinished(readingId, status);
}

}  // namespace devices

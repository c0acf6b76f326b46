#include "app/devices/MeasureResultUploadBL.h"

#include "app/core/MemberInfo.h"

namespace devices {

std::optional<GlucoseReading> MeasureResultUploadBL::saveBloodGlucose(std::int64_t stage, float value,
                                                                      const std::string& measureTime) {
    auto patientId = MemberInfo::sharedMemberInfo().memberCurrentPatientId();
    if (!patientId || patientId->empty()) return std::nullopt;
    GlucoseReading reading = GlucoseReadingDao().keep({0, *patientId, stage, value, measureTime, deviceImei()});
    resend(reading);
    return reading;
}

void MeasureResultUploadBL::resend(const GlucoseReading& reading) {
    MeasureResultUploadEngine::sharedInstance()->saveBloodGlucose(reading, weak_from_this());
}

void MeasureResultUploadBL::resendKept() {
    for (const auto& reading : GlucoseReadingDao().kept()) resend(reading);
}

void MeasureResultUploadBL::uploadBloodGlucoseFinished(const GlucoseReading& reading, const std::string& readingId,
                                                       std::int64_t status) {
    if (auto delegate = this->delegate()) delegate->saveBloodGlucoseFinished(reading, readingId, status);
}

void MeasureResultUploadBL::uploadBloodGlucoseFailed(const GlucoseReading& reading, bool refused) {
    if (auto delegate = this->delegate()) delegate->saveBloodGlucoseFailed(reading, refused);
}

}  // namespace devices

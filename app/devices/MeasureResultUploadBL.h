#pragma once
// The business logic of glucose readings: a result becomes a reading of the
// current patient (taken when the result arrives), kept in the application's
// database and sent; a reading that could not be sent stays kept and is sent
// again when asked (the measuring screen asks as it opens), one the server
// refused is dropped. Results and failures go to the delegate (held weakly),
// each with its reading.

#include "app/core/BaseBL.h"
#include "app/devices/MeasureResultUploadEngine.h"

#include <memory>
#include <optional>
#include <string>

namespace devices {

class MeasureResultUploadBLDelegate {
public:
    virtual ~MeasureResultUploadBLDelegate() = default;
    virtual void saveBloodGlucoseFinished(const GlucoseReading& reading, const std::string& readingId,
                                          std::int64_t status) = 0;
    // refused: the server refused the reading for good; else it stays kept.
    virtual void saveBloodGlucoseFailed(const GlucoseReading& reading, bool refused) = 0;
};

class MeasureResultUploadBL : public BaseBL,
                              public MeasureResultUploadEngineDelegate,
                              public std::enable_shared_from_this<MeasureResultUploadBL> {
public:
    static std::shared_ptr<MeasureResultUploadBL> make() {
        return std::shared_ptr<MeasureResultUploadBL>(new MeasureResultUploadBL());
    }

    std::shared_ptr<MeasureResultUploadBLDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<MeasureResultUploadBLDelegate> delegate) { delegate_ = std::move(delegate); }

    // Keeps and sends a reading of the current patient, with the device
    // identifier of the setting; none (nothing kept, nothing sent) without a
    // current patient.
    std::optional<GlucoseReading> saveBloodGlucose(std::int64_t stage, float value, const std::string& measureTime);
    // Sends the reading again (a retry); nothing when it is in flight.
    void resend(const GlucoseReading& reading);
    // Sends every kept reading that is not in flight.
    void resendKept();

    void uploadBloodGlucoseFinished(const GlucoseReading& reading, const std::string& readingId,
                                    std::int64_t status) override;
    void uploadBloodGlucoseFailed(const GlucoseReading& reading, bool refused) override;

private:
    MeasureResultUploadBL() = default;
    std::weak_ptr<MeasureResultUploadBLDelegate> delegate_;
};

}  // namespace devices

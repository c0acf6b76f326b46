#pragma once
// The business logic of glucose readings: a result becomes a reading of the
// current patient (taken when the result arrives), kept in the application's
// database and sent, and its reply goes to the delegate (held weakly). A
// reading that could not be sent stays kept and is sent again when asked
// (the measuring screen asks as it opens), its reply then reaching nobody;
// one the server refused is dropped.

#include "app/core/BaseBL.h"
#include "app/devices/MeasureResultUploadEngine.h"

#include <memory>
#include <string>

namespace devices {

class MeasureResultUploadBLDelegate {
public:
    virtual ~MeasureResultUploadBLDelegate() = default;
    virtual void saveBloodGlucoseFinished(const std::string& readingId, std::int64_t status) = 0;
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
    // identifier of the setting; nothing (nothing kept, nothing sent) without
    // a current patient.
    void saveBloodGlucose(std::int64_t stage, float value, const std::string& measureTime);
    // Sends every kept reading that is not in flight.
    void resendKept();

    void uploadBloodGlucoseFinished(const std::string& readingId, std::int64_t status) override;

private:
    MeasureResultUploadBL() = default;
    std::weak_ptr<MeasureResultUploadBLDelegate> delegate_;
};

}  // namespace devices

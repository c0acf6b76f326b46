#pragma once
// The glucose measuring screen: it starts the meter driver whenever it comes
// into view and lets it go when it goes (so that no reading is taken, nor
// uploaded for whoever is the current member by then, once the staff member
// has left), follows the meter's events, lets the staff member choose the
// meal time, shows the value in mmol/L, uploads each reading for the current
// patient and shows the grade of the reply. A reading that could not be sent
// is kept, and the readings kept are sent again as the screen next opens.

#include "app/devices/BGSincoreBLEEngine.h"
#include "app/devices/MeasureResultUploadBL.h"
#include "app/screens/BaseViewController.h"
#include "app/ui/controls/HMLabel.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UISegmentedControl.h"

#include <memory>
#include <string>

class BloodGlucoseMeasureVC : public BaseViewController,
                              public devices::GlucoseMeterTarget,
                              public devices::MeasureResultUploadBLDelegate {
public:
    static constexpr const char* kConnected = "连接成功";

    BloodGlucoseMeasureVC();

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    void segmentDidchange();
    void showResult(const std::string& event, const std::string& message) override;
    void updataResultUI();
    float getGlucoseResult(const std::string& digits);
    static int singleHexToInt(char digit);
    // The meal time of an hour of the day: 1 to 4.
    static int measureTimeForHour(int hour);
    void uploadBloodGlucose();

    void saveBloodGlucoseFinished(const std::string& readingId, std::int64_t status) override;

    std::shared_ptr<devices::MeasureResultUploadBL> bloodGlucoseUploadBL;
    std::shared_ptr<devices::BGSincoreBLEEngine> bgSincoreBLEEngine;
    std::shared_ptr<platform::UIImageView> imageBLEON;
    std::shared_ptr<HMLabel> labelTestProcess;
    std::shared_ptr<platform::UIImageView> imageBg;
    std::shared_ptr<HMLabel> labelPreTest;
    std::shared_ptr<HMLabel> labelPreTestTime;
    std::shared_ptr<platform::UIImageView> imageTesting;
    std::shared_ptr<platform::UISegmentedControl> segmentedControl;
    std::shared_ptr<HMLabel> labelResult;
    std::shared_ptr<platform::UIImageView> imageTestResult;
    std::shared_ptr<platform::UIImageView> imageTestResultAbnormal;
    std::shared_ptr<HMLabel> labelResultStatus;
    std::shared_ptr<platform::UIView> leftLine, rightLine, middleLine, leftBlock, rightBlock, bottomBlock;
    std::shared_ptr<HMLabel> labelTimeIndicate;
    std::shared_ptr<HMLabel> labelGlucoseUnit;
    std::shared_ptr<HMLabel> labelTime;
    std::shared_ptr<HMLabel> labelGlucoseResult;
    int measureTimeID = 0;
    float measureResult = 0;

private:
    void addViews();
};

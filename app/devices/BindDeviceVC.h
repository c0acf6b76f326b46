#pragma once
// Binds a network meter to the current member by its device number, typed or
// scanned, and unbinds a bound one. Without a device record the screen binds
// (scan item, "绑定"); with one it unbinds (delete item, "解除绑定"), sending
// the record's device number. A successful bind switches to unbinding the
// number just bound, and going back then returns to the device list. One
// request at a time: a tap or a scanned code while one is out does nothing.

#include "app/devices/DeviceBL.h"
#include "app/devices/ZPScanCodeVC.h"
#include "app/screens/BaseViewController.h"
#include "app/ui/controls/HMButton.h"
#include "platform/ui/UIAlertView.h"
#include "platform/ui/UITextField.h"

#include <memory>
#include <optional>
#include <string>

class BindDeviceVC : public BaseViewController,
                     public devices::DeviceBLDelegate,
                     public ZPScanCodeVCDelegate,
                     public platform::UIAlertViewDelegate {
public:
    static constexpr const char* kBindFailed = "绑定失败";

    void viewDidLoad() override;

    void rightBarButtonClickAction();
    void buttonBindClickAction();
    void showUnbindAlert();
    void alertViewClickedButtonAtIndex(platform::UIAlertView& alertView, int buttonIndex) override;
    std::int64_t getType() const { return devices::kindOfDeviceType(deviceType.value_or("")); }
    void codeDidScan(const std::string& text) override;
    void bindDeviceFinished(const PublicResponseParams& reply) override;
    void unbindDeviceFinished(const PublicResponseParams& reply) override;
    void requestFailed(const ReplyFailure& failure) override;
    bool isRequesting() const { return requesting_; }

    std::shared_ptr<platform::UITextField> textFieldImei;
    std::shared_ptr<HMButton> buttonBind;
    std::shared_ptr<devices::DeviceBL> deviceBL;
    std::shared_ptr<DeviceModel> deviceModel;
    std::optional<std::string> deviceType;

private:
    void initView();
    void initTextFieldImei();
    void initButtonBind();
    void initIntroView();
    void setRightItem();
    void ensureBL();
    void requestStarted();
    void requestEnded();

    std::shared_ptr<platform::UIAlertView> unbindAlert_;
    bool requesting_ = false;
};

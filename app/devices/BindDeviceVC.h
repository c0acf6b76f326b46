#pragma once
// Binds a network meter to the current member by its device number, typed or
// scanned, and unbinds a bound one. Without a device record the screen binds
// (scan item, "绑定"); with one it unbinds (delete item, "解除绑定"), sending
// the number in the field. A successful bind switches to unbinding, and going
// back then returns to the device list.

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
    void viewDidLoad() override;

    void rightBarButtonClickAction();
    void buttonBindClickAction();
    void showUnbindAlert();
    void alertViewClickedButtonAtIndex(platform::UIAlertView& alertView, int buttonIndex) override;
    std::int64_t getType() const { return devices::kindOfDeviceType(deviceType.value_or("")); }
    void codeDidScan(const std::string& text) override;
    void bindDeviceFinished(const PublicResponseParams& reply) override;
    void unbindDeviceFinished(const PublicResponseParams& reply) override;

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

    std::shared_ptr<platform::UIAlertView> unbindAlert_;
};

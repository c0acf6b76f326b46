#pragma once
// The qualification audit ("实名认证"): full name, pharmacy and store, all
// required, and for a licensed pharmacist a certificate photo, uploaded as
// soon as it is picked. Only an upload that succeeded changes the photo and
// its address; a failed one says so and keeps both. The address is sent
// whether the switch is on or off, empty without a photo. After the
// confirmation of a successful submission the audit status is 1 and the
// screen goes back.

#include "app/account/AuditInfoBL.h"
#include "app/screens/BaseViewController.h"
#include "app/screens/upload/PhotoUpload.h"
#include "app/ui/controls/HMButton.h"
#include "app/ui/controls/HMLabel.h"
#include "app/ui/controls/HMTextField.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UISwitch.h"

#include <memory>
#include <string>

class AuditInfoVC : public BaseViewController, public AuditInfoBLDelegate {
public:
    void viewDidLoad() override;

    void buttonCompleteClickAction();
    void switchLicensedChangedAction();
    void buttonCameraClickAction();

    void saveAuditInfoFinished(const PublicResponseParams& prp) override;

    std::shared_ptr<HMTextField> textFieldRealName;
    std::shared_ptr<HMTextField> textFieldMainStoreName;
    std::shared_ptr<HMTextField> textFieldBranchStoreName;
    std::shared_ptr<platform::UISwitch> switchLicensed;
    std::shared_ptr<platform::UIImageView> imageViewCamera;
    std::shared_ptr<HMLabel> labelCamera;
    std::shared_ptr<HMButton> buttonComplete;
    std::shared_ptr<AuditInfoBL> auditInfoBL;
    std::string certificateImgUrl;
    std::shared_ptr<platform::UIImage> photo;
    std::shared_ptr<PhotoUpload> photoUpload;

private:
    void initView();
    void initRealNameView();
    void initMainStoreNameView();
    void initBranchStoreNameView();
    void initbuttonComplete();
    void initLicensedPharmacistView();
    void placeButtonComplete(double top);
    void showCamera();
    void hideCamera();
    void certificateUploaded(const std::shared_ptr<platform::UIImage>& picture, const std::string& url);
};

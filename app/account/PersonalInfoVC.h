#pragma once
// Personal information ("个人信息"): the signed-in staff member's head image,
// name, telephone, QR business card, chain, store, gender, age and birthday,
// and the certificate photo of the audit. Head image, gender and birthday can
// be changed. A new head image that the storage took shows at once (its
// address is not kept: UserInfo.headImgUrl stays as it was); a failed upload
// says so and keeps the old one. Gender and birthday stay pending until "保存"
// has sent them and the server took them; "更新成功" comes only then, or when
// nothing was changed. The two rows do nothing before the base information
// has arrived.

#include "app/account/AuditInfoBL.h"
#include "app/health/UserBaseInfoBL.h"
#include "app/screens/BaseViewController.h"
#include "app/screens/upload/PhotoUpload.h"
#include "app/ui/controls/HMButton.h"
#include "platform/ui/UIScrollView.h"

#include <memory>
#include <optional>
#include <string>

class PersonalInfoVC : public BaseViewController,
                       public UserBaseInfoBLDelegate,
                       public AuditInfoBLDelegate {
public:
    void viewDidLoad() override;

    void buttonHeadImgClickAction();
    void buttonQrClickAction();
    void buttonGenderClickAction();
    void buttonAgeClickAction();
    void rightBarButtonItemClickAction();

    void getUserBaseInfoFinished(const UserBaseInfoModel& userBaseInfo) override;
    void updateUserBaseInfoFinished() override;
    void getAuditInfoFinished(const AuditInfoModel& auditInfo) override;

    // "31岁/1985年03月09日" for an age and a "yyyy-MM-dd" birthday.
    static std::string ageText(int age, const std::string& birthday);

    std::shared_ptr<platform::UIScrollView> scrollView;
    std::shared_ptr<HMButtonWithStyle3> buttonHeadImg;
    std::shared_ptr<HMButtonWithStyle2> buttonName;
    std::shared_ptr<HMButtonWithStyle2> buttonTelephone;
    std::shared_ptr<HMButtonWithStyle2> buttonQr;
    std::shared_ptr<HMButtonWithStyle2> buttonMainStore;
    std::shared_ptr<HMButtonWithStyle2> buttonBranchStore;
    std::shared_ptr<HMButtonWithStyle2> buttonGender;
    std::shared_ptr<HMButtonWithStyle2> buttonAge;
    std::shared_ptr<HMButtonWithStyle3> buttonCertificateImg;
    std::shared_ptr<UserBaseInfoBL> userBaseInfoBL;
    std::shared_ptr<AuditInfoBL> auditInfoBL;
    std::optional<UserBaseInfoModel> userBaseInfo;
    std::shared_ptr<PhotoUpload> photoUpload;

private:
    void initView();
    void initButtonHeadImg();
    void initButtonName();
    void initButtonTelephone();
    void initButtonQr();
    void initButtonMainStore();
    void initButtonBranchStore();
    void initButtonGender();
    void initButtonAge();
    void initButtonCertificateImg();
    void initLabelBottom();
    // A row's tap, holding the screen weakly.
    HMButton::Action action(void (PersonalInfoVC::*method)());
    template <class Row>
    void place(const std::shared_ptr<Row>& row, double top, double height);
    void chooseGender(std::int64_t gender);
    void showAge();
    void headImgUploaded(const std::shared_ptr<platform::UIImage>& picture, const std::string& url);

    // What the last "保存" sent, while its reply is awaited.
    std::optional<UserBaseInfoModel> sentUserBaseInfo_;
};

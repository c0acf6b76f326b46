#pragma once
// The member home ("会员服务"): loads the member named by memberUserName into
// MemberInfo, shows the member's head image, the current patient's name and
// the pharmacist's name, and a grid of the member's functions for the current
// patient: nine for patient 1, four for patient 2. With a second patient, a
// tap on the head image offers to switch patients, and the grid follows.
// Until this member's load has succeeded, the grid opens nothing that works
// on the member and says the member is not loaded: the record may still be
// the previous member's, and a reading or an edit would land on that member.
// "绑定微信" shows the staff member's own card and opens at any time. A
// refused lookup (say, a number that is no member of the store) hides the
// loading overlay with the server's toast and the screen stays; after a
// failed connection the overlay stays until its own time-out ("请求超时").
// The back button asks before leaving the member's service.

#include "app/core/MemberInfo.h"
#include "app/members/MemberInfoBL.h"
#include "app/screens/BaseViewController.h"
#include "app/screens/NavigationRegistry.h"
#include "app/ui/controls/HMButton.h"
#include "app/ui/controls/HMLabel.h"
#include "platform/ui/UIAlertView.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UIScrollView.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class MemberMainVC : public BaseViewController, public MemberInfoBLDelegate, public platform::UIAlertViewDelegate {
public:
    MemberMainVC();

    void viewDidLoad() override;
    void back() override;

    void getMemberInfoFinished(MemberInfo& memberInfo) override;

    void headImgClickAction();
    void alertViewClickedButtonAtIndex(platform::UIAlertView& alertView, int buttonIndex) override;
    void changeMember();

    // The grid's actions.
    void toMeasurementVC();
    void toHealthProfileVC();
    void toPointVC();
    void toNesVC();
    void toDeviceListVC();
    void toQrVC();
    void toCouponListVC();
    void toMemberTagVC();
    void toServiceRecordVC();
    void toHealthHistory();

    // The nutrition page of the current patient (plain HTTP on NUTRITION_HOST).
    static std::string nutritionAddress();

    std::optional<std::string> memberUserName;
    std::shared_ptr<MemberInfoBL> memberInfoBL;
    std::shared_ptr<platform::UIScrollView> scrollView;
    std::shared_ptr<platform::UIView> topBox;
    std::shared_ptr<platform::UIImageView> headImg;
    std::shared_ptr<HMLabel> labelMemberName;
    std::shared_ptr<HMLabel> labelEmployeeName;
    std::vector<std::shared_ptr<HMButton>> buttonFunctions;
    double buttonWidth = 0;
    double buttonHeight = 0;
    bool hasMember2 = false;
    // Whether this member's load has succeeded.
    bool memberLoaded = false;
    std::shared_ptr<platform::UIAlertView> alertView;

private:
    struct GridEntry {
        const std::string& text;
        const char* imageName;
        void (MemberMainVC::*action)();
    };

    void initView();
    void initTopBox();
    void initGridViewForMember1();
    void initGridViewForMember2();
    void initGrid(const std::vector<GridEntry>& entries);
    void buttonFunction(HMButton& button, const std::string& labelText, const char* imgName,
                        void (MemberMainVC::*action)());
    void removeGrid();
    // Pushes the screen of the key; false (and the not-loaded message) before the member has loaded.
    void open(std::string_view key, const ScreenArguments& arguments = {});
    bool requireLoaded();
    void pushScreen(const std::shared_ptr<platform::UIViewController>& screen);
};

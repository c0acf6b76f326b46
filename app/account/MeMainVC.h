#pragma once
// The "me" tab ("我"): a header card of the signed-in staff member (head
// image, name, audit state, pharmacy and store) that opens the personal
// information, and six rows (ranking, exam records, missions, points, income,
// verification records). Each passes the audit gate first. The header reads
// UserInfo once, as the screen is built: a later change of the session (a
// submitted audit) shows with the tab bar the next sign-in builds. While
// shown, the screen is the tab bar's delegate: the members and community tabs
// pass the audit gate too.

#include "app/screens/BaseViewController.h"
#include "app/ui/controls/HMButton.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIScrollView.h"
#include "platform/ui/UITabBarController.h"

#include <memory>
#include <string>

class MeMainVC : public BaseViewController, public platform::UITabBarControllerDelegate {
public:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    void buttonClickAction(int tag);
    bool shouldSelectViewController(platform::UITabBarController& tabBarController,
                                    platform::UIViewController& viewController) override;

    // The audit state's text for a status: 1 to 4 their own, "未提交审核" otherwise.
    static const std::string& auditText(std::int64_t auditStatus);
    // "pharmacy·store", or "--" without a pharmacy.
    static std::string storeText(const std::string& mainStoreName, const std::string& branchStoreName);

    std::shared_ptr<platform::UIScrollView> scrollView;
    std::shared_ptr<HMButton> buttonMe;
    std::shared_ptr<HMButton> buttonPharmacist;
    std::shared_ptr<HMButton> buttonExamHistory;
    std::shared_ptr<HMButton> buttonMission;
    std::shared_ptr<HMButton> buttonPoint;
    std::shared_ptr<HMButton> buttonMoney;
    std::shared_ptr<HMButton> buttonVerificationHistory;
    std::shared_ptr<platform::UIImageView> headImgView;
    std::shared_ptr<platform::UILabel> labelName;
    std::shared_ptr<platform::UILabel> labelAudit;
    std::shared_ptr<platform::UILabel> labelStore;

private:
    void initView();
    void initButtonMe();
    std::shared_ptr<HMButton> getButton(const std::string& title, const std::string& imgName, int tag, double top,
                                        bool addLine);
};

#pragma once
// The home tab ("Veltrona"): the signed-in staff member's card (head image,
// name, pharmacy and store, today's measurements and points), the button
// "进入会员服务" behind the audit gate, the customer-service chat entry and the
// paged list of the latest notices. The upper area folds up by 118 points as
// it scrolls and snaps fully open or folded. While shown, the screen is the
// tab bar's delegate and keeps the members and community tabs closed to a
// staff member without an approved audit. "注销" logs out without asking:
// the session and the data centre are cleared (the current member stays) and
// the start screen is presented.
//
// Notices: the first page (10) is asked for at load. A pull-down empties the
// list and the table at once (a table left with the rows of an emptied list
// would ask for them as they scroll into view) and asks for page 1; a
// pull-up asks for the page after the last one reported. Every page that
// arrives is appended (a page that comes twice is listed twice), and the
// first reply without a next page hides the load-more footer for the life of
// the screen. A notice opens its link in a web page, whatever the link (the
// page loads only http and https). Coming back from a web page with the
// header folded (its line hidden) scrolls to (0, 200).

#include "app/core/models/MemberModels.h"
#include "app/members/NoticeBL.h"
#include "app/screens/BaseViewController.h"
#include "app/screens/WebVC.h"
#include "app/ui/controls/HMButton.h"
#include "app/ui/controls/HMLabel.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UIScrollView.h"
#include "platform/ui/UITabBarController.h"
#include "platform/ui/UITableView.h"

#include <cstdint>
#include <memory>

class HomePageMainVC : public BaseViewController,
                       public NoticeBLDelegate,
                       public platform::UITableViewDataSource,
                       public platform::UITableViewDelegate,
                       public platform::UITabBarControllerDelegate,
                       public WebPageBackListener {
public:
    static constexpr const char* kCustomerServiceChatKey = "CustomerServiceChatVC";
    static constexpr double kCollapse = 118;

    HomePageMainVC();

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    void buttonMechatClickAction();
    void rightBarButtonItemClickAction();
    void buttonServiceClickAction();
    void hiddenLabels();
    void showLabels();

    // The tab gate.
    bool shouldSelectViewController(platform::UITabBarController& tabs, platform::UIViewController& screen) override;

    // The scroll box's layout and snapping (only the scroll box, tag 1).
    void scrollViewDidScroll(platform::UIScrollView& scrollView) override;
    void scrollViewWillBeginDragging(platform::UIScrollView& scrollView) override;
    void scrollViewWillEndDragging(platform::UIScrollView& scrollView, platform::CGPoint velocity,
                                   platform::CGPoint& targetContentOffset) override;
    void scrollViewDidEndDragging(platform::UIScrollView& scrollView, bool decelerate) override;
    void scrollViewDidEndDecelerating(platform::UIScrollView& scrollView) override;

    int numberOfRowsInSection(platform::UITableView& tableView, int section) override;
    std::shared_ptr<platform::UITableViewCell> cellForRowAtIndexPath(platform::UITableView& tableView,
                                                                     platform::NSIndexPath indexPath) override;
    std::optional<platform::CGFloat> heightForRowAtIndexPath(platform::UITableView&, platform::NSIndexPath) override;
    void didSelectRowAtIndexPath(platform::UITableView& tableView, platform::NSIndexPath indexPath) override;

    void listNoticeFinished(const ModelList<NoticeModel>& list, const Page& page) override;
    void webPageGoesBack() override;

    std::shared_ptr<platform::UIScrollView> scrollBox;
    std::shared_ptr<platform::UIView> topBox;
    std::shared_ptr<platform::UIView> bottomBox;
    std::shared_ptr<platform::UIImageView> headImg;
    std::shared_ptr<HMLabel> labelRealName;
    std::shared_ptr<HMLabel> labelStoreName;
    platform::CGSize sizeLabelRealName;
    platform::CGSize sizeLabelStoreName;
    std::shared_ptr<platform::UIView> verticalLine;
    std::shared_ptr<HMLabel> labelMeasureTimes;
    std::shared_ptr<HMLabel> labelPoint;
    std::shared_ptr<HMLabel> labelMeasureTimesContent;
    std::shared_ptr<HMLabel> labelPointContent;
    std::shared_ptr<HMButton> buttonService;
    std::shared_ptr<platform::UITableView> tableNotice;
    ModelList<NoticeModel> dataNotice;
    std::shared_ptr<NoticeBL> noticeBL;
    std::int64_t currentPage = 1;
    std::int64_t size = 10;
    double startY = 0;
    double endY = 0;

private:
    // The scroll box with the card, the customer-service entry, the notice
    // table and its pull-to-refresh.
    void initView();
    void initScrollBox();
    void initMechat();
    void initNoticeTable();
    void setupRefresh();
    void snap();
};

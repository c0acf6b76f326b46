#pragma once
// The points screen ("积分") of the signed-in staff member (role type 1, from
// the "me" tab) or of a member (role type 2, from the member home): the
// current total, the cash-out button "积分提现" and the history, ten rows a
// page. The button is enabled only by a staff total that allows cash-out
// ("canSettle" 1) and opens the income screen.
//
// Paging: the page counter moves only when a page arrives; a pull-up asks for
// the page after it (so after a failure the same page is asked again); a
// pull-down empties the list and asks for page 1. The first reply without a
// next page hides the load-more footer for the life of the screen.
//
// The loading overlay of the first load goes when the first list and total
// replies are in, with a refused reply (its toast), or after a failed
// connection with its own time-out ("请求超时"). The tab bar is hidden while
// the screen is on the stack, so the list reaches the bottom of the screen.

#include "app/income/PointBL.h"
#include "app/screens/BaseViewController.h"
#include "app/ui/controls/HMButton.h"
#include "platform/ui/UITableView.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class PointVC : public BaseViewController,
                public PointBLDelegate,
                public platform::UITableViewDataSource,
                public platform::UITableViewDelegate {
public:
    static constexpr std::int64_t kStaff = 1;
    static constexpr std::int64_t kMember = 2;

    PointVC(std::optional<std::string> userId, std::optional<std::int64_t> roleType);

    void viewDidLoad() override;

    void listPoint(std::int64_t page);
    void buttonGetMoneyClickAction();

    void listEmployeePointFinished(const ModelList<PointModel>& points, const Page& page) override;
    void listMemberPointFinished(const ModelList<PointModel>& points, const Page& page) override;
    void getEmployeeTotalPointFinished(std::int64_t total, std::int64_t canSettle) override;
    void getMemberTotalPointFinished(std::int64_t total) override;

    int numberOfRowsInSection(platform::UITableView& tableView, int section) override;
    std::shared_ptr<platform::UITableViewCell> cellForRowAtIndexPath(platform::UITableView& tableView,
                                                                     platform::NSIndexPath indexPath) override;
    std::optional<platform::CGFloat> heightForRowAtIndexPath(platform::UITableView&, platform::NSIndexPath) override;

    const std::optional<std::string> userId;
    const std::optional<std::int64_t> roleType;
    std::optional<std::int64_t> canSettle;
    const std::shared_ptr<platform::UIView> topBox = std::make_shared<platform::UIView>();
    const std::shared_ptr<platform::UIButton> buttomQuestion = std::make_shared<platform::UIButton>();
    const std::shared_ptr<platform::UILabel> lableTotalPoint = std::make_shared<platform::UILabel>();
    const std::shared_ptr<HMButton> buttonGetMoney = std::make_shared<HMButton>();
    const std::shared_ptr<platform::UITableView> pointTable = std::make_shared<platform::UITableView>();
    ModelList<PointModel> pointData;
    // The page of the last list reply.
    std::int64_t currentPage = 0;
    const std::int64_t size = 10;

private:
    void initView();
    void initTopBox();
    void initPointTable();
    void setupRefresh();
    void pointsArrived(const ModelList<PointModel>& points, const Page& page);
    void totalArrived(std::int64_t total);
    void oneReplyIn();

    std::shared_ptr<PointBL> pointBL_;
    // Replies still awaited before the loading overlay goes.
    int requestCount_ = 2;
};

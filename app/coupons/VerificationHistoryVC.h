#pragma once
// The coupons the signed-in staff member has verified, ten to a page, under
// a header with the total count ("核销次数"); a tap opens the verification.
// Paging as ListPaging does it, like the coupon list's; a failed pull-down
// leaves the list empty and the count as it was. The loading overlay of the
// first load goes with the first page, with a refused reply (its toast), or
// after a failed connection with its own time-out ("请求超时").

#include "app/coupons/VerificationBL.h"
#include "app/screens/BaseViewController.h"
#include "app/ui/controls/HMButton.h"
#include "app/ui/controls/HMLabel.h"
#include "app/ui/refresh/ListPaging.h"
#include "platform/ui/UITableView.h"

#include <memory>

namespace coupons {

class VerificationHistoryVC : public BaseViewController,
                              public VerificationBLDelegate,
                              public platform::UITableViewDataSource,
                              public platform::UITableViewDelegate {
public:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    int numberOfRowsInSection(platform::UITableView& tableView, int section) override;
    std::shared_ptr<platform::UITableViewCell> cellForRowAtIndexPath(platform::UITableView& tableView,
                                                                     platform::NSIndexPath indexPath) override;
    std::optional<platform::CGFloat> heightForRowAtIndexPath(platform::UITableView&, platform::NSIndexPath) override;
    void didSelectRowAtIndexPath(platform::UITableView& tableView, platform::NSIndexPath indexPath) override;

    void listVerificationFinished(const ModelList<VerificationModel>& list, const Page& page) override;
    void requestFailed(const ReplyFailure& failure) override;

    std::shared_ptr<platform::UITableView> tableView;
    std::shared_ptr<platform::UIView> topBox;
    std::shared_ptr<HMButton> buttonQuestion;
    std::shared_ptr<HMLabel> labelTotalCount;
    ModelList<VerificationModel> dataVerification;
    std::shared_ptr<VerificationBL> verificationBL;
    std::shared_ptr<ListPaging> paging;

private:
    void initView();
    void initTopBox();
    void initTableView();
    // The pull-down and the pull-up of the list.
    void setupRefresh();
};

}  // namespace coupons

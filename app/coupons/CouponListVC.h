#pragma once
// The current member's coupons at the staff member's store, ten to a page.
// Until a coupon is listed the screen shows the empty pocket; from then on a
// table. "发现" floats at the bottom and opens the offer pop-up; a coupon
// given there goes first in the list and its detail opens. A tap on a coupon
// that can be used opens its detail; other rows do nothing.
//
// Paging as ListPaging does it (a pull-down keeps the rows until page 1
// arrives, a failed pull-up asks for the same page again). A record already
// listed (same couponId) is not listed again.

#include "app/coupons/CouponBL.h"
#include "app/coupons/CouponView.h"
#include "app/screens/BaseViewController.h"
#include "app/ui/controls/HMButton.h"
#include "app/ui/refresh/ListPaging.h"
#include "platform/ui/UITableView.h"

#include <memory>

namespace coupons {

class CouponListVC : public BaseViewController,
                     public CouponBLDelegate,
                     public CouponViewDelegate,
                     public platform::UITableViewDataSource,
                     public platform::UITableViewDelegate {
public:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    void buttonDiscoveryClickAction();

    int numberOfRowsInSection(platform::UITableView& tableView, int section) override;
    std::shared_ptr<platform::UITableViewCell> cellForRowAtIndexPath(platform::UITableView& tableView,
                                                                     platform::NSIndexPath indexPath) override;
    std::optional<platform::CGFloat> heightForRowAtIndexPath(platform::UITableView&, platform::NSIndexPath) override;
    void didSelectRowAtIndexPath(platform::UITableView& tableView, platform::NSIndexPath indexPath) override;

    void listCouponDetailFinished(const ModelList<CouponDetailModel>& list, const Page& page) override;
    void requestFailed(const ReplyFailure& failure) override;
    void couponDidSave(const std::shared_ptr<CouponDetailModel>& coupon) override;
    void couponSavedWithoutDetail() override;

    std::shared_ptr<platform::UIView> viewCouponEmpty;
    std::shared_ptr<platform::UITableView> tableView;
    std::shared_ptr<HMButton> buttonDiscovery;
    std::shared_ptr<CouponView> couponView;
    ModelList<CouponDetailModel> dataCoupon;
    std::shared_ptr<CouponBL> couponBL;
    std::shared_ptr<ListPaging> paging;

private:
    void initViewCouponEmpty();
    void initTableView();
    void initButtonDiscovery();
    void showTable();
    void openDetail(const std::shared_ptr<CouponDetailModel>& coupon);
};

}  // namespace coupons

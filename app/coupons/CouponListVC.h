#pragma once
// The current member's coupons at the staff member's store, ten to a page.
// Until a coupon is listed the screen shows the empty pocket; from then on a
// table. "发现" floats at the bottom and opens the offer pop-up; a coupon
// given there goes first in the list and its detail opens. A tap on a coupon
// that can be used opens its detail; other rows do nothing.
//
// Paging as ListPaging does it (a pull-down empties the list at once, a
// failed pull-up asks for the same page again). Every record of a page is
// listed as it comes: a coupon given in the pop-up may come again with a
// later page. A reply that leaves the list empty changes nothing on screen.
// The loading overlay of the first load goes with the first reply, with a
// refused reply (its toast), or after a failed connection with its own
// time-out ("请求超时").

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

#pragma once
// The current member's medication list ("用药信息"): one row per entry, asked
// for anew each time the screen comes into view. A row opens the entry in
// the editor; "添加" opens the drug library, from which a picked drug opens
// the editor on a new entry. A failed request leaves the rows as they were.

#include "app/medication/MemberDrugBL.h"
#include "app/screens/BaseViewController.h"
#include "platform/ui/UITableView.h"

#include <memory>

namespace medication {

class MemberDrugListVC : public BaseViewController,
                         public MemberDrugBLDelegate,
                         public platform::UITableViewDataSource,
                         public platform::UITableViewDelegate {
public:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    void listMemberDrugModelFinished(const ModelList<MemberDrugModel>& list) override;

    int numberOfRowsInSection(platform::UITableView& tableView, int section) override;
    std::shared_ptr<platform::UITableViewCell> cellForRowAtIndexPath(platform::UITableView& tableView,
                                                                     platform::NSIndexPath indexPath) override;
    std::optional<platform::CGFloat> heightForRowAtIndexPath(platform::UITableView&, platform::NSIndexPath) override;
    void didSelectRowAtIndexPath(platform::UITableView& tableView, platform::NSIndexPath indexPath) override;

    void rightBarButtonClickAction();

    std::shared_ptr<platform::UITableView> tableView;
    ModelList<MemberDrugModel> memberDrugList;
    std::shared_ptr<MemberDrugBL> memberDrugBL;

private:
    void initView();
};

}  // namespace medication

#pragma once
// The member list ("所有会员"): the branch store's members under their index
// letters ("#" first for names without a leading letter), each row with the
// name and the phone number; a row opens the member home, which returns to
// the home tab. The list comes from the member list logic, at once from its
// cache after the first showing, and the table is built anew each time.

#include "app/members/MemberBaseInfoBL.h"
#include "app/screens/BaseViewController.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UITableView.h"
#include "platform/ui/UITableViewCell.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class MemberBaseInfoCell : public platform::UITableViewCell {
public:
    // A cell with its two labels and its bottom line.
    static std::shared_ptr<MemberBaseInfoCell> make(const std::string& reuseIdentifier);
    explicit MemberBaseInfoCell(std::string reuseIdentifier)
        : UITableViewCell(platform::UITableViewCellStyle::Default, std::move(reuseIdentifier)) {}

    void configureCell(const std::shared_ptr<MemberBaseInfoModel>& model);
    // Paints the bottom line white.
    void removeLine();

    std::shared_ptr<platform::UILabel> labelRealName;
    std::shared_ptr<platform::UILabel> labelTel;
    std::shared_ptr<platform::UIView> line;
};

class MemberBaseInfoListVC : public BaseViewController,
                             public MemberBaseInfoBLDelegate,
                             public platform::UITableViewDataSource,
                             public platform::UITableViewDelegate {
public:
    static constexpr const char* kCellIdentifier = "MemberBaseInfoCell";

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;

    void listMemberBaseInfoFinished(const std::shared_ptr<const members::SortedMembers>& list) override;

    int numberOfSectionsInTableView(platform::UITableView&) override;
    int numberOfRowsInSection(platform::UITableView& tableView, int section) override;
    std::shared_ptr<platform::UITableViewCell> cellForRowAtIndexPath(platform::UITableView& tableView,
                                                                     platform::NSIndexPath indexPath) override;
    std::string titleForHeaderInSection(platform::UITableView&, int section) override;
    std::vector<std::string> sectionIndexTitlesForTableView(platform::UITableView&) override;
    std::optional<platform::CGFloat> heightForRowAtIndexPath(platform::UITableView&, platform::NSIndexPath) override;
    void didSelectRowAtIndexPath(platform::UITableView& tableView, platform::NSIndexPath indexPath) override;

    std::shared_ptr<platform::UITableView> tableView;
    std::shared_ptr<const members::SortedMembers> dataMemberBaseInfo;
    std::vector<std::string> sectionTitles;
    std::map<std::string, ModelList<MemberBaseInfoModel>> dictData;
    std::shared_ptr<MemberBaseInfoBL> memberBaseInfoBL;

private:
    void initView();
    const ModelList<MemberBaseInfoModel>& section(int index) const;
};

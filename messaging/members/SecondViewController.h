#pragma once
// The "会员" segment of the members-and-messages tab: the store's members
// grouped by tag, an accordion of sections under their large tag types that
// load their members when opened (section 1 lists all members page by page
// with a "加载更多" row), a member search, and four shortcuts that start the
// patient-education, reminder and mass-message flows. It pushes nothing: a
// member opens its conversation through the tab's "chart" notification, the
// shortcuts post "huanjiao" or "select". Every appearance asks for the tag
// groups again, which collapses every section.

#include "messaging/PatientDB.h"
#include "messaging/YMNetLib.h"
#include "platform/foundation/PlistValue.h"
#include "platform/ui/UISearchDisplayController.h"
#include "platform/ui/UITableView.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class SecondViewController : public PatientDB,
                             public platform::UITableViewDataSource,
                             public platform::UITableViewDelegate,
                             public platform::UISearchDisplayDelegate,
                             public YMNetLibDelegate {
public:
    static constexpr const char* kTagGroupsRequest = "friends/patients/tags/init?";
    static constexpr const char* kTagMembersRequest = "friends/patients/tags?";
    static constexpr const char* kAllMembersRequest = "friends/patients?";
    static constexpr const char* kSearchRequest = "GetAllPatient_Search";
    // The section that lists all members of the store.
    static constexpr int kAllMembersSection = 1;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    void getPatientList();
    void loadFriends(const std::string& tagType);
    void loadAllFriends(int page);
    void btnOpenList(int section);
    void huanJiaoAction();
    void selectCLAction();
    void selectYYAction();
    void selectQFAction();

    const std::vector<std::string>& titleArray() const { return titleArray_; }
    const std::shared_ptr<platform::UITableView>& tableViewList() const { return tableViewList_; }
    const std::shared_ptr<platform::UISearchDisplayController>& searchDisplayController() const { return search_; }

    int numberOfSectionsInTableView(platform::UITableView& tableView) override;
    int numberOfRowsInSection(platform::UITableView& tableView, int section) override;
    std::shared_ptr<platform::UITableViewCell> cellForRowAtIndexPath(platform::UITableView& tableView,
                                                                     platform::NSIndexPath indexPath) override;
    std::optional<platform::CGFloat> heightForRowAtIndexPath(platform::UITableView& tableView,
                                                             platform::NSIndexPath indexPath) override;
    std::optional<platform::CGFloat> heightForHeaderInSection(platform::UITableView& tableView, int section) override;
    std::shared_ptr<platform::UIView> viewForHeaderInSection(platform::UITableView& tableView, int section) override;
    void didSelectRowAtIndexPath(platform::UITableView& tableView, platform::NSIndexPath indexPath) override;

    void searchDisplayControllerWillBeginSearch(platform::UISearchDisplayController& controller) override;
    bool shouldReloadTableForSearchString(platform::UISearchDisplayController& controller,
                                          const std::string& text) override;
    void NetDoOverSuccess(const JsonValue& reply) override;

private:
    void intBar();
    void initDataSource();
    void postShortcut(const char* name, const std::string& title);
    bool isExpanded(int section) const;
    std::string storeQuery() const;
    // A member's row; a section's row names a member without a name by its IM
    // account, a search result's does not.
    std::shared_ptr<platform::UITableViewCell> memberCell(const JsonValue& member, bool accountForNoName);
    void openMember(const JsonValue& member);

    // The frozen section arrays and their dictionary; none before the first reply.
    std::vector<std::string> titleArray_;
    std::vector<std::string> tagArray_;
    std::vector<std::string> friendArray_;
    std::optional<platform::PlistValue::Dictionary> dic_;
    // Per section: nothing until its members arrive.
    std::vector<std::optional<std::vector<JsonValue>>> dataList_;
    std::vector<int> selectedArr_;
    int selectIndex_ = 0;
    int reqTime_ = 1;
    std::vector<JsonValue> allPatientList_;
    std::vector<JsonValue> patientList_;
    std::vector<std::string> items_;
    std::vector<std::string> searchResults_;
    std::string req_;
    std::shared_ptr<platform::UISearchBar> searchBar_;
    std::shared_ptr<platform::UISearchDisplayController> search_;
    std::shared_ptr<platform::UITableView> tableViewList_;
};

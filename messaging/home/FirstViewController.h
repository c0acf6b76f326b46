#pragma once
// The "消息" segment of the members-and-messages tab: the IM conversations,
// newest first (never the local session " " of mass sends), with a search
// over the store's members, a fixed row for the staff group chat and a
// banner for the IM connection. A tap opens a conversation through the
// tab's "chart" notification (the customer-service desk directly, once its
// consultation has started); a long press deletes a conversation. Loading
// its view installs the IM event delegate and opens the local IM database
// of the signed-in account.

#include "messaging/PatientDB.h"
#include "messaging/RVSession.h"
#include "messaging/YMNetLib.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/ui/UISearchDisplayController.h"
#include "platform/ui/UITableView.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class FirstViewController : public PatientDB,
                            public platform::UITableViewDataSource,
                            public platform::UITableViewDelegate,
                            public platform::UISearchDisplayDelegate,
                            public YMNetLibDelegate {
public:
    static constexpr const char* kSearchRequest = "GetAllPatient_Search";

    ~FirstViewController() override;

    void viewDidLoad() override;
    void prepareDisplay();
    // 0 connecting, 1 failed, 2 connected.
    void updateLoginStates(int state);
    void groupAction();
    // A text-only box over the list for 2 seconds.
    void showToast(const std::string& text);
    // "今天 HH:mm:ss", "昨天 HH:mm:ss", "MM-dd HH:mm:ss" or "yyyy-MM-dd HH:mm:ss".
    static std::string getDateDisplayString(std::int64_t milliseconds);
    void loadAllFriends(int page);

    const std::vector<std::shared_ptr<RVSession>>& sessionArray() const { return sessionArray_; }
    const std::shared_ptr<platform::UITableView>& tableView() const { return tableView_; }
    const std::shared_ptr<platform::UISearchDisplayController>& searchDisplayController() const { return search_; }
    const std::shared_ptr<platform::UIView>& linkview() const { return linkview_; }

    // Table data source and delegate of both tables.
    int numberOfRowsInSection(platform::UITableView& tableView, int section) override;
    std::shared_ptr<platform::UITableViewCell> cellForRowAtIndexPath(platform::UITableView& tableView,
                                                                     platform::NSIndexPath indexPath) override;
    std::optional<platform::CGFloat> heightForRowAtIndexPath(platform::UITableView& tableView,
                                                             platform::NSIndexPath indexPath) override;
    void didSelectRowAtIndexPath(platform::UITableView& tableView, platform::NSIndexPath indexPath) override;

    void searchDisplayControllerWillBeginSearch(platform::UISearchDisplayController& controller) override;
    bool shouldReloadTableForSearchString(platform::UISearchDisplayController& controller,
                                          const std::string& text) override;
    void NetDoOverSuccess(const JsonValue& reply) override;

private:
    void linkSuccess(const platform::NSNotification& notification);
    void cellLongPress(platform::UIGestureRecognizer& recognizer);
    void openConversation(const RVSession& session);
    void filterContentForSearchText(const std::string& text);
    std::shared_ptr<platform::UITableViewCell> searchCell(platform::UITableView& tableView, int row);

    std::vector<std::shared_ptr<RVSession>> sessionArray_;
    std::shared_ptr<platform::UITableView> tableView_;
    std::shared_ptr<platform::UISearchBar> searchBar_;
    std::shared_ptr<platform::UISearchDisplayController> search_;
    std::shared_ptr<platform::UIView> linkview_;
    std::vector<JsonValue> patientList_;
    std::vector<std::string> items_;
    std::vector<std::string> searchResults_;
    std::string req_;
};

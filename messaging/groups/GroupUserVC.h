#pragma once
// The colleague list of the staff group chat: the staff of the signed-in
// staff member's branch store (the member tag "Colleague"), each with
// portrait, name and telephone number, titled "群成员(N)". For reading
// only. The table is as high as its rows but never higher than the view
// less its margins, so that every row can be scrolled to (a page at a time).

#include "messaging/YMNetLib.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UITableView.h"
#include "platform/ui/UIViewController.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class GroupUserVC : public platform::UIViewController,
                    public platform::UITableViewDataSource,
                    public platform::UITableViewDelegate,
                    public YMNetLibDelegate {
public:
    static constexpr const char* kColleaguesRequest = "friends/patients/tags?";
    static constexpr platform::CGFloat kRowHeight = 50;
    static constexpr platform::CGFloat kMargin = 10;

    void viewDidLoad() override;
    void getGroupUserInfo();
    void NetDoOverSuccess(const JsonValue& reply) override;
    // The left bar item "群成员(N)" (the messaging screens' title bar) and its back button.
    void initTitleItem();
    void popViewController();

    // Null until a successful reply.
    const std::shared_ptr<platform::UITableView>& tableView() const { return tableView_; }
    const std::optional<std::vector<JsonValue>>& patientList() const { return patientList_; }

    int numberOfRowsInSection(platform::UITableView& tableView, int section) override;
    std::shared_ptr<platform::UITableViewCell> cellForRowAtIndexPath(platform::UITableView& tableView,
                                                                     platform::NSIndexPath indexPath) override;
    std::optional<platform::CGFloat> heightForRowAtIndexPath(platform::UITableView& tableView,
                                                             platform::NSIndexPath indexPath) override;

private:
    std::optional<std::vector<JsonValue>> patientList_;
    std::shared_ptr<platform::UITableView> tableView_;
    std::string req_;
    std::shared_ptr<platform::UILabel> titleUserName_;
};

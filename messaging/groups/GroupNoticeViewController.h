#pragma once
// The group notices, "系统通知": the stored notices (the latest hundred),
// newest first, with arriving ones put on top. A request to join or an
// invitation waiting for consent offers "同意" and "拒绝"; the answer marks
// the group's notices answered ("已处理"). "清空" empties the list on screen
// only (deleting the "系统通知" conversation clears the stored ones).

#include "clientlib/RVGroup.h"
#include "platform/ui/UITableView.h"
#include "platform/ui/UIViewController.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class GroupNoticeViewController : public platform::UIViewController,
                                  public platform::UITableViewDataSource,
                                  public platform::UITableViewDelegate {
public:
    // Answer types: agreed, refused (the values the answer notices carry back).
    static constexpr std::uint32_t kAgree = 2;
    static constexpr std::uint32_t kRefuse = 1;

    ~GroupNoticeViewController() override;

    const std::vector<std::shared_ptr<RVGroupNoticeMessage>>& messageArray() const { return messageArray_; }
    const std::shared_ptr<platform::UITableView>& tableView() const { return tableView_; }

    void viewDidLoad() override;
    void viewWillDisappear(bool animated) override;

    void clearBtnClicked();
    // The answers to a request to join and to an invitation; on success the
    // group's notices of that applicant (or inviter) read answered.
    void replyJoinGroup(const std::string& groupId, const std::string& memeber, std::uint32_t ackType);
    void replyInviteGroup(const std::string& groupId, const std::string& invitor, std::uint32_t ackType);

    int numberOfRowsInSection(platform::UITableView&, int) override { return static_cast<int>(messageArray_.size()); }
    std::shared_ptr<platform::UITableViewCell> cellForRowAtIndexPath(platform::UITableView& table,
                                                                     platform::NSIndexPath indexPath) override;
    std::optional<platform::CGFloat> heightForRowAtIndexPath(platform::UITableView&, platform::NSIndexPath) override {
        return 65;
    }
    void didSelectRowAtIndexPath(platform::UITableView& table, platform::NSIndexPath indexPath) override;

private:
    void prepareUI();
    // The stored notices (the latest hundred), read from now on.
    void refreshTableView();
    void popConfirmSheet(const std::shared_ptr<RVGroupNoticeMessage>& notice);
    void answer(const RVGroupNoticeMessage& notice, std::uint32_t ackType);
    // Marks the shown notices that match as answered and redraws.
    void answered(const std::function<bool(const RVGroupNoticeMessage&)>& matches);
    void returnClicked();

    std::vector<std::shared_ptr<RVGroupNoticeMessage>> messageArray_;
    std::shared_ptr<platform::UITableView> tableView_;
};

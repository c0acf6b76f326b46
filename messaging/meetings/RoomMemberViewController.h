#pragma once
// The member management of a voice meeting room ("成员管理"), opened by the
// room's creator from the room screen with the room's members but the
// creator: each row shows a member's account with a "踢出" button (acting
// on touch-down) that removes the member from the room. The screen keeps
// its own copy of the members. Main thread.

#include "clientlib/RVError.h"
#include "clientlib/RVMeeting.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UITableView.h"
#include "platform/ui/UIViewController.h"

#include <memory>
#include <string>
#include <vector>

namespace chat {
class ProgressHUD;
}

class RoomMemberViewController : public platform::UIViewController,
                                 public platform::UITableViewDataSource,
                                 public platform::UITableViewDelegate {
public:
    static std::shared_ptr<RoomMemberViewController> initWithRoomNo(
        const std::string& roomNo, const std::vector<RVMultiVoiceMeetingMember>& members);

    void loadView() override;

    void kickOff(const platform::UIButton& sender);
    void dismissChatroom();
    void reloadTable();
    void returnClicked();

    const std::string& curRoomNo() const { return curRoomNo_; }
    const std::vector<RVMultiVoiceMeetingMember>& chatMemberArray() const { return chatMemberArray_; }
    const std::shared_ptr<platform::UITableView>& memberTable() const { return memberTable_; }

    int numberOfRowsInSection(platform::UITableView& tableView, int section) override;
    std::shared_ptr<platform::UITableViewCell> cellForRowAtIndexPath(platform::UITableView& tableView,
                                                                     platform::NSIndexPath indexPath) override;

private:
    void removed(const RVError& error);
    // The removal's waiting indicator, kept through the dissolve a removal of
    // the creator leads to.
    void hideWaiting();

    std::string curRoomNo_;
    std::vector<RVMultiVoiceMeetingMember> chatMemberArray_;
    int curIndex_ = -1;
    std::shared_ptr<platform::UITableView> memberTable_;
    std::shared_ptr<chat::ProgressHUD> waiting_;
};

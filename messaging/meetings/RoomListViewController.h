#pragma once
// The voice meeting room list ("语音群聊列表"): the rooms the IM service
// reports, asked for on every appearance and on every room notice. A tap
// enters a room (asking for its password when it has one); a room's creator
// chooses instead between entering, dissolving the room and managing it
// without entering. A full room cannot be entered. "创建房间" opens the
// creation screen. Main thread.

#include "clientlib/RVError.h"
#include "clientlib/RVMeeting.h"
#include "platform/ui/UIAlertView.h"
#include "platform/ui/UITableView.h"
#include "platform/ui/UITextField.h"
#include "platform/ui/UIViewController.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class RoomListViewController : public platform::UIViewController,
                               public platform::UITableViewDataSource,
                               public platform::UITableViewDelegate,
                               public platform::UIAlertViewDelegate,
                               public platform::UITextFieldDelegate {
public:
    ~RoomListViewController() override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    void getMultiVoiceMeetingRoomFromService();
    void viewRefresh();
    // Opens the room screen for the room; entering it with the password when
    // join is set.
    void joinChatroomInRoomWithSelectRoom(const RVMultiVoiceMeetingRoom& room,
                                          const std::optional<std::string>& password, bool join);
    void startCharRoom();
    void showIpuntPassWord();
    void returnClicked();
    void onReceiveChatroomMsg();

    const std::vector<RVMultiVoiceMeetingRoom>& chatroomsArray() const { return chatroomsArray_; }
    const std::shared_ptr<platform::UITableView>& roomListView() const { return roomListView_; }
    const std::shared_ptr<platform::UIView>& noneView() const { return noneView_; }

    // A room's row: its title and its detail line.
    static std::string titleOf(const RVMultiVoiceMeetingRoom& room);
    static std::string detailOf(const RVMultiVoiceMeetingRoom& room);

    int numberOfRowsInSection(platform::UITableView& tableView, int section) override;
    std::shared_ptr<platform::UITableViewCell> cellForRowAtIndexPath(platform::UITableView& tableView,
                                                                     platform::NSIndexPath indexPath) override;
    void didSelectRowAtIndexPath(platform::UITableView& tableView, platform::NSIndexPath indexPath) override;
    void alertViewClickedButtonAtIndex(platform::UIAlertView& alert, int index) override;
    bool textFieldShouldChangeCharacters(platform::UITextField& field, platform::NSRange range,
                                         const std::string& replacement) override;

private:
    void showActionSheet();
    void dissolveSelected();
    void listed(const RVError& error, const std::vector<RVMultiVoiceMeetingRoom>& rooms, bool quiet);

    std::vector<RVMultiVoiceMeetingRoom> chatroomsArray_;
    std::optional<RVMultiVoiceMeetingRoom> curSelectRoom_;
    std::shared_ptr<platform::UITableView> roomListView_;
    std::shared_ptr<platform::UIView> noneView_;
};

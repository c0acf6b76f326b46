#pragma once
// The voice meeting room ("语音群聊"): creates and enters a room, or enters an
// existing one, through the meeting manager; while in the room it shows the
// status line, the members, an animated picture, a level meter (simulated,
// it measures nothing) and the traffic statistics, with mute and
// loudspeaker switches; the creator's menu invites a telephone number or an
// IM account, manages the members, dissolves the room and switches the
// loudspeaker. It follows the room's notices (members joining, leaving,
// removed; the room dissolved). Only the user's own leaving ("退出") leaves
// the meeting call; the other ways back ask nothing of the library. Main
// thread.

#include "clientlib/RVError.h"
#include "clientlib/RVMeeting.h"
#include "platform/foundation/MainLoop.h"
#include "platform/ui/UIAlertView.h"
#include "platform/ui/UIBarButtonItem.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIViewController.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace chat {
class ProgressHUD;
}

class ChatRoomViewController : public platform::UIViewController, public platform::UIAlertViewDelegate {
public:
    // Alert tags.
    static constexpr int kDissolvedAlert = 9997;
    static constexpr int kRemovedAlert = 9996;
    static constexpr int kDissolveConfirmAlert = 9999;
    static constexpr int kInvitePhoneAlert = 9998;
    static constexpr int kInviteVoipAlert = 9900;
    static constexpr int kExitConfirmAlert = 9995;
    static constexpr int kEmptyInviteAlert = 9993;
    static constexpr int kEnterFailedAlert = 9990;
    // The room's refusals of entering: no such room, a wrong password.
    static constexpr std::int64_t kNoSuchRoom = 707;
    static constexpr std::int64_t kWrongPassword = 708;

    ChatRoomViewController();
    ~ChatRoomViewController() override;

    // Set by the opener before the push.
    std::optional<std::string> curChatroomId;
    std::string roomname;
    bool isCreator = false;
    bool isJoin = false;
    std::weak_ptr<platform::UIViewController> backView;

    void loadView() override;
    void viewWillAppear(bool animated) override;

    void createChatroomWithChatroomName(const std::string& name, const std::string& password, std::int64_t square,
                                        const std::string& keywords, bool autoClose, std::int64_t voiceMod,
                                        bool autoDelete, bool autoJoin);
    void joinChatroomInRoom(const std::string& roomNo, const std::optional<std::string>& password);

    void management();
    void menuListBtnClicked(int tag);
    void ClearView();
    void addMember(bool telephone);
    void kickOff();
    void dissolve();
    // The answer to the creator's dissolve request.
    void dissolveFinished(const RVError& error);
    void showExitAlert();
    void exitCurChatroom();
    void backToView();
    void muteMic();
    // Retitles the sender (a bar item) when one is given.
    void loudSperker(const std::shared_ptr<platform::UIBarButtonItem>& sender);
    void querymeetingmember();
    void reloadMembersData();
    void onReceiveChatroomMsg(const RVMultiVoiceMeetingMsg& message);
    void startNetworkStatistic();
    void networkStatistic();
    void stopNetworkStatistic();
    void playAmplitude();
    void showAmplitude();
    void stopAmplitude();
    void updateAnimationBox();

    void alertViewClickedButtonAtIndex(platform::UIAlertView& alert, int index) override;

    const std::vector<RVMultiVoiceMeetingMember>& membersArray() const { return membersArray_; }
    const std::shared_ptr<platform::UILabel>& statusView() const { return statusView_; }
    const std::shared_ptr<platform::UILabel>& tipsLabel() const { return tipsLabel_; }
    const std::shared_ptr<platform::UILabel>& netStatusLabel() const { return netStatusLabel_; }
    const std::shared_ptr<platform::UIView>& membersListView() const { return membersListView_; }
    const std::shared_ptr<platform::UIView>& amplitudeView() const { return amplitudeView_; }
    const std::shared_ptr<platform::UIImageView>& animBackview() const { return animBackview_; }
    const std::shared_ptr<platform::UIView>& menuView() const { return menuView_; }
    bool isMute() const { return isMute_; }
    bool isLoud() const { return isLoud_; }
    bool isCreatorExit() const { return isCreatorExit_; }

private:
    void buildMembersArea(platform::CGFloat top);
    void buildAnimation(platform::CGFloat top, platform::CGFloat height);
    void buildControls(platform::CGFloat top, platform::CGFloat height);
    void setLeftButton(bool exit);
    void setStatus(const std::string& text);
    // After a create or join completed with the room number n: in the room
    // roomNo, or the failure alert (titled, 707 naming roomNo).
    void entered(const RVError& error, const std::string& n, const std::string& roomNo,
                 const std::string& failureTitle);
    void showAlert(const std::string& title, const std::string& message, int tag,
                   std::vector<std::string> otherButtons = {}, const std::string& cancel = "确定");
    void invite(bool telephone, const std::string& member);
    void requestDissolve();
    void stopTimers();
    // The waiting indicator of a request, over the view until its completion
    // (or the way back) hides it.
    std::shared_ptr<chat::ProgressHUD> showWaiting();
    std::uint32_t random();

    std::vector<RVMultiVoiceMeetingMember> membersArray_;
    std::shared_ptr<platform::UILabel> statusView_;
    std::shared_ptr<platform::UIView> membersListView_;
    std::shared_ptr<platform::UILabel> tipsLabel_;
    std::shared_ptr<platform::UILabel> netStatusLabel_;
    std::shared_ptr<platform::UIView> amplitudeView_;
    std::shared_ptr<platform::UIImageView> animBackview_;
    std::shared_ptr<platform::UIView> menuView_;
    std::vector<std::weak_ptr<chat::ProgressHUD>> waiting_;
    platform::MainLoop::TimerHandle animationBoxTimer_;
    platform::MainLoop::TimerHandle timer_;
    platform::MainLoop::TimerHandle timerNetworkStatistic_;
    bool isMute_ = false;
    bool isLoud_ = true;
    bool isCreatorExit_ = false;
    std::minstd_rand random_;
};

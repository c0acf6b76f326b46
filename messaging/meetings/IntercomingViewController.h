#pragma once
// One intercom (push-to-talk) room the user has joined: its members with
// their state, a status line, the online count, the speaking time and the
// microphone button. Holding the button for a second asks the service for
// the microphone; lifting the finger gives it back (or cancels the wait).
// Room notices arrive as KNOTIFICATION_onReceiveInterphoneMeetingMsg.
// "退出", the only way out, leaves the room after a second and returns to
// backView. Main thread.

#include "clientlib/RVMeeting.h"
#include "platform/foundation/MainLoop.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UITableView.h"
#include "platform/ui/UIViewController.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class IntercomingViewController : public platform::UIViewController,
                                  public platform::UITableViewDataSource,
                                  public platform::UITableViewDelegate {
public:
    // controlMicBtnStatus: idle, request under way, microphone held.
    static constexpr int kMicIdle = 0;
    static constexpr int kMicRequesting = 1;
    static constexpr int kMicHeld = 2;
    static constexpr double kHoldSeconds = 1.0;

    ~IntercomingViewController() override;

    const std::string& curInterphoneId() const { return curInterphoneId_; }
    void setCurInterphoneId(std::string id) { curInterphoneId_ = std::move(id); }
    void setBackView(const std::shared_ptr<platform::UIViewController>& backView) { backView_ = backView; }

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    // The button's touch-down: starts the hold timer, or cancels a pending one.
    void controlMic(platform::UIButton& sender);
    // The hold timer fired: asks for the microphone.
    void controlMic();
    // Every touch-up of the button.
    void releaseMic(platform::UIButton& sender);
    // Cancels a pending hold timer; gives back a held microphone.
    void releaseMic();
    void speakTimeIntervalGrow();
    void updateNumLabel();
    void onReceiveInterphoneMsg(const RVInterphoneMeetingMsg& message);
    // "退出": leaves the room one second later.
    void exitCurInterphon();
    void exitInterphone();
    void backToView();

    // The row of a member: its icon and state text.
    struct MemberRow {
        std::string icon;
        std::string state;
    };
    static MemberRow memberRow(const RVInterphoneMeetingMember& member, bool rememberRealTalk, bool isMe);

    int controlMicBtnStatus() const { return controlMicBtnStatus_; }
    const std::vector<RVInterphoneMeetingMember>& membersArray() const { return membersArray_; }
    int speakTimeInterval() const { return speakTimeInterval_; }
    bool rememberRealTalk() const { return rememberRealTalk_; }
    const std::shared_ptr<platform::UILabel>& statusView() const { return statusView_; }
    const std::shared_ptr<platform::UILabel>& timeLabel() const { return timeLabel_; }
    const std::shared_ptr<platform::UILabel>& inlineNumLabel() const { return inlineNumLabel_; }
    const std::shared_ptr<platform::UIButton>& controlMicButton() const { return controlMicButton_; }
    const std::shared_ptr<platform::UITableView>& memberListView() const { return memberListView_; }

    int numberOfRowsInSection(platform::UITableView& tableView, int section) override;
    std::shared_ptr<platform::UITableViewCell> cellForRowAtIndexPath(platform::UITableView& tableView,
                                                                     platform::NSIndexPath indexPath) override;

private:
    void buildLayout();
    bool isMe(const RVInterphoneMeetingMember& member) const;
    void setButtonImage(const std::string& name, bool highlightedToo);
    // A new repeating speaking timer in place of the running one.
    void restartSpeakTimer();
    // The speaking timer stopped, its count and label cleared.
    void clearSpeakTimer();
    void cancelHoldTimer();
    void stopObserving();

    std::string curInterphoneId_;
    std::weak_ptr<platform::UIViewController> backView_;
    std::vector<RVInterphoneMeetingMember> membersArray_;
    int controlMicBtnStatus_ = kMicIdle;
    std::optional<platform::MainLoop::TimerHandle> controlMicTimer_;
    bool holdTimerFired_ = false;
    std::optional<platform::MainLoop::TimerHandle> speakTimer_;
    int speakTimeInterval_ = 0;
    bool rememberRealTalk_ = false;
    bool observing_ = false;

    std::shared_ptr<platform::UILabel> statusView_;
    std::shared_ptr<platform::UITableView> memberListView_;
    std::shared_ptr<platform::UIButton> controlMicButton_;
    std::shared_ptr<platform::UILabel> inlineNumLabel_;
    std::shared_ptr<platform::UILabel> timeLabel_;
};

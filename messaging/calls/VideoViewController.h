#pragma once
// The screen of a video call, outgoing (mode 0: it calls voipNo when its
// view has loaded) or incoming (mode 1: the call exists and may be
// answered). It hands a remote and a local view to the call manager, in
// which the library draws the other side's picture and the camera preview;
// shows the call's state in a status strip; and has a bottom bar: end while
// calling, start or end while ringing, and while talking the caller hint,
// the clock, the end button and, with two cameras or more, the camera switch.
// Call events arrive as KNOTIFICATION_onCallEvent, matched by its call id;
// timers hold the screen weakly.

#include "clientlib/RVVoIP.h"
#include "messaging/calls/CallSupport.h"
#include "platform/foundation/MainLoop.h"
#include "platform/ui/UIViewController.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {
class UIButton;
class UIImageView;
class UILabel;
struct NSNotification;
}  // namespace platform

class VideoViewController : public platform::UIViewController {
public:
    static constexpr std::int64_t kOutgoing = 0;
    static constexpr std::int64_t kIncoming = 1;

    static std::shared_ptr<VideoViewController> initWithCallerName(std::string callerName, std::string voipNo,
                                                                   std::int64_t callStatus);
    // The screen that goes clears the busy flag.
    ~VideoViewController() override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;

    void setCallID(std::string callID) { callID_ = std::move(callID); }
    const std::string& callID() const { return callID_; }
    const std::string& voipNo() const { return voipNo_; }
    std::int64_t callStatus() const { return callStatus_; }
    std::int64_t curCameraIndex() const { return curCameraIndex_; }
    const std::optional<std::vector<CameraDeviceInfo>>& cameraInfoArr() const { return cameraInfoArr_; }
    const calls::CallClock& clock() const { return timer_.clock(); }
    bool isClockRunning() const { return timer_.isRunning(); }
    bool isClosed() const { return closed_; }
    const std::shared_ptr<platform::UILabel>& statusLabel() const { return statusLabel_; }
    const std::shared_ptr<platform::UILabel>& tipsLabel() const { return tipsLabel_; }
    const std::shared_ptr<platform::UILabel>& timeLabel() const { return timeLabel_; }
    const std::shared_ptr<platform::UIView>& remoteVideoView() const { return remoteVideoView_; }
    const std::shared_ptr<platform::UIView>& localVideoView() const { return localVideoView_; }
    const std::shared_ptr<platform::UIButton>& cameraSwitchButton() const { return cameraSwitchButton_; }

    // End buttons and the failure delay: release the call, close 1 second later.
    void hangup();
    // Start button: answers as a video call; a refused answer closes the screen.
    void answer();
    void switchCamera();
    void releaseCall();
    // Closes the screen; a second time does nothing.
    void backFront();

    void makeCallViewLayout();
    void incomingCallViewLayout();
    void callingViewLayout();

private:
    void onCallEvents(const platform::NSNotification& notification);
    // Selects the camera at curCameraIndex: its first format at its frame rate.
    void selectCurrentCamera();
    std::shared_ptr<platform::UIView> makeBar();
    // Brings the bar to the front; the other bars, behind it, are hidden.
    void showBar(const std::shared_ptr<platform::UIView>& bar);
    std::shared_ptr<platform::UIButton> barButton(platform::CGRect frame, const std::string& image,
                                                  const std::string& title, void (VideoViewController::*action)());
    void after(double seconds, void (VideoViewController::*member)()) {
        calls::runLater(seconds, selfAs<VideoViewController>(), member);
    }

    std::string callID_;
    std::string callerName_;
    std::string voipNo_;
    std::int64_t callStatus_ = kOutgoing;
    calls::CallDurationTimer timer_;
    std::optional<std::vector<CameraDeviceInfo>> cameraInfoArr_;
    std::int64_t curCameraIndex_ = 0;
    bool closed_ = false;

    std::shared_ptr<platform::UIView> bgView_;
    std::shared_ptr<platform::UIImageView> imgViewStatus_;
    std::shared_ptr<platform::UILabel> statusLabel_;
    std::shared_ptr<platform::UIView> remoteVideoView_;
    std::shared_ptr<platform::UIView> localVideoView_;
    std::shared_ptr<platform::UIView> makeCallView_;
    std::shared_ptr<platform::UIView> incomingCallView_;
    std::shared_ptr<platform::UIView> callingView_;
    std::shared_ptr<platform::UILabel> tipsLabel_;
    std::shared_ptr<platform::UILabel> timeLabel_;
    std::shared_ptr<platform::UIButton> cameraSwitchButton_;
};

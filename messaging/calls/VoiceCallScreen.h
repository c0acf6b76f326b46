#pragma once
// What the outgoing and the incoming voice call screens share: the dark
// full-screen background, the function area with the DTMF keypad, mute and
// hands-free buttons, the keypad itself, the hang-up button and the
// call-duration clock. Everything runs on the main thread; timers hold the
// screen weakly, so one that fires after the screen has gone does nothing.

#include "messaging/calls/CallSupport.h"
#include "platform/foundation/MainLoop.h"
#include "platform/ui/UIViewController.h"

#include <functional>
#include <memory>
#include <string>

namespace platform {
class UIButton;
class UIImageView;
class UILabel;
struct NSNotification;
}  // namespace platform

class VoiceCallScreen : public platform::UIViewController {
public:
    // The screen that goes clears the busy flag.
    ~VoiceCallScreen() override;

    void viewWillAppear(bool animated) override;

    // Button actions shared by both screens.
    void showKeyboardView();
    void dtmfNumber(int tag);
    void mute();
    void handfree();

    const calls::CallClock& clock() const { return timer_.clock(); }
    bool isLouder() const { return isLouder_; }
    bool isShowKeyboard() const { return isShowKeyboard_; }
    bool isClockRunning() const { return timer_.isRunning(); }
    bool isClosed() const { return closed_; }
    const std::shared_ptr<platform::UIView>& bgView() const { return bgView_; }
    const std::shared_ptr<platform::UIView>& functionAreaView() const { return functionAreaView_; }
    const std::shared_ptr<platform::UIButton>& keyboardButton() const { return keyboardButton_; }
    const std::shared_ptr<platform::UIButton>& muteButton() const { return muteButton_; }
    const std::shared_ptr<platform::UIButton>& handfreeButton() const { return handfreeButton_; }
    const std::shared_ptr<platform::UIButton>& hangUpButton() const { return hangUpButton_; }
    const std::shared_ptr<platform::UIView>& keyboardView() const { return keyboardView_; }

    static constexpr int kFirstKeyTag = 1000;

protected:
    // The call the keypad's digits go to.
    virtual std::string currentCallId() const = 0;
    // The label that shows the clock.
    virtual std::shared_ptr<platform::UILabel> clockLabel() const = 0;
    virtual void onCallEvents(const platform::NSNotification& notification) = 0;

    // The background view in the application frame, over the root view.
    void buildBackground();
    // The function area at the height given, with its three buttons; mute
    // and hands-free disabled.
    void buildFunctionArea(platform::CGFloat y);
    // The hang-up button at the bottom, with its action.
    void buildHangUpButton(std::function<void()> action);
    // Starts observing the call events.
    void observeCallEvents();

    // Starts the clock unless it runs: a 1-second tick, the first at once.
    void startClock();
    void stopClock();
    // Puts the keypad away (as the keypad button does when it shows).
    void putKeypadAway();
    // Stops the clock, stops observing and dismisses the screen, once.
    void close();
    // Runs the screen's member after the delay, unless the screen is gone by then.
    template <typename Screen>
    void after(double seconds, void (Screen::*member)()) {
        calls::runLater(seconds, selfAs<Screen>(), member);
    }
    static void show(const std::shared_ptr<platform::UIButton>& button, bool shown);
    // The height of the application frame, below the status bar.
    static platform::CGFloat applicationHeight();

    std::shared_ptr<platform::UIView> bgView_;
    std::shared_ptr<platform::UIImageView> backgroundImage_;
    std::shared_ptr<platform::UIView> functionAreaView_;
    std::shared_ptr<platform::UIButton> keyboardButton_;
    std::shared_ptr<platform::UIButton> muteButton_;
    std::shared_ptr<platform::UIButton> handfreeButton_;
    std::shared_ptr<platform::UIButton> hangUpButton_;
    std::shared_ptr<platform::UIView> keyboardView_;

private:
    void buildKeypad();

    calls::CallDurationTimer timer_;
    bool isLouder_ = false;
    bool isShowKeyboard_ = false;
    bool closed_ = false;
};

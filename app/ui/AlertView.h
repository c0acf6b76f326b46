#pragma once
// The common modal boxes titled "操作信息" and the fading message at the
// bottom of the screen. The class operations show boxes that only close when
// tapped; the shared instance shows boxes that run a closure after the tap.
// The instance holds one closure, that of the box it showed last: with two
// boxes open, a tap on either runs the second one's, looked up when the
// tap's delay ends. Main thread only; closures run on the main loop after
// the box has closed.

#include "platform/ui/UIAlertView.h"

#include <functional>
#include <memory>
#include <string>

class AlertView : public platform::UIAlertViewDelegate, public std::enable_shared_from_this<AlertView> {
public:
    using Completion = std::function<void()>;

    static std::shared_ptr<AlertView> sharedInstance();

    // When the text is empty (a text of blanks is not), shows the message and
    // returns true; otherwise shows nothing and returns false.
    static bool isEmpty(const std::string& text, const std::string& content);
    static void showAlert(const std::string& message);
    static void showAlert(const std::string& message, const std::string& buttonValue);
    // A black rounded box with the white text near the bottom of the key
    // window, fading away over 1.5 seconds.
    static void showMessage(const std::string& text);

    // A box with "确定"; after the tap, delayed by delaySecond (which the tap
    // sets back to 0), the completion then held runs.
    void showAlert(const std::string& message, Completion completion);
    // "取消" (index 0, runs nothing) and the button (index 1, runs the completion).
    void showAlertWithCancel(const std::string& message, const std::string& buttonTitle, Completion completion);
    // A box with "确定" whose completion runs the seconds after the next tap.
    void showAlert(const std::string& message, double delaySecond, Completion completion);

    // What the next tap on a box of this instance runs; each box shown
    // replaces it, and running it does not clear it.
    const Completion& completion() const { return completion_; }
    void setCompletion(Completion completion) { completion_ = std::move(completion); }
    // How long after the next tap the completion runs.
    double delaySecond() const { return delaySecond_; }
    void setDelaySecond(double seconds) { delaySecond_ = seconds; }

    void alertViewClickedButtonAtIndex(platform::UIAlertView& alertView, int buttonIndex) override;

    // The tag of the boxes with a cancel button.
    static constexpr int cancelAlertTag = 999;
    static constexpr double messageDuration = 1.5;

private:
    void showWithCompletion(const std::shared_ptr<platform::UIAlertView>& box, Completion completion);

    Completion completion_;
    double delaySecond_ = 0;
};

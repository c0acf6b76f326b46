#pragma once
// The loading overlay: a 100 by 100 translucent black box with a spinner and
// a short white text, centred on the calling screen, over a clear full-screen
// shield that swallows every touch. Shows are not counted: one hideView undoes
// any number. Each show (re)starts a 10-second time-out that removes the
// overlay and shows the toast "请求超时". A delayed show makes the overlay
// visible only if nobody hid it within the delay.
//
// Without a key window a show places nothing and only the time-out runs.
// Show operations and showTitle run on the main thread; hideView,
// timerDeadLine and makeToast may be called from any thread.

#include "app/ui/DelayedTask.h"

#include "platform/ui/UIControl.h"
#include "platform/ui/UILabel.h"

#include <memory>
#include <optional>
#include <string>

class LoadingView : public platform::UIView {
public:
    // The overlay is 100 by 100 around the frame's centre.
    static std::shared_ptr<LoadingView> create(platform::CGRect frame);

    static std::shared_ptr<LoadingView> shareInstance();
    // Drops the shared overlay (removing it from the screen); the next
    // shareInstance makes a new one. Tests start each case with it.
    static void resetShareInstance();

    // A toast with the text, made on the main thread (queued there from others).
    static void makeToast(const std::string& text);
    static void showNetIndicator();
    static void hidenNetIndicator();

    void showInView(const std::shared_ptr<platform::UIView>& view);
    void showInView(const std::shared_ptr<platform::UIView>& view, const std::string& title);
    void showInViewWithDelayMinute(const std::shared_ptr<platform::UIView>& view, double delayMinute);
    void showInViewWithDefaultDelayMinute(const std::shared_ptr<platform::UIView>& view);
    // The text: the title, or "加载中" without one.
    void showTitle(const std::optional<std::string>& title);
    void hideView();
    // Cancels the pending delayed show and time-out and removes the shield.
    void removeView();
    // Removes the shield only; a pending time-out still comes.
    void stopAnimation();
    // The time-out: hideView, then the toast "请求超时".
    void timerDeadLine();

    double timerDeadline() const { return timerDeadline_; }
    double defaultDelayMinute() const { return defaultDelayMinute_; }
    const std::shared_ptr<platform::UILabel>& loadingLab() const { return loadingLab_; }
    // The shield while it is on the key window (the window owns it, so an
    // overlay dropped while shown is not kept alive by its own shield).
    std::shared_ptr<platform::UIControl> mask() const { return mask_.lock(); }
    // Shown: the shield is present and visible.
    bool isShowing() const {
        auto shield = mask();
        return shield && !shield->isHidden();
    }

    std::string typeName() const override { return "LoadingView"; }

private:
    LoadingView() = default;
    void build(platform::CGRect frame);
    void makeShieldIfNone(const std::shared_ptr<platform::UIView>& view);
    // The delayed show; the console hears of the delay and of its end when asked.
    void showAfterDelay(const std::shared_ptr<platform::UIView>& view, double seconds, bool writesConsole);
    void startTimeOut();
    static void cancel(DelayedTask& task);

    const double timerDeadline_ = 10;
    const double defaultDelayMinute_ = 1;
    std::shared_ptr<platform::UILabel> loadingLab_;
    std::weak_ptr<platform::UIControl> mask_;
    DelayedTask task;   // the pending delayed show
    DelayedTask task1;  // the pending time-out
};

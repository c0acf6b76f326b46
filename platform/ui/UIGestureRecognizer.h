#pragma once
// Tap and long-press recognisers. The screen driver (or the touch delivery of
// a view) tells a recogniser what the finger did; it fires its actions.

#include "platform/ui/Geometry.h"

#include <functional>
#include <memory>
#include <vector>

namespace platform {

class UIView;

enum class UIGestureRecognizerState { Possible, Began, Changed, Ended, Cancelled, Failed };

class UIGestureRecognizer : public std::enable_shared_from_this<UIGestureRecognizer> {
public:
    using Action = std::function<void(UIGestureRecognizer&)>;
    virtual ~UIGestureRecognizer() = default;

    void addTarget(Action action) { actions_.push_back(std::move(action)); }
    std::shared_ptr<UIView> view() const { return view_.lock(); }
    void setView(const std::shared_ptr<UIView>& view) { view_ = view; }
    UIGestureRecognizerState state() const { return state_; }
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled) { enabled_ = enabled; }
    bool cancelsTouchesInView() const { return cancelsTouchesInView_; }
    void setCancelsTouchesInView(bool cancels) { cancelsTouchesInView_ = cancels; }
    CGPoint locationInView(const std::shared_ptr<UIView>& view) const;

    // A finger went down at the window location and came up after the given
    // seconds, without moving. Returns whether the recogniser fired.
    virtual bool handlePress(CGPoint windowLocation, double seconds) = 0;

protected:
    void fire(UIGestureRecognizerState state);
    CGPoint location_;

private:
    std::weak_ptr<UIView> view_;
    std::vector<Action> actions_;
    UIGestureRecognizerState state_ = UIGestureRecognizerState::Possible;
    bool enabled_ = true;
    bool cancelsTouchesInView_ = true;
};

class UITapGestureRecognizer : public UIGestureRecognizer {
public:
    int numberOfTapsRequired = 1;
    // A press this long or longer is no tap.
    static constexpr double maximumPressDuration = 0.5;
    bool handlePress(CGPoint windowLocation, double seconds) override;
};

class UILongPressGestureRecognizer : public UIGestureRecognizer {
public:
    double minimumPressDuration = 0.5;
    // Fires Began once the finger was down long enough, then Ended.
    bool handlePress(CGPoint windowLocation, double seconds) override;
    // The same in two steps, for a finger that is still down: Began when it
    // has been down long enough, Ended when it comes up.
    void pressHeld(CGPoint windowLocation);
    void pressEnded();
};

}  // namespace platform

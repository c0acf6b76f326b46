#pragma once
// The responder chain: touches and first-responder status go from a view to
// its controller, to its superview, and on up to the window.

#include "platform/ui/Geometry.h"

#include <any>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace platform {

class UIView;

enum class UITouchPhase { Began, Moved, Stationary, Ended, Cancelled };

// One finger on the screen. Locations are kept in window coordinates.
class UITouch {
public:
    UITouch(std::shared_ptr<UIView> view, CGPoint windowLocation) : view_(std::move(view)), location_(windowLocation) {}

    std::shared_ptr<UIView> view() const { return view_; }
    UITouchPhase phase() const { return phase_; }
    int tapCount() const { return tapCount_; }
    // The location in the given view's coordinates (window coordinates when none).
    CGPoint locationInView(const std::shared_ptr<UIView>& view) const;
    CGPoint previousLocationInView(const std::shared_ptr<UIView>& view) const;

    // Moved by whoever generates the touch (the screen driver).
    void moveTo(CGPoint windowLocation, UITouchPhase phase);
    // Set when a phase went up the whole responder chain without a responder
    // taking it, so the sender can tell that the finger reached nothing.
    bool reachedEndOfChain() const { return reachedEnd_; }
    void setReachedEndOfChain(bool reached) { reachedEnd_ = reached; }

private:
    std::shared_ptr<UIView> view_;
    CGPoint location_;
    CGPoint previous_;
    UITouchPhase phase_ = UITouchPhase::Began;
    int tapCount_ = 1;
    bool reachedEnd_ = false;
};

using UITouchSet = std::vector<std::shared_ptr<UITouch>>;

// The user info of a custom event: values by key.
using CustomEventUserInfo = std::map<std::string, std::any>;

class UIResponder : public std::enable_shared_from_this<UIResponder> {
public:
    virtual ~UIResponder() = default;

    virtual std::shared_ptr<UIResponder> nextResponder() const { return nullptr; }

    virtual bool canBecomeFirstResponder() const { return false; }
    // Whether the keyboard is up while this responder is first (text inputs).
    virtual bool showsKeyboard() const { return false; }
    virtual bool becomeFirstResponder();
    virtual bool resignFirstResponder();
    bool isFirstResponder() const;
    static std::shared_ptr<UIResponder> currentFirstResponder();

    // The default passes the touches on to the next responder; at the end of
    // the chain it marks them as taken by no one.
    virtual void touchesBegan(const UITouchSet& touches);
    virtual void touchesMoved(const UITouchSet& touches);
    virtual void touchesEnded(const UITouchSet& touches);
    virtual void touchesCancelled(const UITouchSet& touches);

    // A named event raised by a view (a cell's tap) for whoever handles it up
    // the chain: the default passes it to the next responder; past the end of
    // the chain it is dropped. A responder that handles events overrides it.
    virtual void dispatchCustomEventWithName(const std::string& name, const CustomEventUserInfo& userInfo);

protected:
    template <typename T>
    std::shared_ptr<T> selfAs() {
        return std::dynamic_pointer_cast<T>(shared_from_this());
    }
    template <typename T>
    std::shared_ptr<const T> selfAs() const {
        return std::dynamic_pointer_cast<const T>(shared_from_this());
    }
    // Subclasses hear when they gain or lose first-responder status.
    virtual void didBecomeFirstResponder() {}
    virtual void didResignFirstResponder() {}
};

}  // namespace platform

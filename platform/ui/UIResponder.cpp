/*
 * Keeps one first responder for the whole process and passes touches and custom events up the
 * nextResponder chain. Taking the focus makes the current holder resign, then fills the slot,
 * calls the hook and sets the keyboard, in that order. The slot is weak, so a destroyed responder
 * simply stops being first.
 */
#include "platform/ui/UIResponder.h"

#include "platform/ui/UIKeyboard.h"
#include "platform/ui/UIView.h"

namespace platform {

namespace {
std::weak_ptr<UIResponder>& firstResponderSlot() {
    static std::weak_ptr<UIResponder> slot;
    return slot;
}
// Set while the focus moves from one responder to the next, so that the
// keyboard does not go down between them.
bool focusMoving = false;
}  // namespace

CGPoint UITouch::locationInView(const std::shared_ptr<UIView>& view) const {
    return view ? view->convertPointFromWindow(location_) : location_;
}

CGPoint UITouch::previousLocationInView(const std::shared_ptr<UIView>& view) const {
    return view ? view->convertPointFromWindow(previous_) : previous_;
}

void UITouch::moveTo(CGPoint windowLocation, UITouchPhase phase) {
    // Must come before location_ is overwritten, so that the two locations differ by just the last
    // step.
    previous_ = location_;
    location_ = windowLocation;
    phase_ = phase;
}

std::shared_ptr<UIResponder> UIResponder::currentFirstResponder() { return firstResponderSlot().lock(); }

bool UIResponder::isFirstResponder() const { return firstResponderSlot().lock().get() == this; }

bool UIResponder::becomeFirstResponder() {
    if (!canBecomeFirstResponder()) return false;
    if (isFirstResponder()) return true;
    if (auto current = currentFirstResponder()) {
        focusMoving = true;
        bool resigned = current->resignFirstResponder();
        focusMoving = false;
        // A holder that refuses to resign stops the change before the slot, the hook or the
        // keyboard is touched for the newcomer.
        if (!resigned) return false;
    }
    // Needs an owning shared_ptr: a responder made on the stack would throw here.
    firstResponderSlot() = shared_from_this();
    didBecomeFirstResponder();
    UIKeyboard::setVisible(showsKeyboard());
    return true;
}

void UIResponder::dispatchCustomEventWithName(const std::string& name, const CustomEventUserInfo& userInfo) {
    if (auto next = nextResponder()) next->dispatchCustomEventWithName(name, userInfo);
}

bool UIResponder::resignFirstResponder() {
    if (!isFirstResponder()) return true;
    // Emptied before the hook runs, so isFirstResponder() is already false inside
    // didResignFirstResponder().
    firstResponderSlot().reset();
    didResignFirstResponder();
    if (!focusMoving) UIKeyboard::setVisible(false);
    return true;
}

namespace {

// Calls the given phase method on the next responder through a member pointer, which still
// dispatches virtually, so an override up the chain gets the touches and may stop them there.
template <typename Phase>
void passOn(const std::shared_ptr<UIResponder>& next, const UITouchSet& touches, Phase phase) {
    if (next) {
        ((*next).*phase)(touches);
        return;
    }
    for (auto& touch : touches) touch->setReachedEndOfChain(true);
}

}  // namespace

void UIResponder::touchesBegan(const UITouchSet& touches) {
    passOn(nextResponder(), touches, &UIResponder::touchesBegan);
}
void UIResponder::touchesMoved(const UITouchSet& touches) {
    passOn(nextResponder(), touches, &UIResponder::touchesMoved);
}
void UIResponder::touchesEnded(const UITouchSet& touches) {
    passOn(nextResponder(), touches, &UIResponder::touchesEnded);
}
void UIResponder::touchesCancelled(const UITouchSet& touches) {
    passOn(nextResponder(), touches, &UIResponder::touchesCancelled);
}

}  // namespace platform

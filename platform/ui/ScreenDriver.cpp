/*
 * Plays a user's finger on a window: it looks views up in the rendered item list, checks that a
 * finger could touch them, and delivers touches, recogniser presses or row taps. Taps and presses
 * share one path: fingerOn decides what the finger acts through, putDown starts it and lift ends
 * it, with finger_ holding the one finger in between. Picking, row selection and scrolling skip
 * that finger and call the view directly after the same reach check. Actions end in settle, so the
 * next lookup sees their effects. Failures go through fail, which throws with the screen's text
 * attached.
 */
#include "platform/ui/ScreenDriver.h"

#include "platform/ui/TouchReach.h"
#include "platform/ui/IQKeyboardManager.h"
#include "platform/foundation/MainLoop.h"
#include "platform/foundation/ThreadCheck.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIGestureRecognizer.h"
#include "platform/ui/UIImagePickerController.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/UIPickerView.h"
#include "platform/ui/UISegmentedControl.h"
#include "platform/ui/UISwitch.h"
#include "platform/ui/UITabBarController.h"
#include "platform/ui/UITextField.h"
#include "platform/ui/UITextView.h"
#include "platform/ui/UnseenRows.h"

#include <algorithm>
#include <sstream>

namespace platform {

namespace {

// Searches depth first and tests each subview before its children, so an outer control wins over
// one nested in it. The view passed in is not tested itself, and null comes back when nothing
// below it is a control.
std::shared_ptr<UIControl> firstControlIn(const std::shared_ptr<UIView>& view) {
    for (const auto& subview : view->subviews()) {
        if (auto control = std::dynamic_pointer_cast<UIControl>(subview)) return control;
        if (auto inner = firstControlIn(subview)) return inner;
    }
    return nullptr;
}

// A segmented control shows the text exactly when one of its segments has it as title.
bool matchesExactly(const ScreenItem& item, const std::string& text) {
    if (item.text == text) return true;
    if (auto segments = std::dynamic_pointer_cast<UISegmentedControl>(item.view)) {
        for (int i = 0; i < segments->numberOfSegments(); ++i) {
            if (segments->titleForSegmentAtIndex(i) == text) return true;
        }
    }
    // Placeholder and content both count, so a field is still found by its placeholder after
    // something has been typed into it.
    auto field = std::dynamic_pointer_cast<UITextField>(item.view);
    return field && (field->placeholder() == text || field->text() == text);
}

std::string describe(const UIView& view) {
    std::string kind = view.screenKind().empty() ? view.typeName() : view.screenKind();
    return kind + " \"" + view.screenText() + "\"";
}

// The middle of the frame, with no check that a finger could reach it. It only serves to ask
// fingerOn what would be hit; real taps take their point from touchPoint.
CGPoint centerInWindow(const UIView& view) {
    CGRect frame = view.frameInWindow();
    return {frame.midX(), frame.midY()};
}

// Follows the selected tab and the top of each navigation stack downwards, and remembers the last
// navigation controller passed. With tabs holding a stack that shows a plain screen, the result is
// that stack; with one stack nested in another, the inner one wins. Null when the way down meets
// none.
std::shared_ptr<UINavigationController> topNavigationController(std::shared_ptr<UIViewController> controller) {
    std::shared_ptr<UINavigationController> found;
    while (controller) {
        if (auto nav = std::dynamic_pointer_cast<UINavigationController>(controller)) {
            found = nav;
            controller = nav->topViewController();
        } else if (auto tabs = std::dynamic_pointer_cast<UITabBarController>(controller)) {
            controller = tabs->selectedViewController();
        } else {
            break;
        }
    }
    return found;
}

}  // namespace

// Without a window given at construction the key window is looked up anew on each call, so callers
// keep the result in a local while they work on it. It may be null.
std::shared_ptr<UIWindow> ScreenDriver::window() const {
    return window_ ? window_ : UIApplication::sharedApplication().keyWindow();
}

// Does not return. The screen is rendered with item numbers, and a missing window is written into
// the message instead of being a second failure.
void ScreenDriver::fail(const std::string& message) const {
    std::string screen = window() ? ScreenRenderer::render(*window(), true) : "(no key window)\n";
    throw ScreenDriverError(message + "\nOn screen:\n" + screen);
}

// When a list holds the text in a row out of view, the message about that row replaces the
// caller's.
void ScreenDriver::failShowingNothing(const std::string& text, const std::string& message) const {
    auto win = window();
    const std::string unseen = win ? unseenRowShowing(*win, text) : "";
    fail(unseen.empty() ? message : unseen);
}

// Lays out first so that the items reflect changes made since the last pass. No window gives an
// empty list, not an error, which lets isShowing answer false.
std::vector<ScreenItem> ScreenDriver::items() const {
    auto win = window();
    if (!win) return {};
    win->layoutIfNeeded();
    return ScreenRenderer::items(*win);
}

// A missing window ends in the same failure as an unknown number. No return follows because fail
// always throws.
std::shared_ptr<UIView> ScreenDriver::itemNumbered(int number) const {
    auto win = window();
    if (win) {
        win->layoutIfNeeded();
        for (auto& item : ScreenRenderer::numberedItems(*win)) {
            if (item.number == number) return item.view;
        }
    }
    fail("there is no item " + std::to_string(number));
}

// One exact match drops every partial one: with "Save" and "Save as" on screen, "Save" finds only
// the first, while "Sav" finds both. An empty text matches only exactly, since it would otherwise
// be part of every item's text.
std::vector<std::shared_ptr<UIView>> ScreenDriver::findAllByText(const std::string& text) const {
    std::vector<std::shared_ptr<UIView>> exact, partial;
    for (auto& item : items()) {
        if (matchesExactly(item, text))
            exact.push_back(item.view);
        else if (!text.empty() && item.text.find(text) != std::string::npos)
            partial.push_back(item.view);
    }
    return exact.empty() ? partial : exact;
}

std::shared_ptr<UIView> ScreenDriver::find(const std::string& text) const {
    auto found = findAllByText(text);
    if (found.empty()) failShowingNothing(text, "nothing on screen shows \"" + text + "\"");
    return found.front();
}

// Walks the layers from the last to the first and stops at the first hit, so a later layer wins
// when two use the same identifier. A view that is not shown ends the walk into its whole subtree.
// The lambda receives itself as an argument because it cannot name itself.
std::shared_ptr<UIView> ScreenDriver::findById(const std::string& identifier) const {
    auto win = window();
    std::shared_ptr<UIView> found;
    auto walk = [&](auto& self, const std::shared_ptr<UIView>& view) -> void {
        if (found || !view->isShownOnScreen()) return;
        if (view->accessibilityIdentifier() == identifier) {
            found = view;
            return;
        }
        for (auto& child : view->subviews()) self(self, child);
    };
    if (win) {
        win->layoutIfNeeded();
        auto layers = ScreenRenderer::visibleLayers(*win);
        for (auto it = layers.rbegin(); it != layers.rend() && !found; ++it) walk(walk, *it);
    }
    if (!found) fail("no view on screen has the identifier \"" + identifier + "\"");
    return found;
}

bool ScreenDriver::isShowing(const std::string& text) const { return !findAllByText(text).empty(); }

// Fails at the first obstacle, from the most basic to the most specific: not in the window, inside
// something that takes no touches, no size, out of reach. Several callers drop the returned point
// and call it just for these checks.
CGPoint ScreenDriver::touchPoint(const std::shared_ptr<UIView>& view, std::optional<CGRect> part) const {
    auto win = window();
    if (!view) fail("no view given");
    // The climb ends at the window only if each view on the way is shown. It stops early at a
    // hidden view and runs to null for a detached one, and both then differ from the window and
    // fail.
    auto current = view;
    while (current && current != win && current->isShownOnScreen()) current = current->superview();
    if (!win || current != win) fail(view->typeName() + " \"" + view->screenText() + "\" is not on screen");
    // Starts at the superview, so a view that has its own interaction switched off is not turned
    // down by this loop; only the views holding it are.
    for (current = view->superview(); current && current != win; current = current->superview()) {
        if (!current->isUserInteractionEnabled()) {
            fail(view->typeName() + " \"" + view->screenText() + "\" does not take touches");
        }
    }
    const auto reach = TouchReach::of(*view, *win, part);
    if (reach.obstacle() == TouchReach::Obstacle::NoSize) {
        fail(describe(*view) + " has no size on screen: a finger cannot touch it");
    }
    if (!reach.reachable()) {
        fail(describe(*view) + " at " + ScreenRenderer::frameText(part.value_or(view->frameInWindow())) + " " +
             reach.reason() + ": a finger cannot reach it");
    }
    return reach.point();
}

void ScreenDriver::settle() {
    VELTRONA_ASSERT_MAIN_THREAD();
    auto& loop = MainLoop::shared();
    // Work that ran may need a new layout, and layout may post more work, so both repeat until a
    // round runs nothing. The limit of 100 rounds keeps work that posts itself again from hanging
    // the driver.
    for (int round = 0; round < 100; ++round) {
        bool ran = loop.runUntilIdle() > 0;
        if (auto win = window()) win->layoutIfNeeded();
        if (!ran) break;
    }
}

void ScreenDriver::layOut() {
    if (auto win = window()) win->layoutIfNeeded();
}

void ScreenDriver::wait(double seconds) {
    auto& loop = MainLoop::shared();
    if (loop.usesVirtualClock()) {
        loop.advance(seconds);
    } else {
        // With a real clock the loop has to run for the time to pass, and this timer is what makes
        // run return.
        loop.postAfter(seconds, [&loop] { loop.stop(); });
        loop.run();
    }
    settle();
}

// A finger on the screen and what it acts through.
struct ScreenDriver::Finger {
    enum class Kind {
        Touches,   // the view's touch methods (controls, views reading touches)
        Gesture,   // the tap and long-press recognisers of the view
        Row,       // a table row
        TextInput  // an editable text view takes the focus
    };
    Kind kind = Kind::Touches;
    // What the finger acts through, which may be a view above the one aimed at; description keeps
    // naming the original target.
    std::shared_ptr<UIView> view;
    std::string description;  // of what the user aimed at, for messages
    CGPoint location;         // in the window
    // Set by putDown for the Touches kind alone. It is null for the other kinds, so moving and
    // cancelling test it first.
    std::shared_ptr<UITouch> touch;
    // Whether touchesBegan ran to the end of the responder chain with no taker. lift compares it
    // with the outcome of touchesEnded before it calls a tap untaken.
    bool beganUntaken = false;
    std::shared_ptr<UITapGestureRecognizer> tap;
    std::shared_ptr<UILongPressGestureRecognizer> longPress;
    // Set when the timer fires. From then on the lift ends the long press, and a recogniser or a
    // row gets no tap.
    bool longPressBegan = false;
    // Invalidated by lift and cancelFinger, so a finger that has left cannot start a long press.
    MainLoop::TimerHandle longPressTimer;
    // Main loop time, virtual or real, from which lift works out how long the finger was held.
    double downAt = 0;
};

namespace {

// The first enabled recogniser of the type; disabled ones are passed over as if absent.
template <typename T>
std::shared_ptr<T> recognizerOf(const UIView& view) {
    for (auto& recognizer : view.gestureRecognizers()) {
        auto typed = std::dynamic_pointer_cast<T>(recognizer);
        if (typed && typed->isEnabled()) return typed;
    }
    return nullptr;
}

}  // namespace

std::shared_ptr<UIView> ScreenDriver::viewAt(CGPoint location) const {
    auto win = window();
    return win ? TouchReach::viewAt(*win, location) : nullptr;
}

// Puts nothing down and changes nothing on screen, so takesTaps and findAllTappable can use it as
// a question. On each view a control is tested before recognisers, so a button with a tap
// recogniser still gets raw touches. Throws when the climb meets a disabled control, since going
// on would hand its tap to something behind it.
std::shared_ptr<ScreenDriver::Finger> ScreenDriver::fingerOn(const std::shared_ptr<UIView>& view,
                                                             CGPoint location) const {
    auto finger = std::make_shared<Finger>();
    finger->description = describe(*view);
    finger->location = location;
    auto win = window();
    // The view, or failing that the view under the finger, or the nearest
    // view above either that takes taps. A view with a long-press recogniser
    // and no tap recogniser leaves a short touch to what lies above it (a
    // table row with a long press on its content is still selected by a tap).
    for (const auto& start : {view, viewAt(location)}) {
        // The nearest long press met on the way up, kept while the climb looks for something that
        // takes taps. It starts empty for each of the two starting views.
        std::shared_ptr<UILongPressGestureRecognizer> heldBelow;
        for (auto current = start; current && current != win; current = current->superview()) {
            finger->view = current;
            if (auto control = std::dynamic_pointer_cast<UIControl>(current)) {
                if (!control->isEnabled()) fail(describe(*control) + " is disabled");
                finger->kind = Finger::Kind::Touches;
                // A long-press recogniser that leaves the touches to the
                // control (a held delete key) fires beside them.
                auto longPress = recognizerOf<UILongPressGestureRecognizer>(*current);
                if (longPress && !longPress->cancelsTouchesInView()) finger->longPress = longPress;
                return finger;
            }
            if (auto text = std::dynamic_pointer_cast<UITextView>(current); text && text->isEditable()) {
                finger->kind = Finger::Kind::TextInput;
                return finger;
            }
            // Overwritten at every step, so what is left belongs to the current view only;
            // heldBelow carries a long press from further down.
            finger->tap = recognizerOf<UITapGestureRecognizer>(*current);
            finger->longPress = recognizerOf<UILongPressGestureRecognizer>(*current);
            if (finger->tap) {
                finger->kind = Finger::Kind::Gesture;
                return finger;
            }
            if (finger->longPress && !heldBelow) heldBelow = finger->longPress;
            auto cell = std::dynamic_pointer_cast<UITableViewCell>(current);
            auto table = cell ? std::dynamic_pointer_cast<UITableView>(cell->superview()) : nullptr;
            // A cell counts as a row only while its table knows an index path for it. Otherwise
            // the climb goes on to the views above.
            if (table && table->indexPathForCell(*cell)) {
                finger->kind = Finger::Kind::Row;
                // The row's own long press, else the table's, takes a held row.
                finger->longPress = heldBelow ? heldBelow : recognizerOf<UILongPressGestureRecognizer>(*table);
                return finger;
            }
        }
        // The climb reached the window without finding a taker of taps, so the long press gets the
        // finger alone. tap is null here, and lift relies on longPress being set in that case.
        if (heldBelow) {
            finger->kind = Finger::Kind::Gesture;
            finger->longPress = heldBelow;
            return finger;
        }
    }
    // Nothing above takes taps: the touches go to the view under the finger,
    // and up its responder chain, and may reach no one.
    finger->kind = Finger::Kind::Touches;
    auto hit = viewAt(location);
    finger->view = hit ? hit : view;
    return finger;
}

void ScreenDriver::waitUntilShowing(const std::string& text, double seconds) {
    auto& loop = MainLoop::shared();
    settle();
    // Taken after the first settle. The text is tested before the time, so 0 seconds still gives
    // one look, and there is one more after the last wait. With 0.12 s the waits are about 0.05,
    // 0.05 and 0.02.
    const double deadline = loop.now() + seconds;
    while (!isShowing(text)) {
        const double left = deadline - loop.now();
        if (left <= 0) {
            std::ostringstream message;
            message << '"' << text << "\" did not show within " << seconds << " s";
            fail(message.str());
        }
        wait(std::min(left, 0.05));
    }
}

bool ScreenDriver::takesTaps(const std::shared_ptr<UIView>& view) const {
    auto finger = fingerOn(view, centerInWindow(*view));
    // Raw touches count only when a control receives them. Any view can be handed touches, so that
    // kind alone does not show that a tap is taken.
    return finger->kind != Finger::Kind::Touches || std::dynamic_pointer_cast<UIControl>(finger->view);
}

std::shared_ptr<UIView> ScreenDriver::findTappable(const std::string& text) const {
    auto found = findAllByText(text);
    if (found.empty()) failShowingNothing(text, "nothing on screen shows \"" + text + "\"");
    // Views are asked in item order and the search stops at the first that takes taps, or with a
    // throw at a disabled control. With no taker the first match is returned, and the tap on it
    // then reports the failure.
    auto it = std::find_if(found.begin(), found.end(), [this](const auto& view) { return takesTaps(view); });
    return it != found.end() ? *it : found.front();
}

std::vector<std::shared_ptr<UIView>> ScreenDriver::findAllTappable(const std::string& text) const {
    // Items that a finger would reach through one control (a button and its
    // own label) are one choice.
    std::vector<std::shared_ptr<UIView>> tappable;
    // Used only to compare identities; the window's view tree keeps the views alive.
    std::vector<UIView*> reached;
    for (const auto& view : findAllByText(text)) {
        if (!takesTaps(view)) continue;
        UIView* target = fingerOn(view, centerInWindow(*view))->view.get();
        if (std::find(reached.begin(), reached.end(), target) != reached.end()) continue;
        reached.push_back(target);
        tappable.push_back(view);
    }
    return tappable;
}

void ScreenDriver::tap(const std::string& text) {
    settle();
    tapShowing(findTappable(text), text);
}

void ScreenDriver::tap(const std::string& text, int nth) {
    settle();
    auto found = findAllTappable(text);
    if (found.empty()) failShowingNothing(text, "nothing that takes taps shows \"" + text + "\"");
    // Counts from 1, so with two choices 1 and 2 are valid, while 0 and 3 fail with the number
    // found.
    if (nth < 1 || nth > static_cast<int>(found.size())) {
        fail(std::to_string(found.size()) + " items that take taps show \"" + text + "\", not " +
             std::to_string(nth));
    }
    tapShowing(found[static_cast<std::size_t>(nth - 1)], text);
}

void ScreenDriver::tapShowing(const std::shared_ptr<UIView>& view, const std::string& text) {
    if (auto segments = std::dynamic_pointer_cast<UISegmentedControl>(view)) {
        for (int i = 0; i < segments->numberOfSegments(); ++i) {
            if (segments->titleForSegmentAtIndex(i) != text) continue;
            const CGRect frame = segments->frameInWindow();
            // Takes the segments as equally wide: a control 300 points wide with 3 segments gives
            // 100 each, so the segment at index 1 spans 100 to 200 from the left edge. A text that
            // is no segment's whole title falls through to a tap on the control.
            const double width = frame.width() / segments->numberOfSegments();
            const CGRect segment = CGRectMake(frame.minX() + width * i, frame.minY(), width, frame.height());
            tapAt(segments, touchPoint(segments, segment));
            return;
        }
    }
    tap(view);
}

void ScreenDriver::tap(const std::shared_ptr<UIView>& view) {
    layOut();
    tapAt(view, touchPoint(view));
}

void ScreenDriver::tapAt(const std::shared_ptr<UIView>& view, CGPoint location) {
    // Tested before putDown, which would overwrite the finger already down and lose its lift.
    if (finger_) fail("a finger is down already; release it first");
    putDown(fingerOn(view, location));
    lift();
}

void ScreenDriver::longPress(const std::shared_ptr<UIView>& view, double seconds) {
    press(view);
    // The long press timer fires while this wait moves the clock. If the seconds are shorter than
    // the recogniser's minimum, the release counts as a short touch.
    wait(seconds);
    release();
}

void ScreenDriver::press(const std::shared_ptr<UIView>& view) {
    layOut();
    press(view, touchPoint(view));
}

void ScreenDriver::press(const std::shared_ptr<UIView>& view, CGPoint location) {
    if (finger_) fail("a finger is down already; release it first");
    putDown(fingerOn(view, location));
    settle();
}

void ScreenDriver::putDown(const std::shared_ptr<Finger>& finger) {
    auto& loop = MainLoop::shared();
    finger->downAt = loop.now();
    // Stored before the view hears of the touch, so isPressing() is already true inside its
    // handlers.
    finger_ = finger;
    switch (finger->kind) {
    case Finger::Kind::Touches:
        finger->touch = std::make_shared<UITouch>(finger->view, finger->location);
        finger->view->touchesBegan({finger->touch});
        finger->beganUntaken = finger->touch->reachedEndOfChain();
        // A control can have a long press beside its touches, so it needs the timer below as well.
        [[fallthrough]];
    case Finger::Kind::Gesture:
    case Finger::Kind::Row:
        if (finger->longPress) {
            // The timer holds the finger weakly: it does not keep a lifted finger alive, and does
            // nothing if it finds it gone.
            std::weak_ptr<Finger> weak = finger;
            finger->longPressTimer = loop.postAfter(finger->longPress->minimumPressDuration, [weak] {
                auto held = weak.lock();
                if (!held) return;
                held->longPressBegan = true;
                // Reports the point where the finger went down; moveFinger moves the touch and
                // leaves this location alone.
                held->longPress->pressHeld(held->location);
            });
        }
        break;
    case Finger::Kind::TextInput: break;
    }
}

void ScreenDriver::release() {
    // Runs what is due while the finger is still down, so a long press whose time has come begins
    // before the lift and is not taken for a tap.
    settle();
    lift();
}

void ScreenDriver::lift() {
    if (!finger_) fail("no finger is down");
    // Cleared before any handler runs, so a handler or a failure below leaves no finger down and
    // the next press can start.
    auto finger = std::exchange(finger_, nullptr);
    finger->longPressTimer.invalidate();
    const double held = MainLoop::shared().now() - finger->downAt;
    // The window hands a tap to the keyboard manager before the views act on it.
    const bool tapped = finger->kind != Finger::Kind::TextInput && !finger->longPressBegan &&
                        held < UITapGestureRecognizer::maximumPressDuration;
    // Asked only for a short touch that began no long press and is not on a text view. When the
    // tap ended editing it has done something, which excuses it below if no view takes it.
    const bool endedEditing = tapped && IQKeyboardManager::sharedManager().tapLanded(*finger->view);
    switch (finger->kind) {
    case Finger::Kind::Touches: {
        if (finger->longPressBegan) finger->longPress->pressEnded();
        auto& touch = finger->touch;
        // Cleared so that the flag tells about touchesEnded alone and not the earlier
        // touchesBegan.
        touch->setReachedEndOfChain(false);
        // Keeps the last location and changes only the phase, so a dragged finger comes up where
        // it was moved to.
        touch->moveTo(touch->locationInView(nullptr), UITouchPhase::Ended);
        finger->view->touchesEnded({touch});
        // A view that handles either the beginning or the end has taken the tap, so both must have
        // gone unanswered. The settle before the failure brings the screen in its message up to
        // date.
        if (finger->beganUntaken && touch->reachedEndOfChain() && !endedEditing) {
            settle();
            fail("nothing takes the tap on " + finger->description);
        }
        break;
    }
    case Finger::Kind::Gesture:
        if (finger->longPressBegan) {
            finger->longPress->pressEnded();
        } else if (finger->tap) {
            finger->tap->handlePress(finger->location, held);
        } else if (held < finger->longPress->minimumPressDuration) {
            fail(finger->description + " takes a long press only, not a tap");
        }
        break;
    case Finger::Kind::Row: {
        if (finger->longPressBegan) {
            finger->longPress->pressEnded();
            break;
        }
        auto cell = std::dynamic_pointer_cast<UITableViewCell>(finger->view);
        auto table = std::dynamic_pointer_cast<UITableView>(cell->superview());
        // Looked up again at the lift, since the table may have reloaded or dropped the cell while
        // the finger was down.
        auto path = table ? table->indexPathForCell(*cell) : std::nullopt;
        if (!path) fail("the row of " + finger->description + " is gone");
        table->tapRowAtIndexPath(*path);
        break;
    }
    case Finger::Kind::TextInput: finger->view->becomeFirstResponder(); break;
    }
    settle();
}

void ScreenDriver::touchDown(CGPoint point) {
    settle();
    if (finger_) fail("a finger is down already; release it first");
    auto target = viewAt(point);
    if (!target) fail("nothing takes touches at the point");
    // Built by hand, not by fingerOn, so it has the Touches kind and no recogniser, and putDown
    // starts no timer.
    auto finger = std::make_shared<Finger>();
    finger->view = target;
    finger->description = describe(*target);
    finger->location = point;
    putDown(finger);
    settle();
}

void ScreenDriver::touchMove(CGPoint point) {
    // A finger put down by press may rest on a recogniser or a row and have no touch to move; here
    // that is an error, while moveFinger ignores it.
    if (!finger_ || !finger_->touch) fail("no finger is down on the screen (touch down first)");
    moveFinger(point);
}

void ScreenDriver::touchCancel() {
    if (!finger_ || !finger_->touch) fail("no finger is down on the screen (touch down first)");
    cancelFinger();
}

void ScreenDriver::pressAt(CGPoint location) {
    settle();
    if (finger_) fail("a finger is down already; release it first");
    auto target = viewAt(location);
    if (!target) fail("nothing takes touches at the point");
    putDown(fingerOn(target, location));
    settle();
}

void ScreenDriver::moveFinger(CGPoint location) {
    if (!finger_) fail("no finger is down");
    // A recogniser or a row has no touch and keeps waiting for the lift. Its long press timer runs
    // on in spite of the move.
    if (!finger_->touch) return;
    finger_->touch->moveTo(location, UITouchPhase::Moved);
    finger_->view->touchesMoved({finger_->touch});
    settle();
}

void ScreenDriver::cancelFinger() {
    // Does nothing without a finger, so a caller may cancel without asking first.
    if (!finger_) return;
    auto finger = std::exchange(finger_, nullptr);
    finger->longPressTimer.invalidate();
    if (finger->longPressBegan) finger->longPress->pressEnded();
    if (finger->touch) {
        finger->touch->moveTo(finger->touch->locationInView(nullptr), UITouchPhase::Cancelled);
        finger->view->touchesCancelled({finger->touch});
    }
    settle();
}

void ScreenDriver::touch(const std::vector<CGPoint>& path, bool cancelled) {
    if (path.empty()) fail("no touch path");
    // A path of one point is a plain down and up. Each step settles, so the view's reaction to one
    // point is complete before the next.
    touchDown(path.front());
    for (std::size_t i = 1; i < path.size(); ++i) touchMove(path[i]);
    if (cancelled)
        touchCancel();
    else
        release();
}

void ScreenDriver::typeText(const std::shared_ptr<UIView>& view, const std::string& text) {
    // The tap gives the focus as a user would. The checks below catch a field that did not take
    // it, before any text goes in.
    tap(view);
    if (auto field = std::dynamic_pointer_cast<UITextField>(view)) {
        if (!field->isFirstResponder()) fail("the field \"" + field->screenText() + "\" did not take the focus");
        field->insertText(text);
    } else if (auto textView = std::dynamic_pointer_cast<UITextView>(view)) {
        if (!textView->isFirstResponder()) fail("the text view did not take the focus");
        textView->insertText(text);
    } else {
        fail(view->typeName() + " \"" + view->screenText() + "\" takes no text");
    }
    settle();
}

void ScreenDriver::typeText(const std::string& fieldText, const std::string& text) {
    // Labels with the same text are skipped. An exact match on a label still hides a field that
    // matches only in part, because findAllByText then returns the exact ones alone.
    for (auto& view : findAllByText(fieldText)) {
        if (std::dynamic_pointer_cast<UITextField>(view) || std::dynamic_pointer_cast<UITextView>(view)) {
            typeText(view, text);
            return;
        }
    }
    fail("no field on screen shows \"" + fieldText + "\"");
}

void ScreenDriver::clearText(const std::shared_ptr<UIView>& view) {
    // The delete key until the text is gone or the delegate refuses.
    auto deleteAll = [](auto& input) {
        while (!input.text().empty()) {
            auto before = input.text();
            input.deleteBackward();
            // A refused deletion leaves the text as it was; without this test the loop would never
            // end.
            if (input.text() == before) break;
        }
    };
    if (auto field = std::dynamic_pointer_cast<UITextField>(view)) {
        tap(field);
        deleteAll(*field);
    } else if (auto textView = std::dynamic_pointer_cast<UITextView>(view); textView && textView->isEditable()) {
        tap(textView);
        deleteAll(*textView);
    } else {
        fail("only text fields and editable text views can be cleared");
    }
    settle();
}

void ScreenDriver::pressReturn() {
    // Acts on whatever has the focus now, with no lookup by text and no reach check.
    auto responder = UIResponder::currentFirstResponder();
    if (auto field = std::dynamic_pointer_cast<UITextField>(responder)) {
        field->pressReturn();
    } else if (auto textView = std::dynamic_pointer_cast<UITextView>(responder)) {
        // A text view's return key types a line break (a Send key's delegate
        // takes it as the send).
        textView->insertText("\n");
    } else {
        fail("no text field is being edited");
    }
    settle();
}

void ScreenDriver::chooseAlertButton(const std::string& title) {
    settle();
    auto all = items();
    // Goes through the items from the last to the first, so when two buttons have the title the
    // later one is tapped.
    for (auto it = all.rbegin(); it != all.rend(); ++it) {
        if (it->kind == "button" && it->text == title) {
            tap(it->view);
            return;
        }
    }
    fail("no alert or sheet button \"" + title + "\"");
}

void ScreenDriver::pickRow(const std::shared_ptr<UIPickerView>& picker, int row, int component) {
    layOut();
    // Called for its failure only: a user could not turn a picker that is hidden, covered or off
    // the screen.
    touchPoint(picker);
    if (row < 0 || row >= picker->numberOfRowsInComponent(component)) {
        fail("the picker has no row " + std::to_string(row) + " in component " + std::to_string(component));
    }
    picker->pickRow(row, component);
    settle();
}

void ScreenDriver::pickDate(const std::shared_ptr<UIDatePicker>& picker, UIDatePicker::Date date) {
    layOut();
    touchPoint(picker);
    // Needed here because the date is set directly, past fingerOn, which is where a tap would find
    // the control disabled.
    if (!picker->isEnabled()) fail("the date picker is disabled");
    picker->pickDate(date);
    settle();
}

void ScreenDriver::pickImage(const std::shared_ptr<UIImage>& image) {
    settle();
    auto win = window();
    // The photo picker has to be the window's top controller. The settle above lets one that is
    // just being presented get there first.
    auto picker = std::dynamic_pointer_cast<UIImagePickerController>(win ? win->topViewController() : nullptr);
    if (!picker) fail("no photo picker is open");
    if (!image) fail("no picture to hand to the photo picker");
    picker->finishPicking(image);
    settle();
}

void ScreenDriver::pickFile(const std::string& path) {
    settle();
    auto win = window();
    auto picker = std::dynamic_pointer_cast<UIImagePickerController>(win ? win->topViewController() : nullptr);
    if (!picker) fail("no photo picker is open");
    if (!picker->finishPickingFile(path)) fail("the photo picker cannot take " + path);
    settle();
}

void ScreenDriver::selectRow(const std::shared_ptr<UITableView>& table, NSIndexPath indexPath) {
    layOut();
    touchPoint(table);
    const std::string row = "row " + std::to_string(indexPath.row) + " in section " + std::to_string(indexPath.section);
    // Tested before asking for the cell, so a row that does not exist and a row scrolled out of
    // view get different messages.
    if (indexPath.row < 0 || indexPath.row >= table->numberOfRowsInSection(indexPath.section)) {
        fail("the table has no " + row);
    }
    auto cell = table->cellForRowAtIndexPath(indexPath);
    if (!cell) fail("the table's " + row + " is scrolled out of view: scroll the table to reach it");
    touchPoint(cell);
    // This path puts no finger down, so it tells the keyboard manager itself, in the order lift
    // uses: first the manager, then the row. The row is selected even if its content has controls
    // of its own.
    IQKeyboardManager::sharedManager().tapLanded(*cell);
    table->tapRowAtIndexPath(indexPath);
    settle();
}

void ScreenDriver::scroll(const std::shared_ptr<UIScrollView>& scrollView, CGFloat dx, CGFloat dy, bool decelerate) {
    layOut();
    // The drag goes straight to the scroll view, so this check is what stops scrolling one that a
    // finger could not reach.
    touchPoint(scrollView);
    scrollView->dragBy(dx, dy, decelerate);
    settle();
}

void ScreenDriver::tapStatusBar() {
    settle();
    if (auto win = window()) win->statusBarTapped();
    settle();
}

void ScreenDriver::back() {
    settle();
    auto win = window();
    auto nav = win ? topNavigationController(win->topViewController()) : nullptr;
    if (!nav || nav->isNavigationBarHidden()) fail("there is no navigation bar to go back with");
    // What the bar shows on its left: the screen's left item, else the back
    // button. A left item that is no button itself holds the back button (with
    // the screen's title beside it): its first button is the way back.
    auto bar = nav->navigationBar();
    std::shared_ptr<UIView> way = bar->backButton();
    // A left item replaces the back button altogether: if it holds no control, way becomes null
    // and the call fails, even where the bar has a back button.
    if (auto left = bar->leftItemView()) {
        way = std::dynamic_pointer_cast<UIControl>(left) ? left : firstControlIn(left);
    }
    if (!way) fail("the screen offers no way back");
    tap(way);
}

std::vector<std::string> ScreenDriver::visibleTexts() const {
    std::vector<std::string> texts;
    // One entry for each item in item order, with repeated texts kept.
    for (auto& item : items()) texts.push_back(item.text);
    return texts;
}

std::string ScreenDriver::screenText(bool numbered, bool withFrames) const {
    auto win = window();
    if (!win) return "";
    win->layoutIfNeeded();
    return ScreenRenderer::render(*win, numbered, withFrames);
}

}  // namespace platform

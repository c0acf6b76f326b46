#include "platform/ui/ScreenDriver.h"

#include "platform/foundation/MainLoop.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIGestureRecognizer.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/UIPickerView.h"
#include "platform/ui/UISegmentedControl.h"
#include "platform/ui/UISwitch.h"
#include "platform/ui/UITabBarController.h"
#include "platform/ui/UITextField.h"
#include "platform/ui/UITextView.h"

namespace platform {

namespace {

bool matchesExactly(const ScreenItem& item, const std::string& text) {
    if (item.text == text) return true;
    auto field = std::dynamic_pointer_cast<UITextField>(item.view);
    return field && (field->placeholder() == text || field->text() == text);
}

CGPoint centerInWindow(const UIView& view) {
    CGRect frame = view.frameInWindow();
    return {frame.midX(), frame.midY()};
}

template <typename T>
std::shared_ptr<T> nearest(const std::shared_ptr<UIView>& view, const std::function<bool(T&)>& accept) {
    for (auto current = view; current; current = current->superview()) {
        for (auto& recognizer : current->gestureRecognizers()) {
            auto typed = std::dynamic_pointer_cast<T>(recognizer);
            if (typed && typed->isEnabled() && accept(*typed)) return typed;
        }
    }
    return nullptr;
}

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

std::shared_ptr<UIWindow> ScreenDriver::window() const {
    return window_ ? window_ : UIApplication::sharedApplication().keyWindow();
}

void ScreenDriver::fail(const std::string& message) const {
    std::string screen = window() ? ScreenRenderer::render(*window(), true) : "(no key window)\n";
    throw ScreenDriverError(message + "\nOn screen:\n" + screen);
}

std::vector<ScreenItem> ScreenDriver::items() const {
    auto win = window();
    if (!win) return {};
    win->layoutIfNeeded();
    return ScreenRenderer::items(*win);
}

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
    if (found.empty()) fail("nothing on screen shows \"" + text + "\"");
    return found.front();
}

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

void ScreenDriver::requireOnScreen(const std::shared_ptr<UIView>& view) const {
    auto win = window();
    if (!view) fail("no view given");
    if (!win || !ScreenRenderer::isOnScreen(*view, *win))
        fail(view->typeName() + " \"" + view->screenText() + "\" is not on screen");
    for (auto current = view; current && current != win; current = current->superview()) {
        if (!current->isUserInteractionEnabled() && current != view) {
            fail(view->typeName() + " \"" + view->screenText() + "\" does not take touches");
        }
    }
}

void ScreenDriver::settle() {
    auto& loop = MainLoop::shared();
    for (int round = 0; round < 100; ++round) {
        bool ran = loop.runUntilIdle() > 0;
        if (auto win = window()) win->layoutIfNeeded();
        if (!ran) break;
    }
}

void ScreenDriver::wait(double seconds) {
    auto& loop = MainLoop::shared();
    if (loop.usesVirtualClock()) {
        loop.advance(seconds);
    } else {
        loop.postAfter(seconds, [&loop] { loop.stop(); });
        loop.run();
    }
    settle();
}

void ScreenDriver::tap(const std::string& text) {
    auto view = find(text);
    if (auto segments = std::dynamic_pointer_cast<UISegmentedControl>(view)) {
        for (int i = 0; i < segments->numberOfSegments(); ++i) {
            if (segments->titleForSegmentAtIndex(i) == text) {
                requireOnScreen(segments);
                segments->tapSegment(i);
                settle();
                return;
            }
        }
    }
    tap(view);
}

void ScreenDriver::tap(const std::shared_ptr<UIView>& view) {
    settle();
    requireOnScreen(view);
    auto keep = view;
    if (auto control = std::dynamic_pointer_cast<UIControl>(view)) {
        if (!control->isEnabled()) fail(view->typeName() + " \"" + view->screenText() + "\" is disabled");
        if (auto field = std::dynamic_pointer_cast<UITextField>(view)) {
            field->becomeFirstResponder();
        } else if (auto toggle = std::dynamic_pointer_cast<UISwitch>(view)) {
            toggle->toggle();
        } else {
            control->setHighlighted(true);
            control->sendActionsForControlEvents(UIControlEvents::TouchDown);
            control->setHighlighted(false);
            control->sendActionsForControlEvents(UIControlEvents::TouchUpInside);
        }
        settle();
        return;
    }
    if (auto textView = std::dynamic_pointer_cast<UITextView>(view); textView && textView->isEditable()) {
        textView->becomeFirstResponder();
        settle();
        return;
    }
    CGPoint center = centerInWindow(*view);
    if (auto recognizer = nearest<UITapGestureRecognizer>(view, [](auto&) { return true; })) {
        recognizer->handlePress(center, 0.1);
        settle();
        return;
    }
    for (auto current = view; current; current = current->superview()) {
        auto cell = std::dynamic_pointer_cast<UITableViewCell>(current);
        auto table = cell ? std::dynamic_pointer_cast<UITableView>(cell->superview()) : nullptr;
        if (table) {
            if (auto path = table->indexPathForCell(*cell)) {
                table->tapRowAtIndexPath(*path);
                settle();
                return;
            }
        }
    }
    deliverTouches(view, center, 0.1);
}

void ScreenDriver::deliverTouches(const std::shared_ptr<UIView>& view, CGPoint location, double seconds) {
    auto touch = std::make_shared<UITouch>(view, location);
    UITouchSet touches{touch};
    view->touchesBegan(touches);
    settle();
    if (seconds > 0.1) wait(seconds);
    touch->moveTo(location, UITouchPhase::Ended);
    view->touchesEnded(touches);
    settle();
}

void ScreenDriver::longPress(const std::shared_ptr<UIView>& view, double seconds) {
    settle();
    requireOnScreen(view);
    CGPoint center = centerInWindow(*view);
    auto recognizer = nearest<UILongPressGestureRecognizer>(
        view, [seconds](UILongPressGestureRecognizer& r) { return seconds >= r.minimumPressDuration; });
    if (!recognizer) {
        deliverTouches(view, center, seconds);
        return;
    }
    wait(seconds);
    recognizer->handlePress(center, seconds);
    settle();
}

void ScreenDriver::touch(const std::vector<CGPoint>& path, bool cancelled) {
    settle();
    auto win = window();
    if (path.empty() || !win) fail("no touch path");
    std::shared_ptr<UIView> target;
    auto layers = ScreenRenderer::visibleLayers(*win);
    for (auto it = layers.rbegin(); it != layers.rend() && !target; ++it) {
        target = (*it)->hitTest((*it)->convertPointFromWindow(path.front()));
    }
    if (!target) fail("nothing takes touches at the point");
    auto touch = std::make_shared<UITouch>(target, path.front());
    UITouchSet touches{touch};
    target->touchesBegan(touches);
    for (std::size_t i = 1; i < path.size(); ++i) {
        touch->moveTo(path[i], UITouchPhase::Moved);
        target->touchesMoved(touches);
    }
    touch->moveTo(path.back(), cancelled ? UITouchPhase::Cancelled : UITouchPhase::Ended);
    if (cancelled)
        target->touchesCancelled(touches);
    else
        target->touchesEnded(touches);
    settle();
}

void ScreenDriver::typeText(const std::shared_ptr<UIView>& view, const std::string& text) {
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
    for (auto& view : findAllByText(fieldText)) {
        if (std::dynamic_pointer_cast<UITextField>(view) || std::dynamic_pointer_cast<UITextView>(view)) {
            typeText(view, text);
            return;
        }
    }
    fail("no field on screen shows \"" + fieldText + "\"");
}

void ScreenDriver::clearText(const std::shared_ptr<UIView>& view) {
    auto field = std::dynamic_pointer_cast<UITextField>(view);
    if (!field) fail("only text fields can be cleared");
    tap(field);
    while (!field->text().empty()) {
        auto before = field->text();
        field->deleteBackward();
        if (field->text() == before) break;  // the delegate refused
    }
    settle();
}

void ScreenDriver::pressReturn() {
    auto field = std::dynamic_pointer_cast<UITextField>(UIResponder::currentFirstResponder());
    if (!field) fail("no text field is being edited");
    field->pressReturn();
    settle();
}

void ScreenDriver::chooseAlertButton(const std::string& title) {
    auto all = items();
    for (auto it = all.rbegin(); it != all.rend(); ++it) {
        if (it->kind == "button" && it->text == title) {
            tap(it->view);
            return;
        }
    }
    fail("no alert or sheet button \"" + title + "\"");
}

void ScreenDriver::pickRow(const std::shared_ptr<UIPickerView>& picker, int row, int component) {
    settle();
    requireOnScreen(picker);
    if (row < 0 || row >= picker->numberOfRowsInComponent(component)) {
        fail("the picker has no row " + std::to_string(row) + " in component " + std::to_string(component));
    }
    picker->pickRow(row, component);
    settle();
}

void ScreenDriver::pickDate(const std::shared_ptr<UIDatePicker>& picker, UIDatePicker::Date date) {
    settle();
    requireOnScreen(picker);
    if (!picker->isEnabled()) fail("the date picker is disabled");
    picker->pickDate(date);
    settle();
}

void ScreenDriver::selectRow(const std::shared_ptr<UITableView>& table, NSIndexPath indexPath) {
    settle();
    requireOnScreen(table);
    if (indexPath.row < 0 || indexPath.row >= table->numberOfRowsInSection(indexPath.section)) {
        fail("the table has no row " + std::to_string(indexPath.row) + " in section " +
             std::to_string(indexPath.section));
    }
    table->tapRowAtIndexPath(indexPath);
    settle();
}

void ScreenDriver::scroll(const std::shared_ptr<UIScrollView>& scrollView, CGFloat dx, CGFloat dy, bool decelerate) {
    settle();
    requireOnScreen(scrollView);
    scrollView->dragBy(dx, dy, decelerate);
    settle();
}

void ScreenDriver::back() {
    settle();
    auto win = window();
    auto nav = win ? topNavigationController(win->topViewController()) : nullptr;
    if (!nav || nav->isNavigationBarHidden()) fail("there is no navigation bar to go back with");
    auto top = nav->topViewController();
    if (auto left = top ? top->navigationItem().leftBarButtonItem() : nullptr) {
        left->perform();
    } else if (auto button = nav->navigationBar()->backButton()) {
        tap(button);
    } else {
        fail("the screen offers no way back");
    }
    settle();
}

std::vector<std::string> ScreenDriver::visibleTexts() const {
    std::vector<std::string> texts;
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

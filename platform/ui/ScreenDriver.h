#pragma once
// Drives the screens as a user would, for tests and the terminal: finds
// views on the key window by text, accessibility identifier or type; taps,
// long-presses, types, picks, scrolls and goes back; moves the virtual clock;
// and reads the screen as text. After each action the main loop runs what is
// due and the window lays out. A failed find throws ScreenDriverError with
// what was on screen.

#include "platform/ui/ScreenRenderer.h"
#include "platform/ui/UIDatePicker.h"
#include "platform/ui/UITableView.h"

#include <stdexcept>
#include <string>
#include <vector>

namespace platform {

class UIScrollView;
class UIPickerView;

class ScreenDriverError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class ScreenDriver {
public:
    // Drives the application's key window at the time of each call.
    ScreenDriver() = default;
    explicit ScreenDriver(std::shared_ptr<UIWindow> window) : window_(std::move(window)) {}

    std::shared_ptr<UIWindow> window() const;

    // Finding. Text matches a view's shown text exactly (a button's title, a
    // field's text or placeholder), else as a part of it.
    std::shared_ptr<UIView> find(const std::string& text) const;
    std::shared_ptr<UIView> findById(const std::string& identifier) const;
    template <typename T>
    std::shared_ptr<T> findByType(std::size_t index = 0) const;
    std::vector<std::shared_ptr<UIView>> findAllByText(const std::string& text) const;
    bool isShowing(const std::string& text) const;

    // Acting.
    void tap(const std::string& text);
    void tap(const std::shared_ptr<UIView>& view);
    void longPress(const std::shared_ptr<UIView>& view, double seconds = 1);
    // Focuses the field and types the text key by key.
    void typeText(const std::shared_ptr<UIView>& field, const std::string& text);
    // The field whose placeholder (or text) is given.
    void typeText(const std::string& fieldText, const std::string& text);
    void clearText(const std::shared_ptr<UIView>& field);
    void pressReturn();
    // A button of the alert, action sheet or pop-up on top.
    void chooseAlertButton(const std::string& title);
    void pickRow(const std::shared_ptr<UIPickerView>& picker, int row, int component = 0);
    void pickDate(const std::shared_ptr<UIDatePicker>& picker, UIDatePicker::Date date);
    void selectRow(const std::shared_ptr<UITableView>& table, NSIndexPath indexPath);
    void scroll(const std::shared_ptr<UIScrollView>& scrollView, CGFloat dx, CGFloat dy, bool decelerate = false);
    // The back button, or the left bar item, of the navigation bar on top.
    void back();
    // Raw touches at window locations on the view under the first point:
    // began, moved along the path, then ended (or cancelled, as when the
    // system takes the touch away).
    void touch(const std::vector<CGPoint>& path, bool cancelled = false);

    // Time: moves the virtual clock (or runs the loop for that long).
    void wait(double seconds);
    // Runs what is due now and lays the window out.
    void settle();

    // Reading.
    std::vector<ScreenItem> items() const;
    std::vector<std::string> visibleTexts() const;
    std::string screenText(bool numbered = false, bool withFrames = false) const;

private:
    void requireOnScreen(const std::shared_ptr<UIView>& view) const;
    [[noreturn]] void fail(const std::string& message) const;
    void deliverTouches(const std::shared_ptr<UIView>& view, CGPoint location, double seconds);

    std::shared_ptr<UIWindow> window_;
};

template <typename T>
std::shared_ptr<T> ScreenDriver::findByType(std::size_t index) const {
    auto win = window();
    std::vector<std::shared_ptr<T>> found;
    auto walk = [&](auto& self, const std::shared_ptr<UIView>& view) -> void {
        if (!view->isShownOnScreen()) return;
        if (auto typed = std::dynamic_pointer_cast<T>(view)) found.push_back(typed);
        for (auto& child : view->subviews()) self(self, child);
    };
    if (win) {
        for (auto& layer : ScreenRenderer::visibleLayers(*win)) walk(walk, layer);
    }
    if (index >= found.size()) fail("no view of the type asked for (number " + std::to_string(index + 1) + ")");
    return found[index];
}

}  // namespace platform

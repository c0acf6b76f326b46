#pragma once
// Drives the screens as a user would, for tests and the terminal: finds
// views on the key window by text, accessibility identifier or type; taps,
// long-presses, types, picks, scrolls and goes back; moves the virtual clock;
// and reads the screen as text. A finger lands on the screen as it is when
// its item was found: an action on a view lays the window out but runs
// nothing that is due before it touches (an action that finds by text, back
// and the alert's buttons run it before they find), so a reply that comes
// meanwhile cannot take the item away in between. A tap takes no time: its
// finger goes down and comes up with nothing run between them (press and
// release, or a long press, hold it while time passes). After each action
// the main loop runs what is due and the window lays out. A failed find
// throws ScreenDriverError with what was on screen.

#include "platform/ui/ScreenRenderer.h"
#include "platform/ui/UIDatePicker.h"
#include "platform/ui/UITableView.h"

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace platform {

class UIImage;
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
    // field's text or placeholder, a segment's title), else as a part of it.
    std::shared_ptr<UIView> find(const std::string& text) const;
    std::shared_ptr<UIView> findById(const std::string& identifier) const;
    template <typename T>
    std::shared_ptr<T> findByType(std::size_t index = 0) const;
    std::vector<std::shared_ptr<UIView>> findAllByText(const std::string& text) const;
    bool isShowing(const std::string& text) const;
    // The view a tap on the text acts through (see tap).
    std::shared_ptr<UIView> findTappable(const std::string& text) const;
    // Every view showing the text that takes taps, in the order of the
    // screen's items (several when, say, a tab and a segment share a title).
    std::vector<std::shared_ptr<UIView>> findAllTappable(const std::string& text) const;
    // Whether a tap on the view reaches something that takes it (see tap);
    // throws for a disabled control.
    bool takesTaps(const std::shared_ptr<UIView>& view) const;

    // Acting. A tap by text acts on the control a user would mean: among the
    // views showing the text, the first that takes taps (a control, a row, a
    // view with a tap recogniser, an editable text view, or one inside such a
    // view) before a plain label. A tap that reaches nothing that takes it
    // fails.
    void tap(const std::string& text);
    // The nth (from 1) of findAllTappable(text).
    void tap(const std::string& text, int nth);
    void tap(const std::shared_ptr<UIView>& view);
    // Press, wait the seconds, release.
    void longPress(const std::shared_ptr<UIView>& view, double seconds = 1);
    // A finger down on the view, as a tap begins; release() lifts it. Time
    // passes in between with wait(): a long-press recogniser fires once the
    // finger has been down long enough (also one on a control that leaves the
    // touches to it); a control stays highlighted.
    void press(const std::shared_ptr<UIView>& view);
    void release();
    bool isPressing() const { return finger_ != nullptr; }
    // Focuses the field and types the text key by key.
    void typeText(const std::shared_ptr<UIView>& field, const std::string& text);
    // The field whose placeholder (or text) is given.
    void typeText(const std::string& fieldText, const std::string& text);
    void clearText(const std::shared_ptr<UIView>& field);
    // The return key of the field or text view being edited.
    void pressReturn();
    // A button of the alert, action sheet or pop-up on top.
    void chooseAlertButton(const std::string& title);
    void pickRow(const std::shared_ptr<UIPickerView>& picker, int row, int component = 0);
    void pickDate(const std::shared_ptr<UIDatePicker>& picker, UIDatePicker::Date date);
    // Hands the image to the photo picker on top (the user chose a picture).
    void pickImage(const std::shared_ptr<UIImage>& image);
    // Hands a file to the photo picker on top: a picture, a GIF picture or a
    // movie, as the library holds it.
    void pickFile(const std::string& path);
    void selectRow(const std::shared_ptr<UITableView>& table, NSIndexPath indexPath);
    void scroll(const std::shared_ptr<UIScrollView>& scrollView, CGFloat dx, CGFloat dy, bool decelerate = false);
    // The back button, or the left bar item, of the navigation bar on top.
    void back();
    // A finger on the status bar (UIWindow::statusBarTapped).
    void tapStatusBar();
    // Raw touches at window locations, for views that read touches
    // themselves (custom controls; controls track them as on the phone): the
    // finger goes down on the view under the point, moves, and comes up with
    // release() or is cancelled, as when the system takes the touch away.
    // Recognisers and table rows react to tap, press and long press instead.
    void touchDown(CGPoint point);
    void touchMove(CGPoint point);
    void touchCancel();
    // The whole sequence: down at the first point, along the path, then up
    // (or cancelled).
    void touch(const std::vector<CGPoint>& path, bool cancelled = false);
    // A pointer as a finger: down at the window location on what a user
    // touching there acts through (as press does for a view), moved (a
    // control tracks it; a recogniser or a row keeps waiting for the lift),
    // and taken away without a tap when a scroll takes the drag over.
    void pressAt(CGPoint location);
    void moveFinger(CGPoint location);
    void cancelFinger();
    // The deepest visible view that takes touches at the window location.
    std::shared_ptr<UIView> viewAt(CGPoint location) const;

    // Time: moves the virtual clock (or runs the loop for that long).
    void wait(double seconds);
    // Runs what is due now and lays the window out.
    void settle();
    // Lets time pass until the text is on screen; fails after the seconds.
    void waitUntilShowing(const std::string& text, double seconds);

    // Reading.
    std::vector<ScreenItem> items() const;
    // The item shown with the number on the numbered screen.
    std::shared_ptr<UIView> itemNumbered(int number) const;
    std::vector<std::string> visibleTexts() const;
    std::string screenText(bool numbered = false, bool withFrames = false) const;

private:
    struct Finger;
    // Where a finger touches the view (or the part of it given in window
    // coordinates, a segment): fails when the view is not shown, lies in a
    // view that takes no touches, or a finger cannot reach it (TouchReach):
    // off the screen, outside what holds it, or covered by another view.
    CGPoint touchPoint(const std::shared_ptr<UIView>& view, std::optional<CGRect> part = std::nullopt) const;
    [[noreturn]] void fail(const std::string& message) const;
    // Lays the window out, running nothing that is due.
    void layOut();
    // Fails for a text no item on screen shows: with where it lies when a
    // list holds it in a row out of view, else with the message.
    [[noreturn]] void failShowingNothing(const std::string& text, const std::string& message) const;
    // The finger a press on the view at the window location would put down:
    // on what the view (or the view under the point) acts through.
    std::shared_ptr<Finger> fingerOn(const std::shared_ptr<UIView>& view, CGPoint location) const;
    void press(const std::shared_ptr<UIView>& view, CGPoint location);
    // A tap on the view found for the text: on a segmented control, on the
    // segment of that title.
    void tapShowing(const std::shared_ptr<UIView>& view, const std::string& text);
    // A tap at the location: the finger down and up at once.
    void tapAt(const std::shared_ptr<UIView>& view, CGPoint location);
    // The finger down, and up again; neither runs what is due first.
    void putDown(const std::shared_ptr<Finger>& finger);
    void lift();

    std::shared_ptr<UIWindow> window_;
    std::shared_ptr<Finger> finger_;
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

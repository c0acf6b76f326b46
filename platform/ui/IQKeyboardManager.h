#pragma once
// The keyboard manager the application switches on at start. On the phone
// it keeps the text input being edited above the keyboard and draws a
// toolbar over the keyboard; here no keyboard covers the screen, so those
// settings are only kept. What remains is the touch outside: while the
// manager is enabled and resigns on touches outside, a tap that lands
// outside the text input being edited ends its editing, before the tap does
// anything else. A tap counts wherever it lands except on a control (a
// button, a switch, a segmented control, a text field: a text field takes
// the editing itself) or on an editable text view (which takes the
// editing): a button does its action and the editing goes on, so a form's
// button reads the text as typed. A long press, a drag or a turned wheel is
// no tap. The window's touch delivery (ScreenDriver, which the terminal and
// the window's pointer go through) tells the manager of each tap.

namespace platform {

class UIView;

class IQKeyboardManager {
public:
    static IQKeyboardManager& sharedManager();

    bool enable = true;
    bool shouldResignOnTouchOutside = false;
    // The toolbar above the keyboard: its tint taken from the text input,
    // and the previous/next/done toolbar made for every input.
    bool shouldToolbarUsesTextFieldTintColor = false;
    bool enableAutoToolbar = true;

    // A tap landed on the view (what the finger acts through). Ends the
    // editing of the text input being edited when the tap counts as outside
    // it; returns whether it ended an editing.
    bool tapLanded(const UIView& view);

    // Back to the settings of a manager nobody configured.
    void reset() { *this = IQKeyboardManager(); }
};

}  // namespace platform

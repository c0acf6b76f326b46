#pragma once
// The on-screen keyboard. It comes up when a text input (a text field or an
// editable text view) becomes the first responder and goes down when no text
// input is first responder any more; moving the focus from one text input to
// another leaves it up. Each move is told through the default notification
// centre: the will-change-frame and will-show (or will-hide) notifications at
// once, the did-change-frame and did-show (or did-hide) ones on the next turn
// of the main loop, when the keyboard's animation has ended. The user info
// holds the begin and end frames (CGRect, screen coordinates) and the
// animation duration (double, seconds).

#include "platform/ui/Geometry.h"

namespace platform {

inline constexpr const char* UIKeyboardWillShowNotification = "UIKeyboardWillShowNotification";
inline constexpr const char* UIKeyboardDidShowNotification = "UIKeyboardDidShowNotification";
inline constexpr const char* UIKeyboardWillHideNotification = "UIKeyboardWillHideNotification";
inline constexpr const char* UIKeyboardDidHideNotification = "UIKeyboardDidHideNotification";
inline constexpr const char* UIKeyboardWillChangeFrameNotification = "UIKeyboardWillChangeFrameNotification";
inline constexpr const char* UIKeyboardDidChangeFrameNotification = "UIKeyboardDidChangeFrameNotification";

inline constexpr const char* UIKeyboardFrameBeginUserInfoKey = "UIKeyboardFrameBeginUserInfoKey";
inline constexpr const char* UIKeyboardFrameEndUserInfoKey = "UIKeyboardFrameEndUserInfoKey";
inline constexpr const char* UIKeyboardAnimationDurationUserInfoKey = "UIKeyboardAnimationDurationUserInfoKey";

class UIKeyboard {
public:
    static constexpr CGFloat height = 216;
    static constexpr double animationDuration = 0.25;

    static bool isVisible();
    // The keyboard's frame on the main screen, up or down.
    static CGRect frame(bool visible);
    // Brings the keyboard up or down, telling the observers; nothing when it
    // already is. Called by the responder chain as the focus moves.
    static void setVisible(bool visible);
};

}  // namespace platform

#pragma once
// The application's screens on a desktop or a terminal. With a display (X11
// or Wayland) the screen opens in a window that the mouse and keyboard
// drive, and the terminal still takes commands (a script walks through the
// screens in the window, to be watched); without one, or with --terminal,
// the terminal alone shows it. --window insists on a window, whose screens
// the layout sizes texts for by the renderer's font (the terminal's by the
// estimate of TextMeasure). Either way the
// terminal's `snap FILE.png` writes a picture of the screen. Closing the
// window ends the program; with a window open, the end of a typed session's
// input does not.

#include "platform/ui/TerminalScreen.h"

#include <string>
#include <vector>

namespace platform::window {

class DesktopScreen {
public:
    enum class Mode { Automatic, Window, Terminal };
    // Takes --window and --terminal out of the arguments (the last one counts).
    static Mode takeMode(std::vector<std::string>& args);
    // Runs the screens as TerminalScreen::main does; the exit status.
    static int main(std::vector<std::string> args, const TerminalScreen::Launch& launch);
};

}  // namespace platform::window

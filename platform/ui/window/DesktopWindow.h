#pragma once
// The screen in a window on the desktop (SDL2). The window is the phone's
// screen at a scale (2 unless the display is too small for it); it is
// painted when what the screen shows changed, after the main loop's tasks
// and after each input, and again while something on it moves. The mouse
// acts as a finger (PointerGestures); the keyboard types into the field
// being edited, through the system's input method (Chinese included), with
// delete and return as on the phone, and Escape goes back.

#include "platform/foundation/MainLoop.h"
#include "platform/ui/PointerGestures.h"
#include "platform/ui/render/ScreenImage.h"
#include "platform/ui/window/DisplayWatch.h"

#include <functional>
#include <memory>
#include <string>

struct SDL_Window;
union SDL_Event;

namespace platform::window {

class DesktopWindow {
public:
    // Whether the environment names a display (X11 or Wayland).
    static bool displayAvailable();
    // A window for a screen of the given points, or null with the reason
    // when none can be opened.
    static std::unique_ptr<DesktopWindow> open(CGSize points, std::string& error);
    ~DesktopWindow();
    DesktopWindow(const DesktopWindow&) = delete;
    DesktopWindow& operator=(const DesktopWindow&) = delete;

    // Shows the screen of the window and takes input for it; closed runs
    // when the user closes the window.
    void attach(const std::shared_ptr<UIWindow>& screen, std::function<void()> closed);
    // Paints when what the screen shows changed.
    void refresh();
    bool isClosed() const { return closed_; }
    double scale() const { return image_.scale(); }
    // Readable when the window has work for the main loop.
    int wakeDescriptor() const;

private:
    DesktopWindow(SDL_Window* window, double scale);
    void pump();
    void handle(const SDL_Event& event);
    void present();
    void followKeyboard();
    CGPoint pointOf(int x, int y) const;

    SDL_Window* window_;
    render::ScreenImage image_;
    std::shared_ptr<UIWindow> screen_;
    std::unique_ptr<ScreenDriver> driver_;
    std::unique_ptr<PointerGestures> mouse_;
    std::unique_ptr<DisplayWatch> watch_;
    MainLoop::TimerHandle poller_;
    MainLoop::TimerHandle nextFrame_;
    std::function<void()> closedHandler_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    CGPoint pointer_;
    bool buttonDown_ = false;
    bool textInput_ = false;
    bool pumping_ = false;
    bool closed_ = false;
};

}  // namespace platform::window

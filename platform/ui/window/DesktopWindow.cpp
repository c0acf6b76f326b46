#include "platform/ui/window/DesktopWindow.h"

#include "platform/foundation/Log.h"
#include "platform/ui/UIKeyboard.h"
#include "platform/ui/UITextField.h"
#include "platform/ui/UITextView.h"

#include "platform/ui/window/SDLLibrary.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace platform::window {

namespace {

// SDL2, once DesktopWindow::open has loaded it.
const SDLLibrary& sdl() { return *SDLLibrary::load(); }

// Points of content a notch of the mouse wheel scrolls.
constexpr double kWheelStep = 40;
// Frames a second while something on screen moves.
constexpr double kFrameInterval = 1.0 / 30;

// The descriptor of the window's connection to the display server, or -1.
int connectionOf(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!sdl().GetWindowWMInfo(window, &info)) return -1;
    switch (info.subsystem) {
    case SDL_SYSWM_X11: return sdl().x11ConnectionNumber(info.info.x11.display);
    case SDL_SYSWM_WAYLAND: return sdl().waylandDisplayFd(info.info.wl.display);
    default: return -1;
    }
}

template <typename Action>
void acting(const char* what, Action&& action) {
    try {
        action();
    } catch (const std::exception& error) {
        Log::info(std::string("window: ") + what + ": " + error.what());
    }
}

// The display server the environment names: X11 first (a Wayland desktop
// runs X11 programs too), else Wayland; empty for none.
const char* displayDriver() {
    for (auto [variable, driver] : {std::pair{"DISPLAY", "x11"}, std::pair{"WAYLAND_DISPLAY", "wayland"}}) {
        const char* value = std::getenv(variable);
        if (value && *value) return driver;
    }
    return "";
}

}  // namespace

bool DesktopWindow::displayAvailable() { return *displayDriver() != '\0'; }

std::unique_ptr<DesktopWindow> DesktopWindow::open(CGSize points, std::string& error) {
    if (!displayAvailable()) {
        error = "no display for a window (neither DISPLAY nor WAYLAND_DISPLAY is set)";
        return nullptr;
    }
    if (!SDLLibrary::load()) {
        error = "no window: SDL2 (libSDL2-2.0.so.0) cannot be loaded";
        return nullptr;
    }
    sdl().SetHint(SDL_HINT_VIDEODRIVER, displayDriver());
    sdl().SetHint(SDL_HINT_IME_SHOW_UI, "1");
    sdl().SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    // The screen is painted in memory and copied to the window: the display's
    // own framebuffer does, where the accelerated one would load an OpenGL
    // driver (on a desktop without a graphics card, a software one of over
    // 100 MB) only to copy a picture.
    sdl().SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (sdl().InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = std::string("no display for a window: ") + sdl().GetError();
        return nullptr;
    }
    // Twice the points, or smaller when the display has no room for it.
    double scale = 2;
    SDL_Rect usable;
    if (sdl().GetDisplayUsableBounds(0, &usable) == 0 && usable.h > 0) {
        scale = std::clamp(std::floor((usable.h - 40) / points.height * 4) / 4, 0.5, 2.0);
    }
    SDL_Window* window = sdl().CreateWindow("Veltrona", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                            static_cast<int>(std::lround(points.width * scale)),
                                            static_cast<int>(std::lround(points.height * scale)), SDL_WINDOW_SHOWN);
    if (!window) {
        error = std::string("cannot open a window: ") + sdl().GetError();
        sdl().QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    sdl().StopTextInput();
    return std::unique_ptr<DesktopWindow>(new DesktopWindow(window, scale));
}

DesktopWindow::DesktopWindow(SDL_Window* window, double scale) : window_(window), image_(scale) {
    std::weak_ptr<bool> alive = alive_;
    auto pump = [this, alive] {
        if (alive.lock()) this->pump();
    };
    const int connection = connectionOf(window_);
    if (connection >= 0) {
        watch_ = std::make_unique<DisplayWatch>(connection, pump);
    } else {
        // A display server whose connection cannot be watched is asked often.
        poller_ = MainLoop::shared().scheduleRepeating(0.015, pump);
    }
}

DesktopWindow::~DesktopWindow() {
    MainLoop::shared().setIdleObserver({});
    poller_.invalidate();
    nextFrame_.invalidate();
    watch_.reset();
    alive_.reset();
    sdl().DestroyWindow(window_);
    // The video subsystem stays up to the end of the process: quitting it
    // would unload the display libraries it loaded, with their state.
}

int DesktopWindow::wakeDescriptor() const { return watch_ ? watch_->wakeDescriptor() : -1; }

void DesktopWindow::attach(const std::shared_ptr<UIWindow>& screen, std::function<void()> closed) {
    screen_ = screen;
    closedHandler_ = std::move(closed);
    driver_ = std::make_unique<ScreenDriver>(screen);
    mouse_ = std::make_unique<PointerGestures>(*driver_);
    std::weak_ptr<bool> alive = alive_;
    MainLoop::shared().setIdleObserver([this, alive] {
        if (alive.lock()) refresh();
    });
    refresh();
    present();
}

CGPoint DesktopWindow::pointOf(int x, int y) const { return {x / image_.scale(), y / image_.scale()}; }

void DesktopWindow::pump() {
    // One paint for the whole batch of events (a drag brings many moves).
    SDL_Event event;
    pumping_ = true;
    while (!closed_ && sdl().PollEvent(&event)) handle(event);
    pumping_ = false;
    if (closed_) return;
    refresh();
    // Painting talks to the display too: what came meanwhile is read now.
    sdl().PumpEvents();
    if (sdl().HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT)) {
        std::weak_ptr<bool> alive = alive_;
        MainLoop::shared().post([this, alive] {
            if (alive.lock()) pump();
        });
        return;
    }
    if (watch_) watch_->rearm();
}

void DesktopWindow::handle(const SDL_Event& event) {
    switch (event.type) {
    case SDL_QUIT:
        closed_ = true;
        if (closedHandler_) closedHandler_();
        return;
    case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_CLOSE) {
            closed_ = true;
            if (closedHandler_) closedHandler_();
        } else if (event.window.event == SDL_WINDOWEVENT_EXPOSED) {
            present();
        }
        return;
    case SDL_MOUSEBUTTONDOWN:
        if (event.button.button != SDL_BUTTON_LEFT || !mouse_) return;
        pointer_ = pointOf(event.button.x, event.button.y);
        buttonDown_ = true;
        acting("press", [&] { mouse_->down(pointer_); });
        break;
    case SDL_MOUSEMOTION:
        pointer_ = pointOf(event.motion.x, event.motion.y);
        if (buttonDown_ && mouse_) acting("drag", [&] { mouse_->move(pointer_); });
        break;
    case SDL_MOUSEBUTTONUP:
        if (event.button.button != SDL_BUTTON_LEFT || !buttonDown_ || !mouse_) return;
        buttonDown_ = false;
        pointer_ = pointOf(event.button.x, event.button.y);
        acting("release", [&] { mouse_->up(pointer_); });
        break;
    case SDL_MOUSEWHEEL: {
        if (!mouse_) return;
        const double flip = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1 : 1;
        acting("wheel", [&] {
            mouse_->wheel(pointer_, event.wheel.preciseX * kWheelStep * flip,
                          -event.wheel.preciseY * kWheelStep * flip);
        });
        break;
    }
    case SDL_TEXTINPUT: {
        const std::string text = event.text.text;
        auto responder = UIResponder::currentFirstResponder();
        if (auto field = std::dynamic_pointer_cast<UITextField>(responder)) {
            field->insertText(text);
        } else if (auto textView = std::dynamic_pointer_cast<UITextView>(responder)) {
            textView->insertText(text);
        }
        if (driver_) driver_->settle();
        break;
    }
    case SDL_KEYDOWN: {
        if (!driver_) return;
        auto responder = UIResponder::currentFirstResponder();
        switch (event.key.keysym.sym) {
        case SDLK_BACKSPACE:
            if (auto field = std::dynamic_pointer_cast<UITextField>(responder)) field->deleteBackward();
            if (auto textView = std::dynamic_pointer_cast<UITextView>(responder)) textView->deleteBackward();
            driver_->settle();
            break;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            if (responder) acting("return", [&] { driver_->pressReturn(); });
            break;
        case SDLK_ESCAPE: acting("back", [&] { driver_->back(); }); break;
        default: return;
        }
        break;
    }
    default: return;
    }
    // An input method answers a key a moment later, maybe without a word
    // from the display server: look again soon.
    if (event.type == SDL_KEYDOWN || event.type == SDL_KEYUP) {
        std::weak_ptr<bool> alive = alive_;
        MainLoop::shared().postAfter(0.05, [this, alive] {
            if (alive.lock()) pump();
        });
    }
}

void DesktopWindow::refresh() {
    if (!screen_ || closed_ || pumping_) return;
    if (image_.update(*screen_)) present();
    followKeyboard();
    if (image_.isAnimating() && !nextFrame_.isValid()) {
        std::weak_ptr<bool> alive = alive_;
        nextFrame_ = MainLoop::shared().postAfter(kFrameInterval, [this, alive] {
            if (alive.lock()) refresh();
        });
    }
}

void DesktopWindow::present() {
    cairo_surface_t* pixels = image_.surface();
    SDL_Surface* target = sdl().GetWindowSurface(window_);
    if (!pixels || !target) return;
    SDL_Surface* source = sdl().CreateRGBSurfaceWithFormatFrom(
        cairo_image_surface_get_data(pixels), cairo_image_surface_get_width(pixels),
        cairo_image_surface_get_height(pixels), 32, cairo_image_surface_get_stride(pixels), SDL_PIXELFORMAT_ARGB8888);
    if (!source) return;
    sdl().SetSurfaceBlendMode(source, SDL_BLENDMODE_NONE);
    sdl().UpperBlit(source, nullptr, target, nullptr);
    sdl().FreeSurface(source);
    sdl().UpdateWindowSurface(window_);
}

// The system's input method works while a text input has the focus, and
// puts its candidates by the field.
void DesktopWindow::followKeyboard() {
    const bool wanted = UIKeyboard::isVisible();
    if (wanted && !textInput_) {
        if (auto view = std::dynamic_pointer_cast<UIView>(UIResponder::currentFirstResponder())) {
            const CGRect frame = view->frameInWindow();
            SDL_Rect rect{
                static_cast<int>(frame.minX() * image_.scale()), static_cast<int>(frame.minY() * image_.scale()),
                static_cast<int>(frame.width() * image_.scale()), static_cast<int>(frame.height() * image_.scale())};
            sdl().SetTextInputRect(&rect);
        }
        sdl().StartTextInput();
    } else if (!wanted && textInput_) {
        sdl().StopTextInput();
    }
    textInput_ = wanted;
}

}  // namespace platform::window

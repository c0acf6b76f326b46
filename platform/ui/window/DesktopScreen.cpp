#include "platform/ui/window/DesktopScreen.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/MainLoop.h"
#include "platform/ui/UIScreen.h"
#include "platform/ui/render/PangoTextMeasurer.h"
#include "platform/ui/render/PicturesCommand.h"
#include "platform/ui/render/SnapCommand.h"
#include "platform/ui/window/DesktopWindow.h"

#include <algorithm>
#include <iostream>

namespace platform::window {

DesktopScreen::Mode DesktopScreen::takeMode(std::vector<std::string>& args) {
    Mode mode = Mode::Automatic;
    for (auto it = args.begin(); it != args.end();) {
        if (*it == "--window" || *it == "--terminal") {
            mode = *it == "--window" ? Mode::Window : Mode::Terminal;
            it = args.erase(it);
        } else {
            ++it;
        }
    }
    return mode;
}

int DesktopScreen::main(std::vector<std::string> args, const TerminalScreen::Launch& launch) {
    // The main loop takes the thread that makes it as the main thread: make
    // it here, before the window's display watch starts a thread that posts
    // to it.
    MainLoop::shared();
    const Mode mode = takeMode(args);
    TerminalScreen terminal(std::cin, std::cout);
    render::addSnapCommand(terminal);
    render::addPicturesCommand(terminal);
    // The screens are laid out for the font that draws them (the window's,
    // and `snap`'s in the terminal) from the first one on.
    render::PangoTextMeasurer::install();

    std::unique_ptr<DesktopWindow> window;
    if (mode == Mode::Window || (mode == Mode::Automatic && DesktopWindow::displayAvailable())) {
        std::string error;
        window = DesktopWindow::open(UIScreen::mainScreen().bounds().size, error);
        if (!window) {
            if (mode == Mode::Window) {
                std::cerr << error << '\n';
                return 2;
            }
            Log::info("screen: " + error + "; the terminal shows the screens");
        }
    }
    if (!window) return terminal.run(args, launch);

    bool closed = false;
    terminal.setCompanion({[&window] { window->refresh(); }, window->wakeDescriptor()});
    const int status = terminal.run(args, [&](const std::shared_ptr<UIWindow>& screen) {
        launch(screen);
        window->attach(screen, [&] {
            closed = true;
            terminal.requestQuit();
            MainLoop::shared().stop();
        });
    });
    const bool scripted = std::find(args.begin(), args.end(), "--script") != args.end();
    if (!scripted && !terminal.quitRequested() && !closed) {
        // Standard input ended (the program was started without a
        // terminal): the window goes on until it is closed.
        while (!closed) MainLoop::shared().run();
    }
    return status;
}

}  // namespace platform::window

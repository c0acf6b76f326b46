// Hosts the test form on the desktop (a window when there is a display).
#include "platform/ui/UINavigationController.h"
#include "platform/ui/UIWindow.h"
#include "platform/ui/window/DesktopScreen.h"
#include "tests/ui/FormScreen.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    return platform::window::DesktopScreen::main(args, [](const std::shared_ptr<platform::UIWindow>& window) {
        window->setRootViewController(
            std::make_shared<platform::UINavigationController>(std::make_shared<formscreen::FormScreen>()));
    });
}

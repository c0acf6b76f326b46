// Hosts the test form in the terminal screen.
#include "platform/ui/TerminalScreen.h"
#include "platform/ui/UINavigationController.h"
#include "tests/ui/FormScreen.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    auto root = std::make_shared<platform::UINavigationController>(std::make_shared<formscreen::FormScreen>());
    return platform::TerminalScreen::main(args, root);
}

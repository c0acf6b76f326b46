// The application's entry: the data directory from the command line (made
// private to the user, PrivateData.h), the log
// file in it (veltrona.log; the log goes to standard error too with
// --verbose, never into the screen otherwise), the settings, the server whose
// route tells whether the network is reachable, the feature screens, then the
// application delegate's launch in a new key window; on the way out, the IM
// facade. The screens show in a window on the desktop when there is a
// display, else on the terminal. The HTTP client is made at its first request
// and reads its own settings then.
//
//   veltrona [--data-dir DIR] [--verbose] [--im-console] [--window | --terminal] [--script FILE]
//            [--virtual-clock] [--frames]

#include "launch/ApplicationScreens.h"
#include "app/core/BaseEngine.h"
#include "app/screens/AppDelegate.h"
#include "clientlib/RVDevice.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/MemoryPolicy.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/PrivateData.h"
#include "platform/foundation/Settings.h"
#include "platform/net/Reachability.h"
#include "platform/ui/window/DesktopScreen.h"

#include <algorithm>
#include <iostream>
#include <string>
#include <vector>

namespace {

constexpr const char* kUsage =
    "usage: veltrona [--data-dir DIR] [--verbose] [--im-console] [--window | --terminal] [--script FILE]\n"
    "                [--virtual-clock] [--frames]\n"
    "  --data-dir DIR     the data directory (else VELTRONA_HOME, else the user's data directory)\n"
    "  --verbose          the log on standard error too\n"
    "  --im-console       start with the IM console's login instead of the staff start screen\n"
    "  --window           show the screens in a window (the default when there is a display)\n"
    "  --terminal         show the screens on the terminal only\n"
    "  --script FILE      run the terminal's commands of the file, then end\n"
    "  --virtual-clock    timers run on a virtual clock that the commands move\n"
    "  --frames           show each view's frame\n";

// Takes the flag out of the arguments; whether it was there.
bool takeFlag(std::vector<std::string>& args, const std::string& flag) {
    const auto found = std::find(args.begin(), args.end(), flag);
    if (found == args.end()) return false;
    args.erase(found);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    platform::keepFreedMemoryForReuse();
    std::vector<std::string> args(argv + 1, argv + argc);
    if (takeFlag(args, "--help")) {
        std::cout << kUsage;
        return 0;
    }
    args = platform::Paths::configure(args);
    platform::makeDataPrivate(platform::Paths::dataDirectory());
    platform::Log::setStandardError(takeFlag(args, "--verbose"));
    const bool imConsole = takeFlag(args, "--im-console");
    platform::Log::setFile(platform::Paths::dataDirectory() / "veltrona.log");
    platform::Settings::shared().reload();
    // "No network" means no way to the application's server, whatever one request met.
    platform::Reachability::shared()->watchHost(BaseEngine::HOST_NAME());

    registerApplicationScreens();
    auto delegate = std::make_shared<AppDelegate>();
    delegate->setStartsIMConsole(imConsole);
    const int status =
        platform::window::DesktopScreen::main(args, [delegate](const std::shared_ptr<platform::UIWindow>& window) {
            delegate->setWindow(window);
            delegate->didFinishLaunchingWithOptions(platform::UIApplication::sharedApplication(), std::nullopt);
        });
    // The IM facade signs out and stops its threads while everything it uses still exists.
    RVDevice::shutdownSharedInstance();
    return status;
}

// The application's entry: the data directory from the command line, the log
// file in it (veltrona.log; the log goes to standard error too with
// --verbose, never into the screen otherwise), the settings, the feature
// screens, then the application delegate's launch in a terminal window; on
// the way out, the IM facade. The HTTP client is made at its first request
// and reads its own settings then.
//
//   veltrona [--data-dir DIR] [--verbose] [--script FILE] [--virtual-clock] [--frames]

#include "app/ApplicationScreens.h"
#include "app/screens/AppDelegate.h"
#include "clientlib/RVDevice.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/MemoryPolicy.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/Settings.h"
#include "platform/ui/TerminalScreen.h"

#include <algorithm>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    platform::keepFreedMemoryForReuse();
    std::vector<std::string> args(argv + 1, argv + argc);
    args = platform::Paths::configure(args);
    const auto verbose = std::find(args.begin(), args.end(), "--verbose");
    platform::Log::setStandardError(verbose != args.end());
    if (verbose != args.end()) args.erase(verbose);
    platform::Log::setFile(platform::Paths::dataDirectory() / "veltrona.log");
    platform::Settings::shared().reload();

    registerApplicationScreens();
    auto delegate = std::make_shared<AppDelegate>();
    const int status =
        platform::TerminalScreen::main(args, [delegate](const std::shared_ptr<platform::UIWindow>& window) {
            delegate->setWindow(window);
            delegate->didFinishLaunchingWithOptions(platform::UIApplication::sharedApplication(), std::nullopt);
        });
    // The IM facade signs out and stops its threads while everything it uses still exists.
    RVDevice::shutdownSharedInstance();
    return status;
}

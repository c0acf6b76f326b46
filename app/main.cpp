// The application's entry: the data directory from the command line, the log
// file in it (veltrona.log; the log goes to standard error too with
// --verbose, never into the screen otherwise), the authority the server
// certificates are checked against (the setting CERTIFICATE_AUTHORITY_FILE,
// the system's store when unset), the feature screens, then the application
// delegate's launch in a terminal window.
//
//   veltrona [--data-dir DIR] [--verbose] [--script FILE] [--virtual-clock] [--frames]

#include "app/ApplicationScreens.h"
#include "app/screens/AppDelegate.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/MemoryPolicy.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/Settings.h"
#include "platform/net/HTTPClient.h"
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

    const std::string authority = platform::Settings::shared().string("CERTIFICATE_AUTHORITY_FILE", "");
    if (!authority.empty()) platform::HTTPClient::shared().setCertificateAuthorityFile(authority);

    registerApplicationScreens();
    auto delegate = std::make_shared<AppDelegate>();
    return platform::TerminalScreen::main(args, [delegate](const std::shared_ptr<platform::UIWindow>& window) {
        delegate->setWindow(window);
        delegate->didFinishLaunchingWithOptions(platform::UIApplication::sharedApplication(), std::nullopt);
    });
}

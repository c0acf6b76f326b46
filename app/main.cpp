// The application's entry: reads the command line, starts the main loop.
#include "platform/foundation/MainLoop.h"
#include "platform/foundation/Paths.h"

#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    args = platform::Paths::configure(args);

    auto& loop = platform::MainLoop::shared();
    loop.post([&loop] {
        std::printf("data directory: %s\n", platform::Paths::dataDirectory().c_str());
        loop.stop();
    });
    loop.run();
    return 0;
}

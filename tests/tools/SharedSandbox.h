#pragma once
// One sandbox for a whole test program, on a temporary database: the shared
// engines keep the server address they were made with. It stops when the
// tests have ended (testsupport::untilTheTestsEnd).

#include "tests/tools/SandboxClient.h"
#include "tools/sandbox/SandboxServer.h"

namespace sandboxtest {

struct SharedSandbox {
    TemporaryDirectory directory;
    sandbox::SandboxServer server{sandboxOptions(directory.path())};
};

// Started at the first call.
SharedSandbox& sharedSandbox();

}  // namespace sandboxtest

/*
 * Hands out one sandbox kept in a function-local static, with a factory that makes it when needed.
 */
#include "tests/tools/SharedSandbox.h"

#include "tests/support/UntilTheTestsEnd.h"

namespace sandboxtest {

SharedSandbox& sharedSandbox() {
    static std::unique_ptr<SharedSandbox> sandbox;
    return testsupport::untilTheTestsEnd(sandbox, [] { return std::make_unique<SharedSandbox>(); });
}

}  // namespace sandboxtest

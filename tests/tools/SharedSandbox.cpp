#include "tests/tools/SharedSandbox.h"

#include <gtest/gtest.h>

#include <memory>

namespace sandboxtest {

namespace {

class SharedSandboxEnd : public ::testing::Environment {
public:
    explicit SharedSandboxEnd(std::unique_ptr<SharedSandbox>& sandbox) : sandbox_(sandbox) {}
    void TearDown() override { sandbox_.reset(); }

private:
    std::unique_ptr<SharedSandbox>& sandbox_;
};

}  // namespace

SharedSandbox& sharedSandbox() {
    static std::unique_ptr<SharedSandbox> sandbox;
    if (!sandbox) {
        sandbox = std::make_unique<SharedSandbox>();
        ::testing::AddGlobalTestEnvironment(new SharedSandboxEnd(sandbox));
    }
    return *sandbox;
}

}  // namespace sandboxtest

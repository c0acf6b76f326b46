#pragma once
// An object a whole test program shares (a server, a sandbox), made at its
// first use and gone when the tests have ended: before the program's static
// objects go, so that a server thread still answering a late connection at
// exit does not find the HTTP library's statics destroyed.

#include <gtest/gtest.h>

#include <memory>
#include <utility>

namespace testsupport {

namespace detail {

template <class T>
class EndsWithTheTests : public ::testing::Environment {
public:
    explicit EndsWithTheTests(std::unique_ptr<T>& object) : object_(object) {}
    void TearDown() override { object_.reset(); }

private:
    std::unique_ptr<T>& object_;
};

}  // namespace detail

// The object in holder (a static of the caller), made by make() at the first call.
template <class T, class Make>
T& untilTheTestsEnd(std::unique_ptr<T>& holder, Make&& make) {
    if (!holder) {
        holder = std::forward<Make>(make)();
        ::testing::AddGlobalTestEnvironment(new detail::EndsWithTheTests<T>(holder));
    }
    return *holder;
}

}  // namespace testsupport

#pragma once
// Failed tries per account, so that a password or a verification code
// cannot be guessed by trying: after five failed tries of one kind in a
// row, tries of that kind for the account are refused (429) for fifteen
// minutes, the right secret included. A success clears the count; nothing
// else does (a new verification code does not).

#include "tools/sandbox/SandboxRoutes.h"

#include <cstdint>
#include <functional>
#include <string>

namespace sandbox {

enum class TryKind { SignIn, VerificationCode };

inline constexpr std::int64_t kAllowedFailedTries = 5;
inline constexpr std::int64_t kTryLockSeconds = 15 * 60;

// Makes the try unless the account's tries of the kind are locked (429),
// and counts its failure or clears the count on its success. Returns the
// try's result. Tries of one account run one after another.
bool limitedTry(RouteContext& context, const std::string& account, TryKind kind, const std::function<bool()>& tryIt);

}  // namespace sandbox

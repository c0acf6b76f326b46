#pragma once
// Verification codes sent to a phone number: six random digits per number
// and purpose, valid for five minutes and used once. A number gets at most
// one code a minute for each purpose, and its wrong tries count across codes
// (AttemptLimits.h): asking for a new code does not start the count afresh.

#include "tools/sandbox/SandboxRoutes.h"

#include <cstdint>
#include <string>

namespace sandbox {

enum class CodePurpose : std::int64_t { Registration = 1, PasswordReset = 2 };

inline constexpr std::int64_t kCodeValiditySeconds = 5 * 60;
inline constexpr std::int64_t kCodeIntervalSeconds = 60;

// Replaces any earlier code of the number and purpose and returns the new
// one; 429 when the last one is less than a minute old.
std::string issueVerificationCode(RouteContext& context, const std::string& phone, CodePurpose purpose);
// Whether the code is the valid one; a right code is used up. 429 while the
// number's tries are locked.
bool consumeVerificationCode(RouteContext& context, const std::string& phone, CodePurpose purpose,
                             const std::string& code);

}  // namespace sandbox

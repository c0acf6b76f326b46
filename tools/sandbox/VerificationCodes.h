#pragma once
// Verification codes sent to a phone number: six random digits per number
// and purpose, valid for five minutes, used once, and void after five wrong
// tries.

#include "tools/sandbox/SandboxDatabase.h"

#include <cstdint>
#include <string>

namespace sandbox {

enum class CodePurpose : std::int64_t { Registration = 1, PasswordReset = 2 };

// Replaces any earlier code of the number and purpose; returns the new code.
std::string issueVerificationCode(SandboxDatabase& database, const std::string& phone, CodePurpose purpose);
// Whether the code is the valid one; a right code is used up.
bool consumeVerificationCode(SandboxDatabase& database, const std::string& phone, CodePurpose purpose,
                             const std::string& code);

}  // namespace sandbox

#pragma once
// Masks secrets in text that is about to be logged: the values of secret keys
// in JSON ("password":"abc" becomes "password":"***", also inside JSON that is
// itself quoted in a JSON string) and in query or form text
// (password=abc&x=1 becomes password=***&x=1).
//
// A key is secret when, ignoring case, it is one of the names or ends with one
// ("newPassword", "AppToken"). Values that are not strings (numbers, objects,
// arrays) become the string "***". Text cut off inside a secret value is
// masked to its end.

#include <string>
#include <string_view>
#include <vector>

namespace platform {

// "password", "voipPwd", "uptoken", "captcha", "token".
const std::vector<std::string>& defaultSecretKeys();

std::string redactSecrets(std::string_view text, const std::vector<std::string>& keys = defaultSecretKeys());

}  // namespace platform

#pragma once
// Small helpers the IM console's screens share.

#include <cstdint>
#include <string>

namespace console {

// Ends all editing (the keyboard goes down).
void endEditing();
// "errorCode:%d%@": the code, then "\rerrorDescription:" and the
// description when there is one.
std::string errorText(std::int64_t code, const std::string& description);

}  // namespace console

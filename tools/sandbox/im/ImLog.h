#pragma once
// The IM service's lines in the sandbox's log: logins, messages and orders,
// by account, version, kind and size; never a password, token or content.

#include <string>

#include "platform/foundation/Log.h"

namespace sandbox::im {

inline void imLog(const std::string& line) { platform::Log::info("im: " + line); }

}  // namespace sandbox::im

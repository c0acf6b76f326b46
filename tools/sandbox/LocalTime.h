#pragma once
// Times as the server writes them into its records: local time in a
// strftime format, "%Y%m%d%H%M%S" or "%Y-%m-%d %H:%M:%S".

#include <cstdint>
#include <string>

namespace sandbox {

std::string localTimeText(std::int64_t secondsSinceEpoch, const char* format);

}  // namespace sandbox

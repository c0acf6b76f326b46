/*
 * Formats a time in the machine's time zone; a result over 31 characters does not fit and comes
 * back empty.
 */
#include "tools/sandbox/LocalTime.h"

#include <ctime>

namespace sandbox {

std::string localTimeText(std::int64_t secondsSinceEpoch, const char* format) {
    const auto time = static_cast<std::time_t>(secondsSinceEpoch);
    std::tm local{};
    localtime_r(&time, &local);
    char text[32];
    return std::string(text, std::strftime(text, sizeof text, format, &local));
}

}  // namespace sandbox

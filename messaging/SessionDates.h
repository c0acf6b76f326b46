#pragma once
// The time text of a conversation row, from the last message's time in
// milliseconds since 1970, against the current calendar day: "今天 HH:mm:ss",
// "昨天 HH:mm:ss" (the day before today in the same year, also across a
// month's start), "MM-dd HH:mm:ss" (another day of this year) or
// "yyyy-MM-dd HH:mm:ss".

#include <cstdint>
#include <string>

std::string sessionDateText(std::int64_t milliseconds);

#pragma once
// Dates to text and back by a pattern, in the process's time zone.
//
// Pattern letters: y year (yy: two digits), M month (MMM "3月", MMMM "三月"),
// d day, H hour 0-23, h hour 1-12, m minute, s second, S fraction of a second,
// a "上午"/"下午", E weekday ("周一", EEEE "星期一"), Z offset ("+0800",
// ZZZZ "GMT+08:00", ZZZZZ "+08:00"). A letter repeated pads the number to that
// width. Text in single quotes is literal ('' is a quote); every other
// character that is not an ASCII letter is literal as well. A pattern with
// another letter is invalid: it formats as "" and parses nothing.
//
// Parsing is strict: the whole text must match, fields must be in range
// (no 30 February) and a failure gives nothing. Fields the pattern lacks take
// their value from 2000-01-01 00:00:00.

#include "platform/foundation/NSDate.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class NSDateFormatter {
public:
    NSDateFormatter() = default;
    explicit NSDateFormatter(std::string dateFormat) { setDateFormat(std::move(dateFormat)); }

    void setDateFormat(std::string dateFormat);
    const std::string& dateFormat() const { return format_; }

    std::string stringFromDate(NSDate date) const;
    std::optional<NSDate> dateFromString(std::string_view text) const;

private:
    struct Token {
        char letter = 0;  // 0 for literal text
        int count = 0;
        std::string literal;
    };

    std::string format_;
    std::vector<Token> tokens_;
    bool valid_ = true;
};

}  // namespace platform

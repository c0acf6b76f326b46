/*
 * Turns dates into text and back by a pattern that is split up only once. setDateFormat() makes a
 * list of tokens, each a run of one letter or a piece of literal text, and stringFromDate() and
 * dateFromString() both walk it in order. Parsing moves an Input cursor over the text, collects
 * fields and leaves their range check to NSCalendar. An invalid pattern makes both directions give
 * up at once.
 */
#include "platform/foundation/NSDateFormatter.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/NSCalendar.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <ctime>

namespace platform {

namespace {

constexpr std::string_view kSupportedLetters = "yMdHhmsSaEZ";
constexpr const char* kMonthNames[] = {"一月", "二月", "三月", "四月", "五月",   "六月",
                                       "七月", "八月", "九月", "十月", "十一月", "十二月"};
constexpr const char* kShortWeekdays[] = {"周日", "周一", "周二", "周三", "周四", "周五", "周六"};
constexpr const char* kLongWeekdays[] = {"星期日", "星期一", "星期二", "星期三", "星期四", "星期五", "星期六"};
constexpr const char* kMorning = "上午";
constexpr const char* kAfternoon = "下午";

bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
// strchr() also finds the string's terminating zero, so letter 0 would count as numeric here:
// callers must rule out literal tokens first.
bool isNumeric(char letter, int count) { return std::strchr("ydHhmsS", letter) || (letter == 'M' && count <= 2); }

// The width is a minimum and leaves out the minus sign: padded(2024, 2) gives "2024" and
// padded(-5, 2) gives "-05".
std::string padded(long long value, int width) {
    std::string digits = std::to_string(value < 0 ? -value : value);
    if (static_cast<int>(digits.size()) < width) digits.insert(0, width - digits.size(), '0');
    return value < 0 ? "-" + digits : digits;
}

// Seconds below a full minute are dropped. The sign is taken first, then the absolute value is
// split: -12600 is 210 minutes, which gives "-0330", or "GMT-03:30" for a count of 4.
std::string offsetText(long offsetSeconds, int count) {
    char sign = offsetSeconds < 0 ? '-' : '+';
    long minutes = std::labs(offsetSeconds) / 60;
    std::string hh = padded(minutes / 60, 2);
    std::string mm = padded(minutes % 60, 2);
    if (count == 4) return std::string("GMT") + sign + hh + ":" + mm;
    if (count == 5) return std::string(1, sign) + hh + ":" + mm;
    return std::string(1, sign) + hh + mm;
}

// A cursor over the text being parsed.
struct Input {
    std::string_view text;
    std::size_t pos = 0;

    bool take(std::string_view expected) {
        if (text.substr(pos, expected.size()) != expected) return false;
        pos += expected.size();
        return true;
    }
    // Between minDigits and maxDigits decimal digits.
    std::optional<long long> number(int minDigits, int maxDigits, int* taken = nullptr) {
        long long value = 0;
        int n = 0;
        while (n < maxDigits && pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
            value = value * 10 + (text[pos++] - '0');
            ++n;
        }
        if (n < minDigits) return std::nullopt;
        if (taken) *taken = n;
        return value;
    }
    // Index of the first of the names found here.
    template <std::size_t N>
    std::optional<int> oneOf(const char* const (&names)[N]) {
        int best = -1;
        std::size_t bestLength = 0;
        for (std::size_t i = 0; i < N; ++i) {
            std::string_view name = names[i];
            if (name.size() > bestLength && text.substr(pos, name.size()) == name) {
                best = static_cast<int>(i);
                bestLength = name.size();
            }
        }
        if (best < 0) return std::nullopt;
        pos += bestLength;
        return best;
    }
};

// Reads the forms offsetText() writes, and "Z" for zero. "GMT" and the colon are optional, the
// sign and all four digits are not: "+0530" gives 5 * 3600 + 30 * 60 = 19800 seconds.
std::optional<long> parseOffset(Input& in) {
    if (in.take("Z")) return 0;
    in.take("GMT");
    int sign;
    if (in.take("+")) {
        sign = 1;
    } else if (in.take("-")) {
        sign = -1;
    } else {
        return std::nullopt;
    }
    auto hours = in.number(2, 2);
    if (!hours) return std::nullopt;
    in.take(":");
    auto minutes = in.number(2, 2);
    if (!minutes || *hours > 14 || *minutes > 59) return std::nullopt;
    return sign * static_cast<long>(*hours * 3600 + *minutes * 60);
}

}  // namespace

void NSDateFormatter::setDateFormat(std::string dateFormat) {
    format_ = std::move(dateFormat);
    tokens_.clear();
    valid_ = true;
    // Extends the last token while that is literal text, so neighbouring pieces share one token:
    // "d 'de' M" becomes d, " de " and M.
    auto literal = [this]() -> std::string& {
        if (tokens_.empty() || tokens_.back().letter != 0) tokens_.push_back(Token{});
        return tokens_.back().literal;
    };
    for (std::size_t i = 0; i < format_.size();) {
        char c = format_[i];
        if (c == '\'') {
            if (i + 1 < format_.size() && format_[i + 1] == '\'') {
                literal() += '\'';
                i += 2;
                continue;
            }
            std::size_t end = i + 1;
            std::string quoted;
            while (end < format_.size()) {
                if (format_[end] == '\'' && end + 1 < format_.size() && format_[end + 1] == '\'') {
                    quoted += '\'';
                    end += 2;
                } else if (format_[end] == '\'') {
                    break;
                } else {
                    quoted += format_[end++];
                }
            }
            if (end >= format_.size()) valid_ = false;  // unterminated quote
            literal() += quoted;
            i = end + 1;
        } else if (isLetter(c)) {
            std::size_t end = i;
            while (end < format_.size() && format_[end] == c) ++end;
            if (kSupportedLetters.find(c) == std::string_view::npos) valid_ = false;
            tokens_.push_back(Token{c, static_cast<int>(end - i), {}});
            i = end;
        } else {
            literal() += c;
            ++i;
        }
    }
    if (!valid_) Log::warning("Unsupported date format \"" + format_ + "\"");
}

std::string NSDateFormatter::stringFromDate(NSDate date) const {
    if (!valid_) return {};
    // Whole microseconds, so that 0.123 s shows as 123 ms despite rounding.
    auto micros = static_cast<long long>(std::llround(date.timeIntervalSince1970() * 1e6));
    // Rounds down, also before 1970, so that the fraction is never negative: -1 microsecond gives
    // second -1 and fraction 999999, where plain division would give 0 and -1.
    long long seconds = micros >= 0 ? micros / 1000000 : -((-micros + 999999) / 1000000);
    long long fraction = micros - seconds * 1000000;
    auto whole = static_cast<std::time_t>(seconds);
    std::tm t{};
    ::localtime_r(&whole, &t);

    std::string out;
    for (const auto& token : tokens_) {
        int n = token.count;
        switch (token.letter) {
        case 0: out += token.literal; break;
        case 'y': out += n == 2 ? padded((t.tm_year + 1900) % 100, 2) : padded(t.tm_year + 1900, n); break;
        case 'M':
            if (n <= 2)
                out += padded(t.tm_mon + 1, n);
            else if (n == 3)
                out += std::to_string(t.tm_mon + 1) + "月";
            else
                out += kMonthNames[t.tm_mon];
            break;
        case 'd': out += padded(t.tm_mday, n); break;
        case 'H': out += padded(t.tm_hour, n); break;
        case 'h': out += padded(t.tm_hour % 12 == 0 ? 12 : t.tm_hour % 12, n); break;
        case 'm': out += padded(t.tm_min, n); break;
        case 's': out += padded(t.tm_sec, n); break;
        case 'S': {
            // The six digits are cut, not rounded, or filled up with zeros: 0.1239 s is "123900",
            // so SSS gives "123" and SSSSSSSS gives "12390000".
            std::string digits = padded(fraction, 6);
            digits.resize(static_cast<std::size_t>(n), '0');
            out += digits;
            break;
        }
        case 'a': out += t.tm_hour < 12 ? kMorning : kAfternoon; break;
        case 'E': out += n >= 4 ? kLongWeekdays[t.tm_wday] : kShortWeekdays[t.tm_wday]; break;
        case 'Z': out += offsetText(t.tm_gmtoff, n); break;
        }
    }
    return out;
}

std::optional<NSDate> NSDateFormatter::dateFromString(std::string_view text) const {
    if (!valid_) return std::nullopt;
    NSDateComponents fields;
    double fraction = 0;
    // The 12-hour value and the half of the day are kept apart until the loop ends, because the
    // pattern may have the marker before or after the hour.
    std::optional<int> hour12;
    std::optional<bool> afternoon;
    std::optional<long> offset;
    Input in{text};

    for (std::size_t i = 0; i < tokens_.size(); ++i) {
        const Token& token = tokens_[i];
        int n = token.count;
        if (token.letter == 0) {
            if (!in.take(token.literal)) return std::nullopt;
            continue;
        }
        if (isNumeric(token.letter, n)) {
            // Numbers that touch another number ("yyyyMMdd") have a fixed
            // width; a number on its own takes the digits there are.
            auto numericAt = [this](std::size_t k) {
                return k < tokens_.size() && tokens_[k].letter != 0 && isNumeric(tokens_[k].letter, tokens_[k].count);
            };
            bool adjacent = numericAt(i + 1) || (i > 0 && numericAt(i - 1));
            // The limit for a number on its own: "M" reads "3" as well as "12", whereas "yyyyMMdd"
            // splits "20240305" strictly into 4, 2 and 2 digits.
            int most = token.letter == 'y' ? std::max(n, 4) : token.letter == 'S' ? 9 : std::max(n, 2);
            int taken = 0;
            auto value = adjacent ? in.number(n, n, &taken) : in.number(1, most, &taken);
            if (!value) return std::nullopt;
            int v = static_cast<int>(*value);
            switch (token.letter) {
            case 'y':
                fields.year = v;
                if (n == 2 && taken == 2) {
                    // Two-digit years fall within 80 years before and 20 after now.
                    int now = NSCalendar::components(NSDate::date()).year;
                    // Starts in the current century and moves by one if needed. In 2025, 45 stays
                    // 2045 and 46 becomes 1946; in 2085, 05 gives 2005, which is too old, and
                    // becomes 2105.
                    int year = now / 100 * 100 + v;
                    if (year > now + 20) year -= 100;
                    if (year <= now - 80) year += 100;
                    fields.year = year;
                }
                break;
            case 'M': fields.month = v; break;
            case 'd': fields.day = v; break;
            case 'H':
                fields.hour = v;
                // The hour letter that comes last in the pattern wins: H drops an earlier h, and a
                // later h overrides this hour after the loop.
                hour12.reset();
                break;
            case 'h': hour12 = v; break;
            case 'm': fields.minute = v; break;
            case 's': fields.second = v; break;
            // Divides by the number of digits read, so leading zeros count: "5" is 0.5 and "050"
            // is 50 / 1000 = 0.05.
            case 'S': fraction = static_cast<double>(*value) / std::pow(10.0, taken); break;
            }
            continue;
        }
        switch (token.letter) {
        case 'M': {
            std::optional<int> month;
            // Both branches yield an index from 0. A number such as 13 passes here and is refused
            // later by dateFromComponents().
            if (n == 3) {
                auto number = in.number(1, 2);
                if (number && in.take("月")) month = static_cast<int>(*number) - 1;
            } else {
                month = in.oneOf(kMonthNames);
            }
            if (!month) return std::nullopt;
            fields.month = *month + 1;
            break;
        }
        case 'a':
            if (in.take(kMorning) || in.take("AM") || in.take("am"))
                afternoon = false;
            else if (in.take(kAfternoon) || in.take("PM") || in.take("pm"))
                afternoon = true;
            else
                return std::nullopt;
            break;
        case 'E':
            // The weekday must be a known name but is not compared with the date.
            if (!in.oneOf(kLongWeekdays) && !in.oneOf(kShortWeekdays)) return std::nullopt;
            break;
        case 'Z':
            offset = parseOffset(in);
            if (!offset) return std::nullopt;
            break;
        }
    }
    if (in.pos != text.size()) return std::nullopt;

    // The half of the day counts for the 12-hour clock only.
    if (hour12) {
        if (*hour12 < 1 || *hour12 > 12) return std::nullopt;
        // 12 turns into 0 before the half is added: 12 in the morning is hour 0, 12 in the
        // afternoon is 12 and 3 in the afternoon is 15. Without a marker the time counts as
        // morning.
        fields.hour = *hour12 % 12 + (afternoon.value_or(false) ? 12 : 0);
    }
    // The check is needed with an offset too, because timegm() below would carry 30 February over
    // into March. The local result itself is used only without an offset: 08:00 with +0800 is
    // taken as 08:00 UTC less 28800 s, thus 00:00 UTC.
    auto local = NSCalendar::dateFromComponents(fields);
    if (!local) return std::nullopt;
    if (offset) {
        std::tm t{};
        t.tm_year = fields.year - 1900;
        t.tm_mon = fields.month - 1;
        t.tm_mday = fields.day;
        t.tm_hour = fields.hour;
        t.tm_min = fields.minute;
        t.tm_sec = fields.second;
        return NSDate::dateWithTimeIntervalSince1970(static_cast<double>(::timegm(&t) - *offset) + fraction);
    }
    return local->dateByAddingTimeInterval(fraction);
}

}  // namespace platform

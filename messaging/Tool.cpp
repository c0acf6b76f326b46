/*
 * Holds two independent conversions: a hexadecimal text into a colour, and a JSON value into a
 * property-list value by a recursive walk that carries its depth.
 */
#include "messaging/Tool.h"

#include <cmath>
#include <vector>

std::shared_ptr<platform::UIColor> Tool::colorWithHexString(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return platform::UIColor::clearColor();
    std::string digits = text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
    // " 0xFF8800 " arrives here trimmed and leaves as "FF8800"; a leading "#" is passed on
    // unchanged.
    if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'X' || digits[1] == 'x')) digits.erase(0, 2);
    return platform::UIColor::colorWithHexString(digits);
}

namespace {

// A reply's nesting is the server's to choose: deeper values than this are cut off, so the copy cannot exhaust the stack.
constexpr int kDeepestCopied = 64;

platform::PlistValue copied(const JsonValue& value, int depth) {
    // The outermost value has depth 0, so depth 64 is still copied and a value at 65 becomes an
    // empty text inside its kept container.
    if (depth > kDeepestCopied) return std::string();
    switch (value.kind()) {
    case JsonValue::Kind::Null: return std::string();
    case JsonValue::Kind::Boolean: return value.boolValue();
    case JsonValue::Kind::String: return value.stringValue();
    case JsonValue::Kind::Number: {
        const double number = value.doubleValue();
        constexpr double kExactIntegers = 9007199254740992.0;  // 2^53
        // Up to 2^53 a double holds every integer exactly, so the cast loses nothing: 3.0 becomes
        // the integer 3, while 2.5 and 1e300 stay reals.
        if (std::trunc(number) == number && std::fabs(number) <= kExactIntegers) {
            return static_cast<std::int64_t>(number);
        }
        return number;
    }
    case JsonValue::Kind::Array: {
        platform::PlistValue::Array array;
        for (const JsonValue& element : value.arrayElements()) array.push_back(copied(element, depth + 1));
        return array;
    }
    case JsonValue::Kind::Object: {
        platform::PlistValue::Dictionary dictionary;
        for (const auto& [key, member] : value.objectMembers()) dictionary[key] = copied(member, depth + 1);
        return dictionary;
    }
    }
    return std::string();
}

}  // namespace

platform::PlistValue Tool::changeType(const JsonValue& value) { return copied(value, 0); }

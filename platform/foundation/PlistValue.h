#pragma once
// A property-list value: text, integer, real, boolean, date, data, array or
// dictionary. Property lists of the bundle and the user defaults hold these.

#include "platform/foundation/NSDate.h"

#include <concepts>
#include <cstdint>
#include <map>
#include <string>
#include <variant>
#include <vector>

namespace platform {

class PlistValue {
public:
    using Array = std::vector<PlistValue>;
    using Dictionary = std::map<std::string, PlistValue>;
    // The bytes of a <data> element.
    struct Data {
        std::string bytes;
        friend bool operator==(const Data&, const Data&) = default;
    };

    PlistValue() = default;  // an empty text
    PlistValue(std::string text) : value_(std::move(text)) {}
    PlistValue(const char* text) : value_(std::string(text)) {}
    // Integers are kept as 64-bit signed numbers.
    template <std::integral T>
    requires(!std::same_as<T, bool>) PlistValue(T integer) : value_(static_cast<std::int64_t>(integer)) {}
    template <std::floating_point T>
    PlistValue(T real) : value_(static_cast<double>(real)) {}
    PlistValue(bool boolean) : value_(boolean) {}
    PlistValue(NSDate date) : value_(date) {}
    PlistValue(Data data) : value_(std::move(data)) {}
    PlistValue(Array array) : value_(std::move(array)) {}
    PlistValue(Dictionary dictionary) : value_(std::move(dictionary)) {}

    // Each gives the value when it is of that kind, else nullptr.
    const std::string* string() const { return std::get_if<std::string>(&value_); }
    const std::int64_t* integer() const { return std::get_if<std::int64_t>(&value_); }
    const double* real() const { return std::get_if<double>(&value_); }
    const bool* boolean() const { return std::get_if<bool>(&value_); }
    const NSDate* date() const { return std::get_if<NSDate>(&value_); }
    const Data* data() const { return std::get_if<Data>(&value_); }
    const Array* array() const { return std::get_if<Array>(&value_); }
    const Dictionary* dictionary() const { return std::get_if<Dictionary>(&value_); }

    // The entry under the key of a dictionary; nullptr when this is no
    // dictionary or the key is missing.
    const PlistValue* find(const std::string& key) const;

    friend bool operator==(const PlistValue&, const PlistValue&) = default;

private:
    std::variant<std::string, std::int64_t, double, bool, NSDate, Data, Array, Dictionary> value_;
};

}  // namespace platform

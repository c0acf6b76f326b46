#include "app/core/parsers/JsonValue.h"

#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>

namespace {

using nlohmann::json;

const json& nullNode() {
    static const json node;
    return node;
}

bool isWhiteSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && isWhiteSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && isWhiteSpace(text.back())) text.remove_suffix(1);
    return text;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// A text that holds exactly one decimal number: an optional sign, digits with
// an optional fraction (at least one digit in all), an optional exponent.
struct DecimalText {
    bool negative = false;
    std::string_view unsignedText;  // the number without its sign
    bool integral = true;           // no fraction and no exponent
};

std::optional<DecimalText> readDecimalText(std::string_view text) {
    text = trimmed(text);
    DecimalText result;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        result.negative = text.front() == '-';
        text.remove_prefix(1);
    }
    size_t i = 0;
    size_t digits = 0;
    while (i < text.size() && isDigit(text[i])) ++i, ++digits;
    if (i < text.size() && text[i] == '.') {
        result.integral = false;
        ++i;
        while (i < text.size() && isDigit(text[i])) ++i, ++digits;
    }
    if (digits == 0) return std::nullopt;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        result.integral = false;
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
        size_t exponentDigits = 0;
        while (i < text.size() && isDigit(text[i])) ++i, ++exponentDigits;
        if (exponentDigits == 0) return std::nullopt;
    }
    if (i != text.size()) return std::nullopt;
    result.unsignedText = text;
    return result;
}

std::optional<double> doubleFromText(const DecimalText& number) {
    double value = 0;
    const char* first = number.unsignedText.data();
    const char* last = first + number.unsignedText.size();
    auto [end, error] = std::from_chars(first, last, value);
    if (error != std::errc() || end != last) return std::nullopt;
    return number.negative ? -value : value;
}

int64_t truncatedToInteger(double value) {
    constexpr double limit = 9223372036854775808.0;  // 2^63
    if (std::isnan(value)) return 0;
    if (value >= limit) return std::numeric_limits<int64_t>::max();
    if (value <= -limit) return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(value);
}

int64_t integerFromText(std::string_view text) {
    std::optional<DecimalText> number = readDecimalText(text);
    if (!number) return 0;
    if (number->integral) {
        // Read whole numbers digit-exact, so that long identifiers and counts
        // keep every digit.
        uint64_t magnitude = 0;
        const char* first = number->unsignedText.data();
        const char* last = first + number->unsignedText.size();
        auto [end, error] = std::from_chars(first, last, magnitude);
        constexpr uint64_t maxMagnitude = static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
        if (error == std::errc() && end == last) {
            if (number->negative) {
                return magnitude > maxMagnitude ? std::numeric_limits<int64_t>::min()
                                                : -static_cast<int64_t>(magnitude);
            }
            return magnitude > maxMagnitude ? std::numeric_limits<int64_t>::max() : static_cast<int64_t>(magnitude);
        }
        if (error == std::errc::result_out_of_range) {
            return number->negative ? std::numeric_limits<int64_t>::min() : std::numeric_limits<int64_t>::max();
        }
        return 0;
    }
    std::optional<double> value = doubleFromText(*number);
    return value ? truncatedToInteger(*value) : 0;
}

// The platform's text-to-boolean rule.
bool boolFromText(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && isWhiteSpace(text[i])) ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    while (i < text.size() && text[i] == '0') ++i;
    if (i == text.size()) return false;
    char c = text[i];
    return c == 'Y' || c == 'y' || c == 'T' || c == 't' || (c >= '1' && c <= '9');
}

std::string shortestText(double value) {
    std::array<char, 32> buffer{};
    auto [end, error] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    if (error != std::errc()) return {};
    return std::string(buffer.data(), end);
}

}  // namespace

JsonValue::JsonValue() : node_(&nullNode()) {}

JsonValue::JsonValue(std::shared_ptr<const json> document, const json* node)
    : document_(std::move(document)), node_(node) {}

JsonValue JsonValue::parse(std::string_view body) {
    auto document = std::make_shared<json>(json::parse(body, nullptr, /*allow_exceptions=*/false));
    if (document->is_discarded()) return JsonValue();
    const json* root = document.get();
    return JsonValue(std::move(document), root);
}

JsonValue JsonValue::child(const json& node) const { return JsonValue(document_, &node); }

JsonValue::Kind JsonValue::kind() const {
    switch (node_->type()) {
        case json::value_t::boolean: return Kind::Boolean;
        case json::value_t::number_integer:
        case json::value_t::number_unsigned:
        case json::value_t::number_float: return Kind::Number;
        case json::value_t::string: return Kind::String;
        case json::value_t::array: return Kind::Array;
        case json::value_t::object: return Kind::Object;
        default: return Kind::Null;
    }
}

JsonValue JsonValue::operator[](std::string_view key) const {
    if (!node_->is_object()) return JsonValue();
    auto member = node_->find(key);
    if (member == node_->end()) return JsonValue();
    return child(*member);
}

std::string JsonValue::stringValue() const {
    switch (node_->type()) {
        case json::value_t::string: return node_->get_ref<const std::string&>();
        case json::value_t::number_integer: return std::to_string(node_->get<int64_t>());
        case json::value_t::number_unsigned: return std::to_string(node_->get<uint64_t>());
        case json::value_t::number_float: return shortestText(node_->get<double>());
        case json::value_t::boolean: return node_->get<bool>() ? "true" : "false";
        default: return {};
    }
}

int64_t JsonValue::integerValue() const {
    switch (node_->type()) {
        case json::value_t::string: return integerFromText(node_->get_ref<const std::string&>());
        case json::value_t::number_integer: return node_->get<int64_t>();
        case json::value_t::number_unsigned: {
            uint64_t value = node_->get<uint64_t>();
            constexpr auto max = static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
            return value > max ? std::numeric_limits<int64_t>::max() : static_cast<int64_t>(value);
        }
        case json::value_t::number_float: return truncatedToInteger(node_->get<double>());
        case json::value_t::boolean: return node_->get<bool>() ? 1 : 0;
        default: return 0;
    }
}

double JsonValue::doubleValue() const {
    switch (node_->type()) {
        case json::value_t::string: {
            std::optional<DecimalText> number = readDecimalText(node_->get_ref<const std::string&>());
            if (!number) return 0.0;
            return doubleFromText(*number).value_or(0.0);
        }
        case json::value_t::number_integer: return static_cast<double>(node_->get<int64_t>());
        case json::value_t::number_unsigned: return static_cast<double>(node_->get<uint64_t>());
        case json::value_t::number_float: return node_->get<double>();
        case json::value_t::boolean: return node_->get<bool>() ? 1.0 : 0.0;
        default: return 0.0;
    }
}

bool JsonValue::boolValue() const {
    switch (node_->type()) {
        case json::value_t::string: return boolFromText(node_->get_ref<const std::string&>());
        case json::value_t::number_integer: return node_->get<int64_t>() != 0;
        case json::value_t::number_unsigned: return node_->get<uint64_t>() != 0;
        case json::value_t::number_float: return node_->get<double>() != 0.0;
        case json::value_t::boolean: return node_->get<bool>();
        default: return false;
    }
}

std::vector<JsonValue> JsonValue::listElements() const {
    if (!node_->is_array() && !node_->is_object()) return {};
    std::vector<JsonValue> elements;
    elements.reserve(node_->size());
    for (const json& element : *node_) elements.push_back(child(element));
    return elements;
}

std::vector<JsonValue> JsonValue::arrayElements() const {
    if (!node_->is_array()) return {};
    return listElements();
}

std::string JsonValue::dump() const {
    return node_->dump(-1, ' ', /*ensure_ascii=*/false, json::error_handler_t::replace);
}

/*
 * Converts the profile's numbers to text and back. formText writes what the request carries,
 * numberText what the screens show, and parseTypedNumber reads what was typed. The first two
 * differ: a real 5 is sent as "5" but shown as "5.0".
 */
#include "app/health/HealthForm.h"

#include <array>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace health {

std::string formText(const FormValue& value) {
    if (const auto* text = std::get_if<std::string>(&value)) return *text;
    if (const auto* integer = std::get_if<std::int64_t>(&value)) return std::to_string(*integer);
    std::array<char, 64> buffer{};
    // Without a format argument the shorter of plain and exponent notation is chosen, so 100000.0
    // gives "1e+05".
    auto [end, error] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), std::get<double>(value));
    return error == std::errc() ? std::string(buffer.data(), end) : std::string();
}

platform::QueryItems toQueryItems(const FormDictionary& dictionary) {
    platform::QueryItems items;
    for (const auto& [key, value] : dictionary) items.emplace_back(key, formText(value));
    return items;
}

std::string numberText(double value) {
    std::array<char, 64> buffer{};
    // Fifteen digits hide binary rounding: 0.1 + 0.2 shows as 0.3.
    std::snprintf(buffer.data(), buffer.size(), "%.15g", value);
    std::string text(buffer.data());
    if (text.find_first_of(".eEnN") == std::string::npos) text += ".0";
    return text;
}

std::optional<double> parseTypedNumber(std::string_view text) {
    if (text.empty()) return std::nullopt;
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        // strtod skips leading blanks by itself, so they have to be refused beforehand.
        if (byte >= 0x80 || byte <= ' ' || byte == 0x7f) return std::nullopt;
    }
    const std::string whole(text);
    errno = 0;
    char* end = nullptr;
    const double value = std::strtod(whole.c_str(), &end);
    // For "12kg" the conversion stops after 12, short of the end, and the text is refused.
    if (end != whole.c_str() + whole.size() || errno == ERANGE) return std::nullopt;
    if (!std::isfinite(value)) {
        // Of the conversion's words only inf, infinity and nan, without nan's "(...)".
        std::string word(text.substr(text.front() == '+' || text.front() == '-' ? 1 : 0));
        for (char& c : word) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (word != "inf" && word != "infinity" && word != "nan") return std::nullopt;
    }
    // This can still be an infinity or nan, so a caller that needs a finite number must test for
    // it.
    return value;
}

std::string historyUnit(std::int64_t type) { return type == 1 ? "%" : "mmol/L"; }

}  // namespace health

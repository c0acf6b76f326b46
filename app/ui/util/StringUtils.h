#pragma once
// Operations on UTF-8 texts shared by the whole application. Positions and
// counts are in characters as the user sees them (extended grapheme clusters).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace String {

// MD5 digest of the text's bytes as 32 lower-case hexadecimal digits.
std::string md5(std::string_view text);

// Number of UTF-8 bytes; texts of 4 GiB or more count as 4,294,967,295.
std::uint32_t byteLength(std::string_view text);

// Number of characters.
std::size_t characterCount(std::string_view text);

// The text without any white-space or line-break character, wherever it stands.
std::string removeWhitespace(std::string_view text);

// The text without the white-space and line-break characters at its ends.
std::string trimmed(std::string_view text);

// True for no text and for the empty text; a text of spaces is not empty.
bool isNilOrEmpty(std::optional<std::string_view> text);

// The text from character n (counted from 0) to the end. An n outside
// 0...character count gives the text unchanged.
std::string substringFrom(std::string_view text, std::int64_t n);

// The first n characters. An n outside 0...character count gives the text unchanged.
std::string substringTo(std::string_view text, std::int64_t n);

// The pieces between the separators, empty pieces included; with an empty
// separator, the text's characters one by one.
std::vector<std::string> split(std::string_view text, std::string_view separator);

}  // namespace String

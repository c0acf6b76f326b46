#pragma once
// Base64 of RFC 4648 (standard alphabet, with padding).

#include <optional>
#include <string>
#include <string_view>

namespace platform {

std::string base64Encode(std::string_view bytes);
// Nothing when the text is not canonical base64: a character outside the
// alphabet, white space, a length that is not a multiple of four, padding
// anywhere but at the end, or pad bits that are not zero.
std::optional<std::string> base64Decode(std::string_view text);

}  // namespace platform

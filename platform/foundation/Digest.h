#pragma once
// Message digests as hexadecimal text.

#include <string>
#include <string_view>

namespace platform {

// MD5 of the bytes as 32 lower-case hex digits.
std::string md5Hex(std::string_view bytes);
// The same digest in upper-case hex digits.
std::string md5HexUppercase(std::string_view bytes);
// SHA-256 of the bytes as 64 lower-case hex digits.
std::string sha256Hex(std::string_view bytes);

}  // namespace platform

#pragma once
// Password storage and random secrets of the sandbox. Clients send the
// upper-case MD5 hex of the typed password; the sandbox keeps only a salted
// SHA-256 of that digest.

#include <string>
#include <string_view>

namespace sandbox {

struct StoredPassword {
    std::string salt;  // hex
    std::string hash;  // hex SHA-256 of salt and digest
};

// Whether the text is a password digest as clients send it: 32 digits and A-F.
bool isPasswordDigest(std::string_view text);
StoredPassword storePasswordDigest(std::string_view digest);
bool passwordDigestMatches(std::string_view digest, const StoredPassword& stored);

// Random texts from the system's generator.
std::string randomDigits(int count);
std::string randomHex(int bytes);

}  // namespace sandbox

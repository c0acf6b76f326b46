/*
 * Hashes bytes with one OpenSSL call and writes the digest as hex text. The public functions
 * differ only in the algorithm and the letter case.
 */
#include "platform/foundation/Digest.h"

#include <openssl/evp.h>

#include <cctype>
#include <stdexcept>

namespace platform {

namespace {
std::string digestHex(std::string_view bytes, const EVP_MD* algorithm, const char* name) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    // Anything but 1 is a failure, for instance when the OpenSSL configuration does not offer MD5;
    // the caller then gets an exception, not an empty string.
    if (EVP_Digest(bytes.data(), bytes.size(), digest, &length, algorithm, nullptr) != 1) {
        throw std::runtime_error(std::string(name) + " is not available");
    }
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(length * 2);
    for (unsigned int i = 0; i < length; ++i) {
        // High half first: 0xA5 gives 'a', then '5'.
        out += kHex[digest[i] >> 4];
        out += kHex[digest[i] & 0x0F];
    }
    return out;
}
}  // namespace

std::string md5Hex(std::string_view bytes) { return digestHex(bytes, EVP_md5(), "MD5"); }

std::string md5HexUppercase(std::string_view bytes) {
    std::string hex = md5Hex(bytes);
    for (char& c : hex) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return hex;
}

std::string sha256Hex(std::string_view bytes) { return digestHex(bytes, EVP_sha256(), "SHA-256"); }

}  // namespace platform

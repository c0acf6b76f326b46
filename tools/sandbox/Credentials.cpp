/*
 * Makes and checks salted password hashes and draws random texts from OpenSSL's generator. Storing
 * a digest draws a new salt and hashes both; matching repeats the hash with the stored salt and
 * compares the results. Both go through saltedHash(), so a change there makes the passwords stored
 * before it fail to match.
 */
#include "tools/sandbox/Credentials.h"

#include "platform/foundation/Digest.h"

#include <openssl/crypto.h>
#include <openssl/rand.h>

#include <stdexcept>
#include <vector>

namespace sandbox {

namespace {

std::vector<unsigned char> randomBytes(int count) {
    std::vector<unsigned char> bytes(static_cast<std::size_t>(count));
    // The vector starts as zeros, so going on after a failure would give a predictable salt or
    // code.
    if (RAND_bytes(bytes.data(), count) != 1) throw std::runtime_error("sandbox: no random bytes");
    return bytes;
}

std::string hex(const unsigned char* bytes, std::size_t count) {
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (std::size_t i = 0; i < count; ++i) {
        text += digits[bytes[i] >> 4];
        text += digits[bytes[i] & 0xf];
    }
    return text;
}

std::string saltedHash(std::string_view salt, std::string_view digest) {
    return platform::sha256Hex(std::string(salt) + std::string(digest));
}

}  // namespace

bool isPasswordDigest(std::string_view text) {
    if (text.size() != 32) return false;
    for (char c : text) {
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))) return false;
    }
    return true;
}

StoredPassword storePasswordDigest(std::string_view digest) {
    StoredPassword stored;
    stored.salt = randomHex(16);
    stored.hash = saltedHash(stored.salt, digest);
    return stored;
}

bool passwordDigestMatches(std::string_view digest, const StoredPassword& stored) {
    std::string hash = saltedHash(stored.salt, digest);
    // CRYPTO_memcmp takes equally long wherever the texts differ, but it reads the same count from
    // both, so the sizes are compared first.
    return hash.size() == stored.hash.size() && CRYPTO_memcmp(hash.data(), stored.hash.data(), hash.size()) == 0;
}

std::string randomDigits(int count) {
    std::string text;
    // Rejection sampling keeps every digit equally likely.
    while (static_cast<int>(text.size()) < count) {
        for (unsigned char byte : randomBytes(count)) {
            // Bytes 0 to 249 give each digit 25 times; 250 to 255 would favour 0 to 5. Dropped
            // bytes leave the text short, and the outer loop then draws again.
            if (byte < 250 && static_cast<int>(text.size()) < count) text += static_cast<char>('0' + byte % 10);
        }
    }
    return text;
}

std::string randomHex(int bytes) {
    auto data = randomBytes(bytes);
    return hex(data.data(), data.size());
}

}  // namespace sandbox

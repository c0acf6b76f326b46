/*
 * Scrambles payloads in 8-byte blocks, each mixed with the cipher block before it.
 * scrambler_set_key must run first: it folds the key into the context and clears the chain, which
 * the block loops then carry forward. AES_Encrypt_1 and AES_Decrypt_1 run this routine, not the
 * AES cipher, with a new context for each call. EncryptPayload and DecryptPayload add the padding
 * and the length that removes it again.
 */
#include "wire/PayloadScrambler.h"

#include <cstring>
#include <vector>

#include "wire/WireErrorCode.h"

namespace {

constexpr std::uint8_t kMask[8] = {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80};
// Its own inverse: substituting twice gives back every nibble.
constexpr std::uint8_t kNibble[16] = {0x3, 0xA, 0x5, 0x0, 0xC, 0x2, 0x9, 0xE, 0xD, 0x6, 0x1, 0xF, 0x4, 0x8, 0x7, 0xB};
constexpr std::uint8_t kXor[8] = {0x5A, 0xC3, 0x3C, 0xA5, 0x96, 0x69, 0x0F, 0xF0};
constexpr std::size_t kKeyLength = 32;

// Substitutes both halves and swaps them. As kNibble is its own inverse, a second call restores
// the byte, so both directions share this function.
std::uint8_t substitute(std::uint8_t b) {
    return static_cast<std::uint8_t>(kNibble[b >> 4] | (kNibble[b & 0x0F] << 4));
}

// 13 becomes 16, while 16 and 0 stay as they are.
std::size_t roundUp8(std::size_t n) { return (n + 7) / 8 * 8; }

}  // namespace

void scrambler_set_key(ScramblerContext* context, const std::uint8_t* key, std::size_t keyLength) {
    std::uint8_t fold[8] = {};
    // The key bits are ORed in below, so key must start at zero; the zero chain is the starting
    // value both directions must share.
    std::memset(context, 0, sizeof *context);
    std::size_t n = keyLength < kKeyLength ? keyLength : kKeyLength;
    for (std::size_t i = 0; i < n; ++i) fold[i % 8] ^= key[i];
    for (int i = 0; i < 8; ++i) {
        for (int j = 0; j < 8; ++j) context->key[i] |= fold[(i + j) % 8] & kMask[(i + j) % 8];
    }
}

int scrambler_encrypt(ScramblerContext* context, std::uint8_t* out, const std::uint8_t* in, std::size_t length) {
    int written = 0;
    for (std::size_t done = 0; done < length; done += 8) {
        // Takes the block in reversed byte order; decryption writes to 7 - i to turn it back.
        for (int i = 0; i < 8; ++i) context->chain[i] ^= in[done + 7 - i];
        for (int i = 0; i < 8; ++i) {
            context->chain[i] = substitute(context->chain[i]) ^ context->key[i] ^ kXor[i];
            out[done + i] = context->chain[i];
        }
        written += 8;
    }
    return written;
}

// Undoes the encryption steps in reverse order. in and out must not overlap: the first step writes
// out[7] while in[7] is still to be read.
int scrambler_decrypt(ScramblerContext* context, std::uint8_t* out, const std::uint8_t* in, std::size_t length) {
    int written = 0;
    for (std::size_t done = 0; done < length; done += 8) {
        for (int i = 0; i < 8; ++i) {
            std::uint8_t t = in[done + i] ^ context->key[i] ^ kXor[i];
            out[done + 7 - i] = substitute(t) ^ context->chain[i];
            // The cipher byte replaces the chain only after the old value was used above; the next
            // block needs it.
            context->chain[i] = in[done + i];
        }
        written += 8;
    }
    return written;
}

int AES_Encrypt_1(const std::uint8_t* in, std::size_t length, std::uint8_t* out, std::string_view key) {
    ScramblerContext context;
    scrambler_set_key(&context, reinterpret_cast<const std::uint8_t*>(key.data()), key.size());
    return scrambler_encrypt(&context, out, in, length);
}

int AES_Decrypt_1(const std::uint8_t* in, std::size_t length, std::uint8_t* out, std::string_view key) {
    ScramblerContext context;
    scrambler_set_key(&context, reinterpret_cast<const std::uint8_t*>(key.data()), key.size());
    return scrambler_decrypt(&context, out, in, length);
}

std::string EncryptPayload(const std::string& plain, std::string_view key, std::uint32_t& plainLength) {
    // The receiver needs this length, since fill bytes look like zeros of the text: 13 bytes
    // become 16 of cipher with plainLength 13.
    plainLength = static_cast<std::uint32_t>(plain.size());
    std::size_t padded = roundUp8(plain.size());
    std::vector<std::uint8_t> work(padded, 0);
    std::memcpy(work.data(), plain.data(), plain.size());
    std::string cipher(padded, '\0');
    AES_Encrypt_1(work.data(), padded, reinterpret_cast<std::uint8_t*>(cipher.data()), key);
    return cipher;
}

int DecryptPayload(const std::string& cipher, std::uint32_t plainLength, std::string_view key, std::string& plain) {
    // Checked first, because assign below would otherwise read past out. plain is left untouched
    // on this error.
    if (plainLength > cipher.size()) return static_cast<int>(rvcode::MESSAGE_CODEC_ERROR);
    std::size_t padded = roundUp8(cipher.size());
    std::vector<std::uint8_t> work(padded, 0);
    std::memcpy(work.data(), cipher.data(), cipher.size());
    std::vector<std::uint8_t> out(padded, 0);
    AES_Decrypt_1(work.data(), padded, out.data(), key);
    plain.assign(reinterpret_cast<const char*>(out.data()), plainLength);
    return 0;
}

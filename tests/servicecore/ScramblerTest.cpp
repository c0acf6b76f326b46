/*
 * Pins the payload cipher to fixed outputs and checks the size and key rules of the functions
 * built on it. The block functions come first, then the encryption offered to the application,
 * then the payload pair. Data is worked on in blocks of 8 bytes, so the payload pair hands the
 * plain length along beside the cipher text, and decryption cuts the result back to it. The key is
 * passed in by the caller; the last test also changes the shared key setting and puts it back.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "servicecore/source/CoreEncryption.h"
#include "servicecore/source/RVErrorCode.h"
#include "wire/PayloadScrambler.h"

namespace {

// Writes two lower-case digits per byte, the high half first, so the byte 0xdc becomes "dc".
std::string hex(const std::uint8_t* data, std::size_t length) {
    static const char digits[] = "0123456789abcdef";
    std::string s;
    for (std::size_t i = 0; i < length; ++i) {
        s.push_back(digits[data[i] >> 4]);
        s.push_back(digits[data[i] & 15]);
    }
    return s;
}

// Only views the characters as bytes. The length is passed separately, and the closing zero is not
// part of it.
const std::uint8_t* u8(const char* s) { return reinterpret_cast<const std::uint8_t*>(s); }

// The service holds the same tables and key; these outputs pin them down.
TEST(PayloadScrambler, DocumentedOutputUnderTheDefaultKey) {
    std::uint8_t out[16];
    ASSERT_EQ(AES_Encrypt_1(u8("pharmacy staff!!"), 16, out, kDefaultPayloadKey), 16);
    EXPECT_EQ(hex(out, 16), "22dc833aded6c0d84f5e0df13f2e163d");

    const std::uint8_t zeros[16] = {};
    ASSERT_EQ(AES_Encrypt_1(zeros, 16, out, kDefaultPayloadKey), 16);
    // Equal plain blocks give different cipher blocks: the chaining.
    EXPECT_EQ(hex(out, 16), "7fe61980b34c2ad5f242408e8f330cce");
}

TEST(PayloadScrambler, DecryptionRestoresThePlainText) {
    // The last key has five characters, which shows that a key need not have a fixed length.
    const std::string keys[] = {std::string(kDefaultPayloadKey), "00112233445566778899aabbccddeeff", "short"};
    for (const std::string& key : keys) {
        std::vector<std::uint8_t> plain(64);
        // The cast keeps the low byte: i = 7 gives 270, stored as 14. As 37 is odd, all 64 bytes
        // differ.
        for (std::size_t i = 0; i < plain.size(); ++i) plain[i] = static_cast<std::uint8_t>(i * 37 + 11);
        std::vector<std::uint8_t> cipher(64), back(64);
        ASSERT_EQ(AES_Encrypt_1(plain.data(), plain.size(), cipher.data(), key), 64);
        EXPECT_NE(cipher, plain);
        ASSERT_EQ(AES_Decrypt_1(cipher.data(), cipher.size(), back.data(), key), 64);
        EXPECT_EQ(back, plain) << key;
    }
}

TEST(PayloadScrambler, EncryptForTheApplicationSizes) {
    struct Case {
        std::string in;
        // The buffer size told to the function. It must be greater than the text length plus 8, so
        // 8 bytes of text need at least 17.
        int outSize;
        int expected;
    };
    const Case cases[] = {
        {"12345678", 17, 8},                                           // 8 bytes give 8
        {"123456789", 18, 16},                                         // 9 give 16
        {"", 9, 0},                                                    // empty gives nothing
        {"12345678", 16, static_cast<int>(rvcode::MISSING_ARGUMENT)},  // n + 8 is refused
    };
    for (const Case& c : cases) {
        std::vector<std::uint8_t> out(32, 0xEE);
        EXPECT_EQ(dravik_core_encrypt(out.data(), c.outSize, c.in.c_str(), kDefaultPayloadKey.data()), c.expected)
            << c.in;
    }
    std::uint8_t out[9];
    EXPECT_EQ(dravik_core_encrypt(out, 9, nullptr, "k"), static_cast<int>(rvcode::MISSING_ARGUMENT));
    EXPECT_EQ(dravik_core_encrypt(out, 9, "", nullptr), static_cast<int>(rvcode::MISSING_ARGUMENT));
    EXPECT_EQ(dravik_core_encrypt(out, 9, "", "k"), 0);
    // The array starts uninitialised, so these zeros were written by the calls above: an empty
    // text returns 0 and leaves the buffer cleared.
    EXPECT_EQ(hex(out, 9), "000000000000000000");
}

TEST(PayloadScrambler, PayloadRoundTripAndItsBounds) {
    // The literal is split because a, b and c are hex digits and would otherwise be read as part
    // of the escape \x03. The text has 6 bytes, which encrypt to one block of 8.
    std::string plain =
        "\x05\x0a\x03"
        "abc";
    std::uint32_t plainLength = 0;
    std::string cipher = EncryptPayload(plain, kDefaultPayloadKey, plainLength);
    EXPECT_EQ(plainLength, plain.size());
    EXPECT_EQ(cipher.size(), 8u);
    std::string back;
    ASSERT_EQ(DecryptPayload(cipher, plainLength, kDefaultPayloadKey, back), 0);
    EXPECT_EQ(back, plain);

    // A declared plain length beyond the data is a decoding error, not a read past it.
    EXPECT_EQ(DecryptPayload(cipher, 9, kDefaultPayloadKey, back), static_cast<int>(rvcode::MESSAGE_CODEC_ERROR));
    // The largest 32-bit length: rounding it up to whole blocks in 32 bits would wrap to a small
    // number.
    EXPECT_EQ(DecryptPayload("", 0xFFFFFFFFu, kDefaultPayloadKey, back), static_cast<int>(rvcode::MESSAGE_CODEC_ERROR));
    // Data that is not a whole number of blocks is zero-filled first.
    ASSERT_EQ(DecryptPayload(cipher.substr(0, 5), 5, kDefaultPayloadKey, back), 0);
    // The 5 bytes are filled up to 8, decrypted and cut back to 5. Only the size is checked, as a
    // cut block does not give back the plain text.
    EXPECT_EQ(back.size(), 5u);
}

TEST(PayloadScrambler, KeyIsASetting) {
    std::string plain(8, 'k');
    std::uint32_t plainLength = 0;
    std::string underDefault = EncryptPayload(plain, payload_key(), plainLength);
    set_payload_key("ffeeddccbbaa99887766554433221100");
    std::string underOther = EncryptPayload(plain, payload_key(), plainLength);
    std::string back;
    ASSERT_EQ(DecryptPayload(underOther, plainLength, "ffeeddccbbaa99887766554433221100", back), 0);
    EXPECT_EQ(back, plain);
    // The key setting is shared by the whole process, so the default is put back for whatever runs
    // next.
    set_payload_key(std::string(kDefaultPayloadKey));
    EXPECT_NE(underDefault, underOther);
}

}  // namespace

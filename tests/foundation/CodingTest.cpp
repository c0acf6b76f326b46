/*
 * Checks the Base64 and digest functions against published vectors and against input chosen to
 * break them. Base64 is tested in both directions, and decoding must refuse text that an encoder
 * would not produce. The digests are compared as hex text, including input with a zero byte and
 * input longer than one hash block.
 */
#include "platform/foundation/Base64.h"
#include "platform/foundation/Digest.h"

#include <gtest/gtest.h>

#include <string>

using namespace platform;

namespace {

struct Vector {
    std::string plain;
    std::string encoded;
};

// RFC 4648, section 10.
const Vector kBase64Vectors[] = {
    {"", ""},
    {"f", "Zg=="},
    {"fo", "Zm8="},
    {"foo", "Zm9v"},
    {"foob", "Zm9vYg=="},
    {"fooba", "Zm9vYmE="},
    {"foobar", "Zm9vYmFy"},
};

// Lengths 0 to 6 meet each padding case, two, one or no equals signs, at least once.
TEST(Base64Test, EncodesAndDecodesTheRfcVectors) {
    for (const auto& v : kBase64Vectors) {
        EXPECT_EQ(base64Encode(v.plain), v.encoded) << v.plain;
        EXPECT_EQ(base64Decode(v.encoded), v.plain) << v.encoded;
    }
}

TEST(Base64Test, RoundTripsEveryByteValue) {
    std::string bytes;
    for (int i = 0; i < 256; ++i) bytes += static_cast<char>(i);
    // Finding no character outside the alphabet also rules out line breaks in the long output.
    EXPECT_EQ(
        base64Encode(bytes).find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/="),
        std::string::npos);
    EXPECT_EQ(base64Decode(base64Encode(bytes)), bytes);
}

// Each text must give no value at all, not a partly decoded one. In "Zh==" the h is 33, binary
// 100001, and its low four bits belong to no byte. Ignoring them would let "Zh==" and "Zg==" both
// decode to "f".
TEST(Base64Test, RejectsTextThatIsNotCanonicalBase64) {
    const char* garbage[] = {
        "Zg",         // missing padding
        "Zg=",        // length not a multiple of four
        "Z===",       // too much padding
        "Zm9v!mFy",   // character outside the alphabet
        "Zm9v YmFy",  // white space
        "Zm=vYmFy",   // padding in the middle
        "Zg==Zg==",   // padding before the end
        "Zh==",       // pad bits not zero
        "Zm9=",       // pad bits not zero
        "Zm9vYmFy\n",
    };
    for (const char* text : garbage) EXPECT_FALSE(base64Decode(text).has_value()) << text;
}

// RFC 1321, appendix A.5.
TEST(DigestTest, Md5MatchesTheRfcVectors) {
    const std::pair<std::string, std::string> vectors[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    // The last input has 80 bytes, more than one 64-byte block, so state has to carry over between
    // blocks.
    for (const auto& [input, hex] : vectors) EXPECT_EQ(md5Hex(input), hex) << input;
}

TEST(DigestTest, UppercaseVariantAndBinaryInput) {
    EXPECT_EQ(md5HexUppercase("abc"), "900150983CD24FB0D6963F7D28E17F72");
    // The length is given because the literal would otherwise end at its zero byte. A digest that
    // stopped there would equal that of "a".
    std::string withNul("a\0b", 3);
    EXPECT_NE(md5Hex(withNul), md5Hex("a"));
    EXPECT_EQ(md5Hex(withNul).size(), 32u);
}

// FIPS 180-2, appendix B.
TEST(DigestTest, Sha256MatchesTheStandardsVectors) {
    const std::pair<std::string, std::string> vectors[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
    };
    // The last input has 56 bytes. With the marker byte and the 8-byte length it needs 65, so the
    // padding spills into a second block.
    for (const auto& [input, hex] : vectors) EXPECT_EQ(sha256Hex(input), hex) << input;
}

}  // namespace

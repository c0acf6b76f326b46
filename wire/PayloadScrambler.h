#pragma once
// The payload block scrambler: a symmetric routine over 8-byte blocks with
// chaining, under a 32-byte key. The service applies the same routine, tables
// and payload key, so none of them may change without the service.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

struct ScramblerContext {
    std::uint8_t chain[8];
    std::uint8_t key[8];
};

// Reads the first keyLength bytes of key (at most 32); a shorter key acts as
// if filled up with zero bytes.
void scrambler_set_key(ScramblerContext* context, const std::uint8_t* key, std::size_t keyLength);
// Both process length raised to whole blocks of 8; the buffers must hold that.
// They return the bytes written.
int scrambler_encrypt(ScramblerContext* context, std::uint8_t* out, const std::uint8_t* in, std::size_t length);
int scrambler_decrypt(ScramblerContext* context, std::uint8_t* out, const std::uint8_t* in, std::size_t length);

// Key setup with a 32-byte key, then the blocks.
int AES_Encrypt_1(const std::uint8_t* in, std::size_t length, std::uint8_t* out, std::string_view key);
int AES_Decrypt_1(const std::uint8_t* in, std::size_t length, std::uint8_t* out, std::string_view key);

// The built-in payload key of message and customer-service bodies: 32
// lower-case hexadecimal characters. Client and service read the key in force
// from the setting IM_PAYLOAD_KEY, with this as its default.
inline constexpr std::string_view kDefaultPayloadKey = "5d2b8f0c7a41e9365fb0c28d14a7e390";

// Payload encryption of outgoing bodies: plain (the codec output of the inner
// message) zero-filled to a multiple of 8 and scrambled under the key;
// plainLength is what protoencrypt carries.
std::string EncryptPayload(const std::string& plain, std::string_view key, std::uint32_t& plainLength);
// The reverse for received bodies: 0 with the first plainLength bytes of the
// unscrambled data, or 171132 when plainLength exceeds the data.
int DecryptPayload(const std::string& cipher, std::uint32_t plainLength, std::string_view key, std::string& plain);

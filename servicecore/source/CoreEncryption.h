#pragma once
// The core's payload key, which scrambles message and customer-service bodies
// (read from the setting IM_PAYLOAD_KEY when a core is made), and the
// encryption of a text for the application.

#include <cstdint>
#include <string>

void set_payload_key(std::string key);
std::string payload_key();

// Encrypts the text for the application: the length of the encrypted data
// (the text's length raised to a multiple of 8), or 171030 when an argument
// is missing or outSize is below the text's length + 9.
int dravik_core_encrypt(std::uint8_t* out, int outSize, const char* in, const char* key);

#pragma once
// The one voice-message AMR-NB encoder of the process and its noise
// suppressor, as the media layer offers them.

#include <cstdint>

// 0 when they already exist, else the creation result.
std::int16_t amr_voice_encoder_create();
// 0 when none exists, else the free result.
std::int16_t amr_voice_encoder_free();
// -1 when the encoder was not created.
int amr_voice_encoder_init(int mode);
// Bytes written into out; 0 on an encoder error; -1 when not created.
int amr_voice_encoder_encode(const std::int16_t* samples, std::int16_t count, std::uint8_t* out, std::int16_t outSize);

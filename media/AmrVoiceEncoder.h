#pragma once
// The voice-note encoder: one per process. Each 20 ms frame of 8,000 Hz
// samples goes through the strongest noise suppression first and is then
// encoded to AMR-NB in the storage format (one header byte and the speech
// bits: 13 bytes a frame at 4.75 kbit/s). The service core's voice-note
// functions forward to these; all of them may be called from any thread.

#include <cstdint>

// 0, also when the encoder exists already.
std::int16_t amr_voice_encoder_create();
// 0, also when there is no encoder.
std::int16_t amr_voice_encoder_free();
// Initialises the suppressor and the encoder with discontinuous
// transmission on (non-zero) or off; -1 without an encoder.
int amr_voice_encoder_init(int dtx);
// Encodes one frame (count samples, padded with silence to 160) with a mode
// from 0 to 7 into out (room in bytes): the bytes written, 0 when the codec
// fails or the mode or room is refused, -1 without an encoder.
int amr_voice_encoder_encode(const std::int16_t* samples, std::int16_t count, std::uint8_t* out, std::int16_t outSize,
                             int mode);

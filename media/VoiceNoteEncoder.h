#pragma once
// The voice-note encoder of the media engines, behind the functions of
// AmrVoiceEncoder.h (which load the engines' module at first use and call
// these): one per process, noise suppression (run at 16,000 Hz, one frame a block), then AMR-NB.

#include <cstdint>

namespace voice_note {

std::int16_t create();
std::int16_t free();
int init(int dtx);
int encode(const std::int16_t* samples, std::int16_t count, std::uint8_t* out, std::int16_t outSize, int mode);

}  // namespace voice_note

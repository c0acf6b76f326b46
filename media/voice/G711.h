#pragma once
// G.711 mu-law and A-law companding of 16-bit samples.

#include <cstdint>

std::uint8_t linearToUlaw(std::int16_t sample);
std::int16_t ulawToLinear(std::uint8_t code);
std::uint8_t linearToAlaw(std::int16_t sample);
std::int16_t alawToLinear(std::uint8_t code);

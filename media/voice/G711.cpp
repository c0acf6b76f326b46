/*
 * Converts samples to and from 8-bit codes made of a sign, a 3-bit segment and a 4-bit step within
 * it, so that the steps widen as the sound gets louder. The functions keep no state, and a round
 * trip gives a value near the sample, not always the same one.
 */
#include "media/voice/G711.h"

namespace {
constexpr int kBias = 0x84;
// 32635 plus the bias of 132 is 32767, so the sum stays within 15 bits and the exponent search can
// start at 0x4000.
constexpr int kClip = 32635;

int segmentOf(int magnitude) {
    int segment = 0;
    for (int limit = magnitude >> 7; limit > 1 && segment < 7; limit >>= 1) ++segment;
    return segment;
}
}  // namespace

std::uint8_t linearToUlaw(std::int16_t sample) {
    int value = sample;
    const int sign = value < 0 ? 0x80 : 0;
    if (value < 0) value = -value;
    if (value > kClip) value = kClip;
    value += kBias;
    int exponent = 7;
    // 1000 becomes 1132, whose top bit 0x400 gives exponent 3, with mantissa 1: the code is 0xCE,
    // which decodes to 988.
    for (int mask = 0x4000; (value & mask) == 0 && exponent > 0; mask >>= 1) --exponent;
    const int mantissa = (value >> (exponent + 3)) & 0x0F;
    return static_cast<std::uint8_t>(~(sign | (exponent << 4) | mantissa));
}

std::int16_t ulawToLinear(std::uint8_t code) {
    const int value = ~code & 0xFF;
    const int sign = value & 0x80;
    const int exponent = (value >> 4) & 0x07;
    const int mantissa = value & 0x0F;
    const int magnitude = (((mantissa << 3) + kBias) << exponent) - kBias;
    return static_cast<std::int16_t>(sign ? -magnitude : magnitude);
}

std::uint8_t linearToAlaw(std::int16_t sample) {
    int value = sample;
    int sign = 0x80;
    if (value < 0) {
        sign = 0;
        // Maps -1 to 0 and -32768 to 32767, so the magnitude fits 15 bits.
        value = -value - 1;
    }
    if (value > 32767) value = 32767;
    std::uint8_t code = 0;
    if (value < 256) {
        code = static_cast<std::uint8_t>(value >> 4);
    } else {
        const int segment = segmentOf(value);
        code = static_cast<std::uint8_t>((segment << 4) | ((value >> (segment + 3)) & 0x0F));
    }
    return static_cast<std::uint8_t>((code | sign) ^ 0x55);
}

std::int16_t alawToLinear(std::uint8_t code) {
    const int value = code ^ 0x55;
    const int segment = (value >> 4) & 0x07;
    int magnitude = (value & 0x0F) << 4;
    // Half a step puts the result mid-interval: 1000 encodes as 0xFA and decodes to 1008.
    magnitude += 8;
    if (segment != 0) magnitude += 0x100;
    if (segment > 1) magnitude <<= segment - 1;
    return static_cast<std::int16_t>((value & 0x80) ? magnitude : -magnitude);
}

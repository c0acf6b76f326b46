/*
 * Builds codec records and reads their names back, with both directions bounded by the size of the
 * fixed name field.
 */
#include "media/MediaTypes.h"

#include <algorithm>
#include <cstring>

namespace {
template <std::size_t N>
void copyName(char (&field)[N], std::string_view name) {
    // One place is kept for the NUL: in a 32-character field, a 40-character name keeps its first
    // 31.
    const std::size_t n = std::min(name.size(), N - 1);
    std::memcpy(field, name.data(), n);
    field[n] = '\0';
}
template <std::size_t N>
std::string readName(const char (&field)[N]) {
    // A record filled elsewhere may lack a NUL; reading then stops at the end of the field.
    return {field, strnlen(field, N)};
}
}  // namespace

CodecInst makeCodecInst(int pltype, std::string_view name, int plfreq, int pacsize, int channels, int rate) {
    CodecInst codec;
    codec.pltype = pltype;
    copyName(codec.plname, name);
    codec.plfreq = plfreq;
    codec.pacsize = pacsize;
    codec.channels = channels;
    codec.rate = rate;
    return codec;
}

std::string codecName(const CodecInst& codec) { return readName(codec.plname); }

VideoCodec makeVideoCodec(media::VideoCodecType codecType, std::string_view name, std::uint8_t plType) {
    VideoCodec codec;
    codec.codecType = codecType;
    copyName(codec.plName, name);
    codec.plType = plType;
    return codec;
}

std::string codecName(const VideoCodec& codec) { return readName(codec.plName); }

/*
 * Builds the one-entry codec list on first use and looks records up in it; a found entry points
 * into that static array, so callers neither free it nor outlive it.
 */
#include "media/video/VideoCodecs.h"

#include <array>

namespace {

VideoCodec h264() {
    VideoCodec codec = makeVideoCodec(media::kVideoCodecH264, "H264", 96);
    codec.width = 352;
    codec.height = 288;
    codec.startBitrate = 300;
    codec.minBitrate = 30;
    codec.maxBitrate = 2000;
    codec.maxFramerate = 15;
    return codec;
}

}  // namespace

std::span<const VideoCodec> supportedVideoCodecs() {
    static const std::array<VideoCodec, 1> codecs = {h264()};
    return codecs;
}

const VideoCodec* findSupportedVideoCodec(const VideoCodec& codec) {
    for (const VideoCodec& known : supportedVideoCodecs()) {
        // Picture size, bitrates and payload type are not compared.
        if (known.codecType == codec.codecType && codecName(known) == codecName(codec)) return &known;
    }
    return nullptr;
}

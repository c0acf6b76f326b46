#pragma once
// The codecs the video engine offers: one, H.264 under payload type 96.

#include "media/MediaTypes.h"

#include <span>

std::span<const VideoCodec> supportedVideoCodecs();
// The entry of the list the record names (codec type and payload name), or null.
const VideoCodec* findSupportedVideoCodec(const VideoCodec& codec);

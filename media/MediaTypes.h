#pragma once
// Records and callbacks that the media layer and its engines exchange with
// the call signalling.

#include "media/codec/VideoCodecTypes.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

// One audio codec as the voice engine lists, sends and receives it.
struct CodecInst {
    int pltype = 0;
    char plname[32] = {};
    int plfreq = 0;
    int pacsize = 0;
    int channels = 0;
    int rate = 0;
};

// A codec record; the name is cut to 31 characters.
CodecInst makeCodecInst(int pltype, std::string_view name, int plfreq, int pacsize, int channels, int rate);
// The record's name, read no further than its 32 characters.
std::string codecName(const CodecInst& codec);

// One video codec as the video engine lists, sends and receives it.
using VideoCodec = media::VideoCodec;

VideoCodec makeVideoCodec(media::VideoCodecType codecType, std::string_view name, std::uint8_t plType);
std::string codecName(const VideoCodec& codec);

// One capability of a camera.
struct CameraCapability {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t maxfps = 0;
};

// RTP and RTCP figures of one channel.
struct MediaStatisticsInfo {
    std::uint16_t fractionLost = 0;    // of the received stream, in 1/256
    std::uint32_t cumulativeLost = 0;  // packets
    std::uint32_t extendedMax = 0;     // highest sequence number received, with its cycles
    std::uint32_t jitterSamples = 0;   // interarrival jitter in RTP clock units
    std::int32_t rttMs = 0;
    std::uint32_t bytesSent = 0;  // RTP payload bytes
    std::uint32_t packetsSent = 0;
    std::uint32_t bytesReceived = 0;
    std::uint32_t packetsReceived = 0;
};

// Traffic of a call: its duration and the bytes on each kind of network.
struct TrafficStatistics {
    std::int64_t durationSeconds = 0;
    std::int64_t cellularBytesSent = 0;
    std::int64_t cellularBytesReceived = 0;
    std::int64_t wifiBytesSent = 0;
    std::int64_t wifiBytesReceived = 0;
};

// Traffic of one channel as an engine counts it.
struct ChannelTraffic {
    std::int64_t startTime = 0;  // seconds since the epoch, 0 when not started
    std::int64_t cellularBytesSent = 0;
    std::int64_t cellularBytesReceived = 0;
    std::int64_t wifiBytesSent = 0;
    std::int64_t wifiBytesReceived = 0;
};

// A DTMF key received on a channel, as its character ('0'-'9', '*', '#', 'A'-'D').
using DtmfCallback = std::function<int(int channel, int key)>;
// No media packet arrived on the channel within its time-out.
using PacketTimeoutCallback = std::function<void(int channel)>;
// The size of the video received on a channel.
using FrameSizeCallback = std::function<int(int width, int height, int channel)>;
// One media log line (level 0 for the log's own lines).
using MediaTraceCallback = std::function<int(int level, const char* line)>;

/*
 * Implements the plain media functions by passing each call to one shared EngineMediaLayer and
 * returning its answer. Besides that layer nothing is kept here, so channels, capture ids and
 * engine state belong to it. The work done at this edge is translation: raw pointers with lengths
 * become spans and string views, texts go back through bounded copies, and the traffic record is
 * spread over separate references. Callbacks are moved through to the layer.
 */
#include "media/RVMedia.h"

#include "media/MediaEngines.h"
#include "platform/audio/StandInAudioDevice.h"

#include <algorithm>
#include <cstring>
#include <span>
#include <string>

// The layer is built by the first call, whichever function makes it, and the language makes other
// threads wait until it is ready. The static pointer owns it until the process exits, so callers
// must not delete what they get. Engine options are left at the defaults of makeMediaLayer().
EngineMediaLayer& RVMedia_layer() {
    static const std::unique_ptr<EngineMediaLayer> layer =
        makeMediaLayer(std::make_shared<platform::StandInAudioDevice>());
    return *layer;
}

namespace {
EngineMediaLayer& layer() { return RVMedia_layer(); }

// The view points into the caller's buffer and is good only while that buffer lives. Reading ends
// at the first NUL or after length characters, whichever comes first: "cam1" gives 4 characters
// with length 10, but "cam" with length 3.
std::string_view idText(const char* uniqueId, int length) {
    // A negative length must stop here, as the cast to size_t below would make it a huge bound.
    if (!uniqueId || length <= 0) return {};
    return {uniqueId, strnlen(uniqueId, static_cast<std::size_t>(length))};
}

void copyOut(const std::string& text, char* buffer, int length) {
    // Without room for even the NUL nothing is written, and length - 1 below cannot become
    // negative.
    if (!buffer || length <= 0) return;
    // The NUL takes one place: a 12-character text with length 8 is cut to 7 characters, and
    // length 1 gives an empty string.
    const std::size_t n = std::min(text.size(), static_cast<std::size_t>(length - 1));
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
}
}  // namespace

int RVMedia_set_trace(const char* logPath, MediaTraceCallback callback) {
    return layer().set_trace(logPath, std::move(callback));
}
int RVMedia_stop_trace() { return layer().stop_trace(); }
int RVMedia_init_audio() { return layer().init_audio(); }
int RVMedia_uninit_audio() { return layer().uninit_audio(); }
int RVMedia_init_video() { return layer().init_video(); }
int RVMedia_uninit_video() { return layer().uninit_video(); }

int RVMedia_num_of_supported_codecs_audio() { return layer().num_of_supported_codecs_audio(); }
int RVMedia_get_supported_codecs_audio(CodecInst* codecs, int room) {
    // A null array becomes an empty span whatever room says. A negative room is raised to 0 before
    // the cast, where -1 would otherwise turn into the largest size.
    return layer().get_supported_codecs_audio(
        std::span(codecs, codecs ? static_cast<std::size_t>(std::max(room, 0)) : 0));
}
int RVMedia_num_of_supported_codecs_video() { return layer().num_of_supported_codecs_video(); }
int RVMedia_get_supported_codecs_video(VideoCodec* codecs, int room) {
    // The same guard as for the audio list: an array with room 3 gives a span of 3, while a null
    // array or room -1 gives an empty one.
    return layer().get_supported_codecs_video(
        std::span(codecs, codecs ? static_cast<std::size_t>(std::max(room, 0)) : 0));
}
int RVMedia_set_send_codec_audio(int channel, const CodecInst& codec) {
    return layer().set_send_codec_audio(channel, codec);
}
int RVMedia_set_receive_playloadType_audio(int channel, const CodecInst& codec) {
    return layer().set_receive_playloadType_audio(channel, codec);
}
int RVMedia_get_send_codec_video(int channel, VideoCodec& codec) {
    return layer().get_send_codec_video(channel, codec);
}
int RVMedia_set_send_codec_video(int channel, const VideoCodec& codec) {
    return layer().set_send_codec_video(channel, codec);
}
int RVMedia_get_receive_codec_video(int channel, VideoCodec& codec) {
    return layer().get_receive_codec_video(channel, codec);
}
int RVMedia_set_receive_codec_video(int channel, const VideoCodec& codec) {
    return layer().set_receive_codec_video(channel, codec);
}

// The channel goes on by reference, so a number the layer assigns lands directly in the caller's
// variable.
int RVMedia_audio_create_channel(int& channel, bool video) { return layer().audio_create_channel(channel, video); }
int RVMedia_delete_channel(int& channel, bool video) { return layer().delete_channel(channel, video); }
int RVMedia_set_local_receiver(int channel, int rtpPort, int rtcpPort) {
    return layer().set_local_receiver(channel, rtpPort, rtcpPort);
}
// The three ports are all int, so a mix-up would compile. The address stands between the ports
// here, unlike in the video function, where it comes before them.
int RVMedia_audio_set_send_destination(int channel, int rtpPort, const char* ip, int sourcePort, int rtcpPort) {
    return layer().audio_set_send_destination(channel, rtpPort, ip, sourcePort, rtcpPort);
}
int RVMedia_video_set_local_receiver(int channel, int rtpPort, int rtcpPort) {
    return layer().video_set_local_receiver(channel, rtpPort, rtcpPort);
}
int RVMedia_video_set_send_destination(int channel, const char* ip, int rtpPort, int rtcpPort) {
    return layer().video_set_send_destination(channel, ip, rtpPort, rtcpPort);
}
int RVMedia_audio_start_receive(int channel) { return layer().audio_start_receive(channel); }
int RVMedia_audio_stop_receive(int channel) { return layer().audio_stop_receive(channel); }
int RVMedia_audio_start_send(int channel) { return layer().audio_start_send(channel); }
int RVMedia_audio_stop_send(int channel) { return layer().audio_stop_send(channel); }
int RVMedia_audio_start_playout(int channel) { return layer().audio_start_playout(channel); }
int RVMedia_audio_stop_playout(int channel) { return layer().audio_stop_playout(channel); }
int RVMedia_video_start_receive(int channel) { return layer().video_start_receive(channel); }
int RVMedia_video_stop_receive(int channel) { return layer().video_stop_receive(channel); }
int RVMedia_video_start_send(int channel) { return layer().video_start_send(channel); }
int RVMedia_video_stop_send(int channel) { return layer().video_stop_send(channel); }
// The callback is taken by value and moved on, which saves a second copy of what it captured.
int RVMedia_add_render(int channel, const std::shared_ptr<platform::UIView>& view, FrameSizeCallback callback) {
    return layer().add_render(channel, view, std::move(callback));
}
int RVMedia_stop_render(int channel, int unused) { return layer().stop_render(channel, unused); }
int RVMedia_set_VAD_status(int channel, int mode, bool flag) { return layer().set_VAD_status(channel, mode, flag); }
int RVMedia_set_NACK_status(int channel, bool enable) { return layer().set_NACK_status(channel, enable); }
int RVMedia_set_RTCP_status(int channel) { return layer().set_RTCP_status(channel); }
int RVMedia_set_NACK_status_video(int channel, bool enable) { return layer().set_NACK_status_video(channel, enable); }
int RVMedia_set_RTCP_status_video(int channel, int mode) { return layer().set_RTCP_status_video(channel, mode); }

int RVMedia_set_dtmf_cb(int channel, DtmfCallback callback) {
    return layer().set_dtmf_cb(channel, std::move(callback));
}
int RVMedia_set_packet_timeout_noti(int channel, int timeoutSeconds) {
    return layer().set_packet_timeout_noti(channel, timeoutSeconds);
}
int RVMedia_set_media_packet_timeout_cb(int channel, PacketTimeoutCallback callback) {
    return layer().set_media_packet_timeout_cb(channel, std::move(callback));
}
int RVMedia_send_dtmf(int channel, char key) { return layer().send_dtmf(channel, key); }
int RVMedia_get_media_statistics(int channel, bool video, MediaStatisticsInfo& statistics) {
    return layer().get_media_statistics(channel, video, statistics);
}
int RVMedia_get_network_statistic(int audioChannel, int videoChannel, std::int64_t& duration,
                                  std::int64_t& cellularSent, std::int64_t& cellularReceived, std::int64_t& wifiSent,
                                  std::int64_t& wifiReceived) {
    // Filled by position, so the order must stay that of TrafficStatistics. The caller's values go
    // in first; a field the layer leaves alone therefore comes back unchanged, not as 0.
    TrafficStatistics traffic{duration, cellularSent, cellularReceived, wifiSent, wifiReceived};
    const int result = layer().get_network_statistic(audioChannel, videoChannel, traffic);
    // On any result but 0 the caller's five variables keep their old values, even if the layer
    // wrote to part of the record.
    if (result != 0) return result;
    duration = traffic.durationSeconds;
    cellularSent = traffic.cellularBytesSent;
    cellularReceived = traffic.cellularBytesReceived;
    wifiSent = traffic.wifiBytesSent;
    wifiReceived = traffic.wifiBytesReceived;
    return 0;
}

int RVMedia_set_loudspeaker_status(bool enable) { return layer().set_loudspeaker_status(enable); }
int RVMedia_get_loudpeaker_status(bool& enabled) { return layer().get_loudpeaker_status(enabled); }
int RVMedia_set_mute_status(bool mute) { return layer().set_mute_status(mute); }
int RVMedia_get_mute_status(bool& mute) { return layer().get_mute_status(mute); }
int RVMedia_set_AgcStatus(bool enable, int mode) { return layer().set_AgcStatus(enable, mode); }
// Goes to the same operation as RVMedia_set_RvStatus, so the two names change one setting and the
// later call counts.
int RVMedia_set_EcStatus(bool enable, int mode) { return layer().set_RvStatus(enable, mode); }
int RVMedia_set_RvStatus(bool enable, int mode) { return layer().set_RvStatus(enable, mode); }
int RVMedia_set_NsStatus(bool enable, int mode) { return layer().set_NsStatus(enable, mode); }

int RVMdeia_num_of_capture_devices() { return layer().num_of_capture_devices(); }
int RVMedia_get_capture_device(int index, char* name, int nameLength, char* uniqueId, int uniqueIdLength) {
    std::string nameText;
    std::string idTextOut;
    const int result = layer().get_capture_device(index, nameText, idTextOut);
    // Both texts are copied whatever the result, so a buffer with room is NUL-terminated even
    // after a failure. A text the layer did not fill arrives as an empty string, not as old buffer
    // contents.
    copyOut(nameText, name, nameLength);
    copyOut(idTextOut, uniqueId, uniqueIdLength);
    return result;
}
// A null id or a length of 0 or less reaches the layer as an empty id; the layer decides the
// answer.
int RVMedia_num_of_capabilities(const char* uniqueId, int length) {
    return layer().num_of_capabilities(idText(uniqueId, length));
}
int RVMedia_get_capture_capability(const char* uniqueId, int length, int index, CameraCapability& capability) {
    return layer().get_capture_capability(idText(uniqueId, length), index, capability);
}
// The id is only viewed, not copied, for the length of this call, and the capture id comes back
// through the reference.
int RVMedia_allocate_capture_device(const char* uniqueId, int length, int& captureId) {
    return layer().allocate_capture_device(idText(uniqueId, length), captureId);
}
int RVMedia_connect_capture_device(int captureId, int channel) {
    return layer().connect_capture_device(captureId, channel);
}
int RVMedia_start_capture(int captureId, CameraCapability capability) {
    return layer().start_capture(captureId, capability);
}
int RVMedia_stop_capture(int captureId) { return layer().stop_capture(captureId); }
int RVMedia_getOrientation(const char* uniqueId, int& degrees) {
    // No length is given here, so the id must end in a NUL. Null is turned into an empty view
    // first, because building a string_view from a null pointer is undefined.
    return layer().getOrientation(uniqueId ? std::string_view(uniqueId) : std::string_view(), degrees);
}
int RVMedia_set_rotate_captured_frames(int captureId, int degrees) {
    return layer().set_rotate_captured_frames(captureId, degrees);
}
int RVMedia_set_local_video_window(int captureId, const std::shared_ptr<platform::UIView>& view) {
    return layer().set_local_video_window(captureId, view);
}

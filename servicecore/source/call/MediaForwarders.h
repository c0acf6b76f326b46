/*
 * Turns plain function calls into calls on one given media layer, keeping no state, taking no lock
 * and checking no argument. The layer's int result comes back as it is, so judging success is left
 * to the caller, and further results travel through reference or span parameters. Channel and
 * capture numbers pass through unexamined, so a number has to be used with the same media layer it
 * came from.
 */
#pragma once
// The call layer's media forwarders: the only way the call state machine and
// its sessions reach the media engines. Each takes the machine's media layer
// first and calls that layer's one operation of the same name, the other
// arguments unchanged unless said here. (The machine's layer, rather than the
// process's one behind the plain media functions, since a process may run
// several service cores, each with engines of its own.)
//
// Thread rule: that of the caller; the media layer keeps its own.

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "media/MediaLayer.h"

// Trace and engines.
inline int RVML_set_trace(MediaLayer& media, const char* logPath, MediaTraceCallback callback) {
    // The callback arrives by value and is moved on, which spares a second copy. The path stays a
    // bare pointer and is not tested for null here.
    return media.set_trace(logPath, std::move(callback));
}
inline int RVML_stop_trace(MediaLayer& media) { return media.stop_trace(); }
inline int RVML_init_audio(MediaLayer& media) { return media.init_audio(); }
inline int RVML_uninit_audio(MediaLayer& media) { return media.uninit_audio(); }
inline int RVML_init_video(MediaLayer& media) { return media.init_video(); }
inline int RVML_uninit_video(MediaLayer& media) { return media.uninit_video(); }

// Channels and transport.
inline int RVML_audio_create_channel(MediaLayer& media, int& channel, bool video) {
    // The name says audio, yet the video flag goes along with the call. The channel is a
    // reference, so the layer can write the number that the later calls need.
    return media.audio_create_channel(channel, video);
}
// Takes the caller's own variable by reference, as creation does, so its value may differ
// afterwards.
inline int RVML_delete_channel(MediaLayer& media, int& channel, bool video) {
    return media.delete_channel(channel, video);
}
// Nothing here derives the RTCP port: for the local pair at 7080 the caller passes 7080 and 7081.
inline int RVML_set_local_receiver(MediaLayer& media, int channel, int rtpPort, int rtcpPort) {
    return media.set_local_receiver(channel, rtpPort, rtcpPort);
}
// The RTP port comes before the address, and a source port stands between the address and the RTCP
// port. The last two are neighbouring ints, so swapping them still compiles.
inline int RVML_audio_set_send_destination(MediaLayer& media, int channel, int rtpPort, const char* ip,
                                           int sourcePort, int rtcpPort) {
    return media.audio_set_send_destination(channel, rtpPort, ip, sourcePort, rtcpPort);
}
inline int RVML_video_set_local_receiver(MediaLayer& media, int channel, int rtpPort, int rtcpPort) {
    return media.video_set_local_receiver(channel, rtpPort, rtcpPort);
}
// Here the address comes before the RTP port, the reverse of the audio forwarder, and there is no
// source port.
inline int RVML_video_set_send_destination(MediaLayer& media, int channel, const char* ip, int rtpPort,
                                           int rtcpPort) {
    return media.video_set_send_destination(channel, ip, rtpPort, rtcpPort);
}

// Streams.
inline int RVML_audio_start_receive(MediaLayer& media, int channel) { return media.audio_start_receive(channel); }
// No forwarder calls another, so a caller that ends a call's streams has to issue each stop
// itself.
inline int RVML_audio_stop_receive(MediaLayer& media, int channel) { return media.audio_stop_receive(channel); }
inline int RVML_audio_start_send(MediaLayer& media, int channel) { return media.audio_start_send(channel); }
inline int RVML_audio_stop_send(MediaLayer& media, int channel) { return media.audio_stop_send(channel); }
inline int RVML_audio_start_playout(MediaLayer& media, int channel) { return media.audio_start_playout(channel); }
inline int RVML_audio_stop_playout(MediaLayer& media, int channel) { return media.audio_stop_playout(channel); }
// Video has no playout pair as audio has; showing the remote picture goes through RVML_add_render
// and RVML_stop_render.
inline int RVML_video_start_receive(MediaLayer& media, int channel) { return media.video_start_receive(channel); }
inline int RVML_video_stop_receive(MediaLayer& media, int channel) { return media.video_stop_receive(channel); }
inline int RVML_video_start_send(MediaLayer& media, int channel) { return media.video_start_send(channel); }
inline int RVML_video_stop_send(MediaLayer& media, int channel) { return media.video_stop_send(channel); }

// Codecs.
inline int RVML_set_send_codec_audio(MediaLayer& media, int channel, const CodecInst& codec) {
    return media.set_send_codec_audio(channel, codec);
}
// Set apart from the send codec. One call carries one codec record, so several payload types take
// several calls.
inline int RVML_set_receive_playloadType_audio(MediaLayer& media, int channel, const CodecInst& codec) {
    return media.set_receive_playloadType_audio(channel, codec);
}
inline int RVML_num_of_supported_codecs_audio(MediaLayer& media) { return media.num_of_supported_codecs_audio(); }
// The span brings its own length and cannot grow, so the caller sizes the buffer first, for
// example from RVML_num_of_supported_codecs_audio.
inline int RVML_get_supported_codecs_audio(MediaLayer& media, std::span<CodecInst> codecs) {
    return media.get_supported_codecs_audio(codecs);
}
// The record is const here, so its bit rates have to be filled in beforehand, as with
// CallSessionHost::applyBitRate.
inline int RVML_set_send_codec_video(MediaLayer& media, int channel, const VideoCodec& codec) {
    return media.set_send_codec_video(channel, codec);
}
// Writes into the caller's record, which can then be changed and given back through
// RVML_set_send_codec_video.
inline int RVML_get_send_codec_video(MediaLayer& media, int channel, VideoCodec& codec) {
    return media.get_send_codec_video(channel, codec);
}
inline int RVML_set_receive_codec_video(MediaLayer& media, int channel, const VideoCodec& codec) {
    return media.set_receive_codec_video(channel, codec);
}
inline int RVML_get_receive_codec_video(MediaLayer& media, int channel, VideoCodec& codec) {
    return media.get_receive_codec_video(channel, codec);
}
inline int RVML_num_of_supported_codecs_video(MediaLayer& media) { return media.num_of_supported_codecs_video(); }
inline int RVML_get_supported_codecs_video(MediaLayer& media, std::span<VideoCodec> codecs) {
    return media.get_supported_codecs_video(codecs);
}

// Pictures: the local preview and the remote picture.
inline int RVML_set_local_video_window(MediaLayer& media, int captureId,
                                       const std::shared_ptr<platform::UIView>& view) {
    // The preview is chosen by capture id, while the remote picture is chosen by channel. The view
    // goes on by const reference, so no share of its ownership is taken here.
    return media.set_local_video_window(captureId, view);
}
inline int RVML_add_render(MediaLayer& media, int channel, const std::shared_ptr<platform::UIView>& view,
                           FrameSizeCallback callback) {
    return media.add_render(channel, view, std::move(callback));
}
// The second number goes to the layer, which does not use it.
inline int RVML_stop_render(MediaLayer& media, int channel, int unused) { return media.stop_render(channel, unused); }

// Cameras.
inline int RVML_num_of_capture_devices(MediaLayer& media) { return media.num_of_capture_devices(); }
// Both strings are outputs. The unique id is what the capability, allocation and orientation calls
// ask for.
inline int RVML_get_capture_device(MediaLayer& media, int index, std::string& name, std::string& uniqueId) {
    return media.get_capture_device(index, name, uniqueId);
}
inline int RVML_num_of_capabilities(MediaLayer& media, std::string_view uniqueId) {
    return media.num_of_capabilities(uniqueId);
}
inline int RVML_get_capture_capability(MediaLayer& media, std::string_view uniqueId, int index,
                                       CameraCapability& capability) {
    return media.get_capture_capability(uniqueId, index, capability);
}
// Leads from one camera identity to the other: the unique id goes in, and the capture id that
// connecting, starting, stopping, rotating and the preview use comes out.
inline int RVML_allocate_capture_device(MediaLayer& media, std::string_view uniqueId, int& captureId) {
    return media.allocate_capture_device(uniqueId, captureId);
}
// Capture id first, channel second; both are ints, so a swap compiles unnoticed.
inline int RVML_connect_capture_device(MediaLayer& media, int captureId, int channel) {
    return media.connect_capture_device(captureId, channel);
}
// No lock is taken here, so a session holds CallSessionHost::captureLock around this call and
// RVML_stop_capture.
inline int RVML_start_capture(MediaLayer& media, int captureId, CameraCapability capability) {
    return media.start_capture(captureId, capability);
}
inline int RVML_stop_capture(MediaLayer& media, int captureId) { return media.stop_capture(captureId); }
// Asks by unique id, whereas RVML_set_rotate_captured_frames below takes the capture id, so
// carrying the angle over needs both.
inline int RVML_getOrientation(MediaLayer& media, std::string_view uniqueId, int& degrees) {
    return media.getOrientation(uniqueId, degrees);
}
inline int RVML_set_rotate_captured_frames(MediaLayer& media, int captureId, int degrees) {
    return media.set_rotate_captured_frames(captureId, degrees);
}

// Audio device and processing.
inline int RVML_set_loudspeaker_status(MediaLayer& media, bool enable) { return media.set_loudspeaker_status(enable); }
inline int RVML_get_loudpeaker_status(MediaLayer& media, bool& enabled) { return media.get_loudpeaker_status(enabled); }
// Loudspeaker, mute and the three processing switches take no channel, so a caller cannot limit
// them to one call.
inline int RVML_set_mute_status(MediaLayer& media, bool mute) { return media.set_mute_status(mute); }
inline int RVML_get_mute_status(MediaLayer& media, bool& mute) { return media.get_mute_status(mute); }
// The mode is passed on even when enable is false.
inline int RVML_set_AgcStatus(MediaLayer& media, bool enable, int mode) { return media.set_AgcStatus(enable, mode); }
inline int RVML_set_RvStatus(MediaLayer& media, bool enable, int mode) { return media.set_RvStatus(enable, mode); }
inline int RVML_set_NsStatus(MediaLayer& media, bool enable, int mode) { return media.set_NsStatus(enable, mode); }
// Voice activity detection in the engine's mode 3, the call layer's flag inverted.
inline int RVML_set_VAD_status(MediaLayer& media, int channel, bool flag) {
    constexpr int kVadMode = 3;
    // The mode goes in between channel and flag. A caller's true reaches the layer as (channel, 3,
    // false), and false as (channel, 3, true).
    return media.set_VAD_status(channel, kVadMode, !flag);
}

// Statistics, DTMF and the channel callbacks.
inline int RVML_get_network_statistic(MediaLayer& media, int audioChannel, int videoChannel,
                                      TrafficStatistics& traffic) {
    // One record is filled for both channels, audio first; RVML_get_media_statistics asks about a
    // single channel and needs the video flag.
    return media.get_network_statistic(audioChannel, videoChannel, traffic);
}
inline int RVML_get_media_statistics(MediaLayer& media, int channel, bool video, MediaStatisticsInfo& statistics) {
    return media.get_media_statistics(channel, video, statistics);
}
inline int RVML_send_dtmf(MediaLayer& media, int channel, char digit) { return media.send_dtmf(channel, digit); }
inline int RVML_set_dtmf_cb(MediaLayer& media, int channel, DtmfCallback callback) {
    return media.set_dtmf_cb(channel, std::move(callback));
}
// The limit is counted in seconds and not converted, unlike CallSessionHost::StartTimer, which
// takes milliseconds.
inline int RVML_set_packet_timeout_noti(MediaLayer& media, int channel, int timeoutSeconds) {
    return media.set_packet_timeout_noti(channel, timeoutSeconds);
}
// Carries only the callback; the time limit is set by the separate call above.
inline int RVML_set_media_packet_timeout_cb(MediaLayer& media, int channel, PacketTimeoutCallback callback) {
    return media.set_media_packet_timeout_cb(channel, std::move(callback));
}

// RTP features.
inline int RVML_set_NACK_status(MediaLayer& media, int channel, bool enable) {
    return media.set_NACK_status(channel, enable);
}
// Takes neither a switch nor a mode, while the video counterpart expects a mode from the caller.
inline int RVML_set_RTCP_status(MediaLayer& media, int channel) { return media.set_RTCP_status(channel); }
inline int RVML_set_NACK_status_video(MediaLayer& media, int channel, bool enable) {
    return media.set_NACK_status_video(channel, enable);
}
inline int RVML_set_RTCP_status_video(MediaLayer& media, int channel, int mode) {
    return media.set_RTCP_status_video(channel, mode);
}

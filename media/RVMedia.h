/*
 * Declares the process-wide entry points to audio, video, statistics and cameras, which share one
 * layer and so one set of engines. The matching init function comes first: an operation whose
 * engine is not created answers -998. Channel numbers and capture ids obtained from the create and
 * allocate functions are what the later calls take. The signatures use references and
 * std::function, so callers must be C++.
 */
#pragma once
// The media functions: plain functions over the process's one media layer
// (the voice engine on the platform's audio device). Each answers as the
// media layer's operation of the same name does.

#include "media/MediaTypes.h"

#include <cstdint>
#include <memory>

namespace platform {
class UIView;
}
// Declared only, to keep the engine headers out of callers; whoever uses the returned layer's
// members must include EngineMediaLayer.h.
class EngineMediaLayer;

// The layer behind the functions.
EngineMediaLayer& RVMedia_layer();

int RVMedia_set_trace(const char* logPath, MediaTraceCallback callback);
int RVMedia_stop_trace();
int RVMedia_init_audio();
int RVMedia_uninit_audio();
int RVMedia_init_video();
int RVMedia_uninit_video();

int RVMedia_num_of_supported_codecs_audio();
// Writes at most room records.
int RVMedia_get_supported_codecs_audio(CodecInst* codecs, int room);
int RVMedia_num_of_supported_codecs_video();
// Writes at most room records, as the audio list does; a null array or a negative room counts as
// no room.
int RVMedia_get_supported_codecs_video(VideoCodec* codecs, int room);
int RVMedia_set_send_codec_audio(int channel, const CodecInst& codec);
int RVMedia_set_receive_playloadType_audio(int channel, const CodecInst& codec);
int RVMedia_get_send_codec_video(int channel, VideoCodec& codec);
int RVMedia_set_send_codec_video(int channel, const VideoCodec& codec);
int RVMedia_get_receive_codec_video(int channel, VideoCodec& codec);
int RVMedia_set_receive_codec_video(int channel, const VideoCodec& codec);

// The channel is an in/out reference, so it needs a variable, not a constant. The flag video is
// handed to the layer with it.
int RVMedia_audio_create_channel(int& channel, bool video);
int RVMedia_delete_channel(int& channel, bool video);
int RVMedia_set_local_receiver(int channel, int rtpPort, int rtcpPort);
// The address comes third here, between the ports, but second in the video function below; the
// ports are plain ints, so the compiler will not notice a swap.
int RVMedia_audio_set_send_destination(int channel, int rtpPort, const char* ip, int sourcePort, int rtcpPort);
int RVMedia_video_set_local_receiver(int channel, int rtpPort, int rtcpPort);
int RVMedia_video_set_send_destination(int channel, const char* ip, int rtpPort, int rtcpPort);
int RVMedia_audio_start_receive(int channel);
int RVMedia_audio_stop_receive(int channel);
int RVMedia_audio_start_send(int channel);
int RVMedia_audio_stop_send(int channel);
int RVMedia_audio_start_playout(int channel);
int RVMedia_audio_stop_playout(int channel);
int RVMedia_video_start_receive(int channel);
int RVMedia_video_stop_receive(int channel);
int RVMedia_video_start_send(int channel);
int RVMedia_video_stop_send(int channel);
// The callback gets width, height and then the channel, and is raised on an engine thread, not the
// caller's.
int RVMedia_add_render(int channel, const std::shared_ptr<platform::UIView>& view, FrameSizeCallback callback);
int RVMedia_stop_render(int channel, int unused);
int RVMedia_set_VAD_status(int channel, int mode, bool flag);
int RVMedia_set_NACK_status(int channel, bool enable);
int RVMedia_set_RTCP_status(int channel);
int RVMedia_set_NACK_status_video(int channel, bool enable);
int RVMedia_set_RTCP_status_video(int channel, int mode);

int RVMedia_set_dtmf_cb(int channel, DtmfCallback callback);
int RVMedia_set_packet_timeout_noti(int channel, int timeoutSeconds);
int RVMedia_set_media_packet_timeout_cb(int channel, PacketTimeoutCallback callback);
int RVMedia_send_dtmf(int channel, char key);
int RVMedia_get_media_statistics(int channel, bool video, MediaStatisticsInfo& statistics);
// The five figures are written only when the result is 0; otherwise the variables keep what they
// held. The duration is in seconds, the others in bytes.
int RVMedia_get_network_statistic(int audioChannel, int videoChannel, std::int64_t& duration,
                                  std::int64_t& cellularSent, std::int64_t& cellularReceived, std::int64_t& wifiSent,
                                  std::int64_t& wifiReceived);

int RVMedia_set_loudspeaker_status(bool enable);
int RVMedia_get_loudpeaker_status(bool& enabled);
int RVMedia_set_mute_status(bool mute);
int RVMedia_get_mute_status(bool& mute);
int RVMedia_set_AgcStatus(bool enable, int mode);
// Echo cancellation, under both of its names.
int RVMedia_set_EcStatus(bool enable, int mode);
// Shares its setting with RVMedia_set_EcStatus, so switching one off switches off the other.
int RVMedia_set_RvStatus(bool enable, int mode);
int RVMedia_set_NsStatus(bool enable, int mode);

int RVMdeia_num_of_capture_devices();
// The name and id are cut to fit their buffers (lengths include the terminating NUL).
int RVMedia_get_capture_device(int index, char* name, int nameLength, char* uniqueId, int uniqueIdLength);
// Here and in the next two functions, length bounds the reading of the id, which may also end
// earlier at a NUL.
int RVMedia_num_of_capabilities(const char* uniqueId, int length);
int RVMedia_get_capture_capability(const char* uniqueId, int length, int index, CameraCapability& capability);
int RVMedia_allocate_capture_device(const char* uniqueId, int length, int& captureId);
int RVMedia_connect_capture_device(int captureId, int channel);
int RVMedia_start_capture(int captureId, CameraCapability capability);
int RVMedia_stop_capture(int captureId);
// Takes no length, unlike the other id functions, so the id must be NUL-terminated; null counts as
// an empty id.
int RVMedia_getOrientation(const char* uniqueId, int& degrees);
int RVMedia_set_rotate_captured_frames(int captureId, int degrees);
int RVMedia_set_local_video_window(int captureId, const std::shared_ptr<platform::UIView>& view);

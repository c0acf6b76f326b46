#pragma once
// The media layer: the one object through which the call signalling reaches
// the voice and video engines. There is one operation per media function;
// each answers as that function does (0 success, kNoEngine when the engine
// is not created, -99 engine part unavailable, -100 a character that is no
// DTMF key, -1 channel -1 for the statistics, or the engine's own result).
// Callbacks are raised on the engines' threads.

#include "media/MediaTypes.h"

#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace platform {
class UIView;
}

class MediaLayer {
public:
    // The answer of an operation whose engine is not created.
    static constexpr int kNoEngine = -998;

    virtual ~MediaLayer() = default;

    // Trace and engines.
    virtual int set_trace(const char* logPath, MediaTraceCallback callback) = 0;
    virtual int stop_trace() = 0;
    virtual int init_audio() = 0;
    virtual int uninit_audio() = 0;
    virtual int init_video() = 0;
    virtual int uninit_video() = 0;

    // Codecs. The list functions write at most as many records as there is room for.
    virtual int num_of_supported_codecs_audio() = 0;
    virtual int get_supported_codecs_audio(std::span<CodecInst> codecs) = 0;
    virtual int num_of_supported_codecs_video() = 0;
    virtual int get_supported_codecs_video(std::span<VideoCodec> codecs) = 0;
    virtual int set_send_codec_audio(int channel, const CodecInst& codec) = 0;
    virtual int set_receive_playloadType_audio(int channel, const CodecInst& codec) = 0;
    virtual int get_send_codec_video(int channel, VideoCodec& codec) = 0;
    virtual int set_send_codec_video(int channel, const VideoCodec& codec) = 0;
    virtual int get_receive_codec_video(int channel, VideoCodec& codec) = 0;
    virtual int set_receive_codec_video(int channel, const VideoCodec& codec) = 0;

    // Channels and streams.
    virtual int audio_create_channel(int& channel, bool video) = 0;
    virtual int delete_channel(int& channel, bool video) = 0;
    virtual int set_local_receiver(int channel, int rtpPort, int rtcpPort) = 0;
    virtual int audio_set_send_destination(int channel, int rtpPort, const char* ip, int sourcePort, int rtcpPort) = 0;
    virtual int video_set_local_receiver(int channel, int rtpPort, int rtcpPort) = 0;
    virtual int video_set_send_destination(int channel, const char* ip, int rtpPort, int rtcpPort) = 0;
    virtual int audio_start_receive(int channel) = 0;
    virtual int audio_stop_receive(int channel) = 0;
    virtual int audio_start_send(int channel) = 0;
    virtual int audio_stop_send(int channel) = 0;
    virtual int audio_start_playout(int channel) = 0;
    virtual int audio_stop_playout(int channel) = 0;
    virtual int video_start_receive(int channel) = 0;
    virtual int video_stop_receive(int channel) = 0;
    virtual int video_start_send(int channel) = 0;
    virtual int video_stop_send(int channel) = 0;
    virtual int add_render(int channel, const std::shared_ptr<platform::UIView>& view, FrameSizeCallback callback) = 0;
    virtual int stop_render(int channel, int unused) = 0;
    virtual int set_VAD_status(int channel, int mode, bool flag) = 0;
    virtual int set_NACK_status(int channel, bool enable) = 0;
    virtual int set_RTCP_status(int channel) = 0;
    virtual int set_NACK_status_video(int channel, bool enable) = 0;
    virtual int set_RTCP_status_video(int channel, int mode) = 0;

    // Callbacks, DTMF and statistics.
    virtual int set_dtmf_cb(int channel, DtmfCallback callback) = 0;
    virtual int set_packet_timeout_noti(int channel, int timeoutSeconds) = 0;
    virtual int set_media_packet_timeout_cb(int channel, PacketTimeoutCallback callback) = 0;
    virtual int send_dtmf(int channel, char key) = 0;
    virtual int get_media_statistics(int channel, bool video, MediaStatisticsInfo& statistics) = 0;
    virtual int get_network_statistic(int audioChannel, int videoChannel, TrafficStatistics& traffic) = 0;
    // Which network the traffic of later statistics is counted on (the
    // service core's network type); Wi-Fi until told otherwise.
    virtual void set_cellular_network(bool cellular) = 0;

    // Audio device and processing.
    virtual int set_loudspeaker_status(bool enable) = 0;
    virtual int get_loudpeaker_status(bool& enabled) = 0;
    virtual int set_mute_status(bool mute) = 0;
    virtual int get_mute_status(bool& mute) = 0;
    virtual int set_AgcStatus(bool enable, int mode) = 0;
    // Echo cancellation (the media functions' RVMedia_set_RvStatus and RVMedia_set_EcStatus).
    virtual int set_RvStatus(bool enable, int mode) = 0;
    virtual int set_NsStatus(bool enable, int mode) = 0;

    // Cameras.
    virtual int num_of_capture_devices() = 0;
    virtual int get_capture_device(int index, std::string& name, std::string& uniqueId) = 0;
    virtual int num_of_capabilities(std::string_view uniqueId) = 0;
    virtual int get_capture_capability(std::string_view uniqueId, int index, CameraCapability& capability) = 0;
    virtual int allocate_capture_device(std::string_view uniqueId, int& captureId) = 0;
    virtual int connect_capture_device(int captureId, int channel) = 0;
    virtual int start_capture(int captureId, CameraCapability capability) = 0;
    virtual int stop_capture(int captureId) = 0;
    virtual int getOrientation(std::string_view uniqueId, int& degrees) = 0;
    virtual int set_rotate_captured_frames(int captureId, int degrees) = 0;
    virtual int set_local_video_window(int captureId, const std::shared_ptr<platform::UIView>& view) = 0;
};

#pragma once
// A media layer without engines, for the tests of the call signalling: it
// records every call in order as "name(arguments)", hands out channel and
// capture ids, lists the codecs PCMU 0, PCMA 8, G729 18, AMR 105 and "ilbc"
// 97 and the video codec H264 96, one camera with the capabilities 640x480
// and 352x288, keeps the loudspeaker and mute state and the registered
// callbacks, and lets the test raise those callbacks.

#include "media/MediaLayer.h"
#include "platform/foundation/ThreadAnnotations.h"

#include <map>
#include <vector>

class RecordingMediaLayer : public MediaLayer {
public:
    RecordingMediaLayer();

    // Every call so far, oldest first; clearCalls() forgets them.
    std::vector<std::string> calls() const;
    void clearCalls();
    // From now on the operation of that name answers with the result
    // instead of 0 (its effects, such as a new channel id, do not happen).
    void setResult(const std::string& operation, int result);
    void setStatistics(const MediaStatisticsInfo& statistics, const TrafficStatistics& traffic);

    // Raise the callbacks registered for a channel; false when none is.
    bool fireDtmf(int channel, int key);
    bool firePacketTimeout(int channel);
    bool fireFrameSize(int channel, int width, int height);

    int set_trace(const char* logPath, MediaTraceCallback callback) override;
    int stop_trace() override;
    int init_audio() override;
    int uninit_audio() override;
    int init_video() override;
    int uninit_video() override;
    int num_of_supported_codecs_audio() override;
    int get_supported_codecs_audio(std::span<CodecInst> codecs) override;
    int num_of_supported_codecs_video() override;
    int get_supported_codecs_video(std::span<VideoCodec> codecs) override;
    int set_send_codec_audio(int channel, const CodecInst& codec) override;
    int set_receive_playloadType_audio(int channel, const CodecInst& codec) override;
    int get_send_codec_video(int channel, VideoCodec& codec) override;
    int set_send_codec_video(int channel, const VideoCodec& codec) override;
    int get_receive_codec_video(int channel, VideoCodec& codec) override;
    int set_receive_codec_video(int channel, const VideoCodec& codec) override;
    int audio_create_channel(int& channel, bool video) override;
    int delete_channel(int& channel, bool video) override;
    int set_local_receiver(int channel, int rtpPort, int rtcpPort) override;
    int audio_set_send_destination(int channel, int rtpPort, const char* ip, int sourcePort, int rtcpPort) override;
    int video_set_local_receiver(int channel, int rtpPort, int rtcpPort) override;
    int video_set_send_destination(int channel, const char* ip, int rtpPort, int rtcpPort) override;
    int audio_start_receive(int channel) override;
    int audio_stop_receive(int channel) override;
    int audio_start_send(int channel) override;
    int audio_stop_send(int channel) override;
    int audio_start_playout(int channel) override;
    int audio_stop_playout(int channel) override;
    int video_start_receive(int channel) override;
    int video_stop_receive(int channel) override;
    int video_start_send(int channel) override;
    int video_stop_send(int channel) override;
    int add_render(int channel, const std::shared_ptr<platform::UIView>& view, FrameSizeCallback callback) override;
    int stop_render(int channel, int unused) override;
    int set_VAD_status(int channel, int mode, bool flag) override;
    int set_NACK_status(int channel, bool enable) override;
    int set_RTCP_status(int channel) override;
    int set_NACK_status_video(int channel, bool enable) override;
    int set_RTCP_status_video(int channel, int mode) override;
    int set_dtmf_cb(int channel, DtmfCallback callback) override;
    int set_packet_timeout_noti(int channel, int timeoutSeconds) override;
    int set_media_packet_timeout_cb(int channel, PacketTimeoutCallback callback) override;
    int send_dtmf(int channel, char key) override;
    int get_media_statistics(int channel, bool video, MediaStatisticsInfo& statistics) override;
    int get_network_statistic(int audioChannel, int videoChannel, TrafficStatistics& traffic) override;
    void set_cellular_network(bool cellular) override;
    int set_loudspeaker_status(bool enable) override;
    int get_loudpeaker_status(bool& enabled) override;
    int set_mute_status(bool mute) override;
    int get_mute_status(bool& mute) override;
    int set_AgcStatus(bool enable, int mode) override;
    int set_RvStatus(bool enable, int mode) override;
    int set_NsStatus(bool enable, int mode) override;
    int num_of_capture_devices() override;
    int get_capture_device(int index, std::string& name, std::string& uniqueId) override;
    int num_of_capabilities(std::string_view uniqueId) override;
    int get_capture_capability(std::string_view uniqueId, int index, CameraCapability& capability) override;
    int allocate_capture_device(std::string_view uniqueId, int& captureId) override;
    int connect_capture_device(int captureId, int channel) override;
    int start_capture(int captureId, CameraCapability capability) override;
    int stop_capture(int captureId) override;
    int getOrientation(std::string_view uniqueId, int& degrees) override;
    int set_rotate_captured_frames(int captureId, int degrees) override;
    int set_local_video_window(int captureId, const std::shared_ptr<platform::UIView>& view) override;

private:
    // Records the call and gives the result the test set for it, else 0.
    int record(const std::string& name, const std::string& arguments = {});

    mutable platform::Mutex mutex_;
    std::vector<std::string> calls_ GUARDED_BY(mutex_);
    std::map<std::string, int> results_ GUARDED_BY(mutex_);
    int nextAudioChannel_ GUARDED_BY(mutex_) = 0;
    int nextVideoChannel_ GUARDED_BY(mutex_) = 0;
    int nextCaptureId_ GUARDED_BY(mutex_) = 0;
    bool loudspeaker_ GUARDED_BY(mutex_) = false;
    bool mute_ GUARDED_BY(mutex_) = false;
    MediaStatisticsInfo statistics_ GUARDED_BY(mutex_);
    TrafficStatistics traffic_ GUARDED_BY(mutex_);
    std::map<int, DtmfCallback> dtmfCallbacks_ GUARDED_BY(mutex_);
    std::map<int, PacketTimeoutCallback> timeoutCallbacks_ GUARDED_BY(mutex_);
    std::map<int, FrameSizeCallback> frameSizeCallbacks_ GUARDED_BY(mutex_);
    std::map<int, VideoCodec> sendVideoCodecs_ GUARDED_BY(mutex_);
    std::map<int, VideoCodec> receiveVideoCodecs_ GUARDED_BY(mutex_);
};

#pragma once
// The media layer over a voice engine and a video engine of its own. Every
// operation writes its begin line to the layer's media log, answers kNoEngine
// while the engine it needs does not exist and -99 (with a warning) when the
// engine lacks the facet it needs, then makes its engine calls. The engine
// handles are guarded: a query on another thread that meets uninit_audio()
// either runs on the engine it took or finds none.

#include "media/MediaLayer.h"
#include "media/MediaLog.h"
#include "media/VideoEngine.h"
#include "media/VoiceEngine.h"

#include <functional>
#include <memory>

class EngineMediaLayer : public MediaLayer {
public:
    // Each factory makes a new engine (null when it cannot); the engine
    // writes its trace lines through the function it is given.
    using VoiceEngineFactory = std::function<std::shared_ptr<VoiceEngine>(VoiceEngine::Trace)>;
    using VideoEngineFactory = std::function<std::shared_ptr<VideoEngine>(VoiceEngine::Trace)>;

    EngineMediaLayer(VoiceEngineFactory voiceFactory, VideoEngineFactory videoFactory);
    ~EngineMediaLayer() override;

    MediaLog& log() { return *log_; }
    // The current engines, for tests and tools (null when not created).
    std::shared_ptr<VoiceEngine> voiceEngine() const;
    std::shared_ptr<VideoEngine> videoEngine() const;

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

    // The current time in seconds since the epoch (tests move it).
    void setClock(std::function<std::int64_t()> clock);

private:
    template <typename Facet, typename Call>
    int withVoice(const char* function, Facet* (VoiceEngine::*facet)(), const char* facetName, Call&& call);
    template <typename Facet, typename Call>
    int withVideo(const char* function, Facet* (VideoEngine::*facet)(), const char* facetName, Call&& call);
    int voiceStream(const char* function, int (VoEBase::*call)(int), int channel);
    int videoStream(const char* function, int (ViEBase::*call)(int), int channel);
    void begin(const char* function);
    VoiceEngine::Trace engineTrace();

    const VoiceEngineFactory voiceFactory_;
    const VideoEngineFactory videoFactory_;
    // Shared with the engines' trace, which may outlive a query.
    const std::shared_ptr<MediaLog> log_;
    // Serialises engine creation and deletion; never held during a query.
    platform::Mutex lifecycle_ ACQUIRED_BEFORE(handles_);
    mutable platform::Mutex handles_;
    std::shared_ptr<VoiceEngine> voice_ GUARDED_BY(handles_);
    std::shared_ptr<VideoEngine> video_ GUARDED_BY(handles_);
    bool cellular_ GUARDED_BY(handles_) = false;
    std::function<std::int64_t()> clock_ GUARDED_BY(handles_);
};

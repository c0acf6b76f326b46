/*
 * Carries out the RVMedia calls on a voice engine and a video engine, each of which may be absent
 * at the time. Many calls go through withVoice or withVideo, which log the call, take a counted
 * reference to the engine, fetch the part they need and pass it to a lambda. lifecycle_ lets one
 * engine be made or removed at a time; handles_ guards the engine pointers, the clock and the
 * cellular flag, and is taken after lifecycle_ where both are held. init_audio has to come before
 * init_video for the video engine to receive the voice engine.
 */
#include "media/EngineMediaLayer.h"

#include <algorithm>
#include <ctime>

namespace {
const char* yesNo(bool value) { return value ? "true" : "false"; }
bool isDtmfKey(char key) { return (key >= '0' && key <= '9') || key == '*' || key == '#'; }
// Expects a key that isDtmfKey accepted: '7' gives 7, '*' gives 10 and '#' gives 11, the
// telephone-event numbers.
int dtmfEvent(char key) { return key == '*' ? 10 : key == '#' ? 11 : key - '0'; }
std::int64_t systemClock() { return static_cast<std::int64_t>(std::time(nullptr)); }
}  // namespace

// Makes no engine yet: the factories are kept for init_audio and init_video, and until those run
// voiceEngine() and videoEngine() return null.
EngineMediaLayer::EngineMediaLayer(VoiceEngineFactory voiceFactory, VideoEngineFactory videoFactory)
    : voiceFactory_(std::move(voiceFactory)),
      videoFactory_(std::move(videoFactory)),
      log_(std::make_shared<MediaLog>()),
      clock_(systemClock) {}

EngineMediaLayer::~EngineMediaLayer() {
    // The voice engine is moved into a local so that it outlives the reset of video_, which was
    // given a plain pointer to it in init_video. Terminate then runs without the lock.
    std::shared_ptr<VoiceEngine> voice;
    {
        platform::MutexLock lock(handles_);
        voice = std::move(voice_);
        video_.reset();
    }
    if (voice && voice->base()) voice->base()->Terminate();
}

// Returns a counted copy, so a call in progress keeps its engine alive when uninit_audio empties
// voice_ on another thread.
std::shared_ptr<VoiceEngine> EngineMediaLayer::voiceEngine() const {
    platform::MutexLock lock(handles_);
    return voice_;
}

std::shared_ptr<VideoEngine> EngineMediaLayer::videoEngine() const {
    platform::MutexLock lock(handles_);
    return video_;
}

void EngineMediaLayer::setClock(std::function<std::int64_t()> clock) {
    platform::MutexLock lock(handles_);
    // An empty function brings back the system clock, so clock_ can be called without a test.
    clock_ = clock ? std::move(clock) : std::function<std::int64_t()>(systemClock);
}

void EngineMediaLayer::begin(const char* function) { log_->print("[RVMEDIA INFO] %s begins...", function); }

VoiceEngine::Trace EngineMediaLayer::engineTrace() {
    // Captures the log by shared pointer and not this, so an engine kept alive by a call in
    // progress can still trace after the layer is gone.
    return [log = log_](int level, std::string_view text) { log->engineTrace(level, text); };
}

// Runs call on one part of the voice engine. facet is the getter of that part; function and
// facetName serve the log alone. The result tells the causes apart: kNoEngine without an engine,
// -99 when the engine lacks the part, otherwise whatever call returns.
template <typename Facet, typename Call>
int EngineMediaLayer::withVoice(const char* function, Facet* (VoiceEngine::*facet)(), const char* facetName,
                                Call&& call) {
    begin(function);
    // part is a plain pointer obtained from the engine, so this reference has to last until call
    // has returned.
    const std::shared_ptr<VoiceEngine> engine = voiceEngine();
    if (!engine) return kNoEngine;
    Facet* part = ((*engine).*facet)();
    if (!part) {
        log_->print("[RVMEDIA WARNNING] failed to get %s, %s", facetName, function);
        return -99;
    }
    return call(*part);
}

// The video counterpart of withVoice, with the same results. In both, call does not run on the
// early returns, so output arguments that the lambda would fill keep the caller's values.
template <typename Facet, typename Call>
int EngineMediaLayer::withVideo(const char* function, Facet* (VideoEngine::*facet)(), const char* facetName,
                                Call&& call) {
    begin(function);
    const std::shared_ptr<VideoEngine> engine = videoEngine();
    if (!engine) return kNoEngine;
    Facet* part = ((*engine).*facet)();
    if (!part) {
        log_->print("[RVMEDIA WARNNING] failed to get %s, %s", facetName, function);
        return -99;
    }
    return call(*part);
}

// call names the VoEBase method, for example &VoEBase::StartSend. kNoEngine and -99 still come
// through from withVoice, so 0 means that the engine was asked, not that the stream runs.
int EngineMediaLayer::voiceStream(const char* function, int (VoEBase::*call)(int), int channel) {
    // The engine's answer is not examined: starting and stopping voice answer 0.
    return withVoice(function, &VoiceEngine::base, "VoEBase", [&](VoEBase& base) {
        (base.*call)(channel);
        return 0;
    });
}

// Unlike voiceStream, this passes the engine's answer on, so a video stream that fails to start or
// stop shows in the result.
int EngineMediaLayer::videoStream(const char* function, int (ViEBase::*call)(int), int channel) {
    return withVideo(function, &VideoEngine::base, "ViEBase", [&](ViEBase& base) { return (base.*call)(channel); });
}

// Trace and engines.

int EngineMediaLayer::set_trace(const char* logPath, MediaTraceCallback callback) {
    // The log starts first, so that the line from begin is printed to a log already started with
    // this path and callback.
    log_->start(logPath, std::move(callback));
    begin("RVMedia_set_trace");
    return 0;
}

int EngineMediaLayer::stop_trace() {
    log_->stop();
    return 0;
}

// Answers 0 when the engine is ready, 1 when one exists already, -99 when the factory gives none
// or it has no VoEBase, and the engine's LastError when Init fails.
int EngineMediaLayer::init_audio() {
    begin("RVMedia_init_audio");
    // Held to the end of the call, so two threads cannot both find no engine and make one each.
    platform::MutexLock lifecycle(lifecycle_);
    if (voiceEngine()) {
        log_->print("media_init_audio Voice engine already create\n");
        return 1;
    }
    std::shared_ptr<VoiceEngine> engine = voiceFactory_ ? voiceFactory_(engineTrace()) : nullptr;
    if (!engine) {
        log_->print("media_init Create Voice engine fail\n");
        return -99;
    }
    {
        // Storing the engine and giving it the flag share one lock: a set_cellular_network on
        // another thread either stores its value before this or finds the engine afterwards.
        platform::MutexLock lock(handles_);
        voice_ = engine;
        engine->setCellularNetwork(cellular_);
    }
    log_->print("Init Voice Engine...\n");
    VoEBase* base = engine->base();
    if (!base) {
        log_->print("[RVMEDIA WARNNING] failed to get VoEBase, %s", "RVMedia_init_audio");
        return -99;
    }
    // The engine is already in voice_ here, so after a failed Init uninit_audio has to run before
    // init_audio can make a new one.
    if (base->Init() != 0) {
        const int error = base->LastError();
        log_->print("Init Voice Engine Error, error code is %d\n", error);
        return error;
    }
    log_->print("Init Voice Engine...OK\n");
    // The volume part is optional: without it the call still answers 0.
    if (VoEVolumeControl* volume = engine->volumeControl()) volume->SetMicVolume(255);
    return 0;
}

int EngineMediaLayer::uninit_audio() {
    begin("RVMedia_uninit_audio");
    platform::MutexLock lifecycle(lifecycle_);
    std::shared_ptr<VoiceEngine> engine;
    {
        platform::MutexLock lock(handles_);
        // The move empties voice_, so new calls find no engine while Terminate runs below without
        // handles_. Calls already under way keep their own reference.
        engine = std::move(voice_);
    }
    if (!engine) return -99;
    if (VoEBase* base = engine->base()) base->Terminate();
    return 0;
}

// Its answers differ from init_audio's: an existing engine gives 0 here and not 1, and a factory
// that gives no engine leads to 1 and not -99.
int EngineMediaLayer::init_video() {
    begin("RVMedia_init_video");
    platform::MutexLock lifecycle(lifecycle_);
    // One video engine per layer: a second call keeps the first.
    if (videoEngine()) return 0;
    std::shared_ptr<VideoEngine> engine = videoFactory_ ? videoFactory_(engineTrace()) : nullptr;
    if (!engine) {
        log_->print("media_init Create Video engine fail\n");
        return 1;
    }
    std::shared_ptr<VoiceEngine> voice;
    {
        platform::MutexLock lock(handles_);
        video_ = engine;
        // As in init_audio, the flag is handed over under the lock that publishes the engine, so
        // no change of network falls between the two.
        engine->setCellularNetwork(cellular_);
        voice = voice_;
    }
    log_->print("Init Video Engine...\n");
    ViEBase* base = engine->base();
    if (!base) {
        log_->print("[RVMEDIA WARNNING] failed to get ViEBase, %s", "RVMedia_init_video");
        return -99;
    }
    if (base->Init() != 0) {
        const int error = base->LastError();
        log_->print("Init Video Engine error, error code is %d\n", error);
        return error;
    }
    log_->print("Init Video Engine...OK\n");
    // Passes a plain pointer, null when there is no voice engine. init_audio does not hand over a
    // voice engine made later.
    base->SetVoiceEngine(voice.get());
    return 0;
}

int EngineMediaLayer::uninit_video() {
    begin("RVMedia_uninit_video");
    log_->print("media_uninit_video called in\n");
    platform::MutexLock lifecycle(lifecycle_);
    std::shared_ptr<VideoEngine> engine;
    {
        platform::MutexLock lock(handles_);
        // New calls find no video engine from here on. The engine itself goes with its last
        // reference, which may belong to a call still running on another thread.
        engine = std::move(video_);
    }
    if (!engine) return -99;
    engine.reset();
    log_->print("media_uninit_video called out\n");
    return 0;
}

// Codecs.

int EngineMediaLayer::num_of_supported_codecs_audio() {
    return withVoice("RVMedia_num_of_supported_codecs_audio", &VoiceEngine::codec, "VoECodec",
                     [](VoECodec& codec) { return codec.NumOfCodecs(); });
}

int EngineMediaLayer::get_supported_codecs_audio(std::span<CodecInst> codecs) {
    return withVoice("RVMedia_get_supported_codecs_audio", &VoiceEngine::codec, "VoECodec", [&](VoECodec& codec) {
        // The smaller of the two counts decides: with 12 codecs and room for 8, 8 entries are
        // filled. The answer is 0 and not the number filled, so the caller gets the count from
        // num_of_supported_codecs_audio.
        const int count = std::min(codec.NumOfCodecs(), static_cast<int>(codecs.size()));
        for (int i = 0; i < count; ++i) codec.GetCodec(i, codecs[static_cast<std::size_t>(i)]);
        return 0;
    });
}

int EngineMediaLayer::num_of_supported_codecs_video() {
    return withVideo("RVMedia_num_of_supported_codecs_video", &VideoEngine::codec, "ViECodec",
                     [](ViECodec& codec) { return codec.NumberOfCodecs(); });
}

int EngineMediaLayer::get_supported_codecs_video(std::span<VideoCodec> codecs) {
    return withVideo("RVMedia_get_supported_codecs_video", &VideoEngine::codec, "ViECodec", [&](ViECodec& codec) {
        // The index is narrowed to eight bits below. The limit of 256 keeps it between 0 and 255,
        // where index 256 would wrap round to 0.
        const int count = std::min({codec.NumberOfCodecs(), static_cast<int>(codecs.size()), 256});
        for (int i = 0; i < count; ++i)
            codec.GetCodec(static_cast<std::uint8_t>(i), codecs[static_cast<std::size_t>(i)]);
        return 0;
    });
}

int EngineMediaLayer::set_send_codec_audio(int channel, const CodecInst& codec) {
    return withVoice("RVMedia_set_send_codec_audio", &VoiceEngine::codec, "VoECodec",
                     [&](VoECodec& part) { return part.SetSendCodec(channel, codec); });
}

int EngineMediaLayer::set_receive_playloadType_audio(int channel, const CodecInst& codec) {
    return withVoice("RVMedia_set_receive_playloadType_audio", &VoiceEngine::codec, "VoECodec",
                     [&](VoECodec& part) { return part.SetRecPayloadType(channel, codec); });
}

int EngineMediaLayer::get_send_codec_video(int channel, VideoCodec& codec) {
    return withVideo("RVMedia_get_send_codec_video", &VideoEngine::codec, "ViECodec",
                     [&](ViECodec& part) { return part.GetSendCodec(channel, codec); });
}

int EngineMediaLayer::set_send_codec_video(int channel, const VideoCodec& codec) {
    return withVideo("RVMedia_set_send_codec_video", &VideoEngine::codec, "ViECodec",
                     [&](ViECodec& part) { return part.SetSendCodec(channel, codec); });
}

int EngineMediaLayer::get_receive_codec_video(int channel, VideoCodec& codec) {
    return withVideo("RVMedia_get_receive_codec_video", &VideoEngine::codec, "ViECodec",
                     [&](ViECodec& part) { return part.GetReceiveCodec(channel, codec); });
}

int EngineMediaLayer::set_receive_codec_video(int channel, const VideoCodec& codec) {
    return withVideo("RVMedia_set_receive_codec_video", &VideoEngine::codec, "ViECodec",
                     [&](ViECodec& part) { return part.SetReceiveCodec(channel, codec); });
}

// Channels and streams.

int EngineMediaLayer::audio_create_channel(int& channel, bool video) {
    const char* function = "RVMedia_audio_create_channel";
    log_->print("[RVMEDIA INFO] %s begins..., type is video %s", function, yesNo(video));
    // Sets channel to -1 along with the error, so no earlier id stays behind. The kNoEngine
    // returns do not pass through here and leave channel as it was.
    auto missingFacet = [&](const char* facetName) {
        log_->print("[RVMEDIA WARNNING] failed to get %s, %s", facetName, function);
        channel = -1;
        return -99;
    };
    if (video) {
        const std::shared_ptr<VideoEngine> engine = videoEngine();
        if (!engine) return kNoEngine;
        ViEBase* base = engine->base();
        if (!base) return missingFacet("ViEBase");
        const int result = base->CreateChannel(channel);
        // Success takes both an answer of 0 and a channel of at least 0. Otherwise a negative
        // answer is kept, so -5 stays -5, while 0 with a negative channel or a positive answer
        // becomes -1.
        if (result == 0 && channel >= 0) return 0;
        channel = -1;
        return result < 0 ? result : -1;
    }
    const std::shared_ptr<VoiceEngine> engine = voiceEngine();
    if (!engine) return kNoEngine;
    VoEBase* base = engine->base();
    if (!base) return missingFacet("VoEBase");
    channel = base->CreateChannel();
    // No channel made: the caller must not go on as if it had one.
    return channel >= 0 ? 0 : -1;
}

int EngineMediaLayer::delete_channel(int& channel, bool video) {
    const char* function = "RVMedia_delete_channel";
    // The caller's id is cleared only when the engine answered 0. After a failure it stays, for
    // the log line and for another try.
    auto finish = [&](int result) {
        if (result == 0) {
            channel = -1;
        } else {
            log_->print("[RVMEDIA WARNNING] failed to delete channel:%d, ret:%d", channel, result);
        }
        return result;
    };
    log_->print("[RVMEDIA INFO] %s begins..., type is video %s", function, yesNo(video));
    if (video) {
        const std::shared_ptr<VideoEngine> engine = videoEngine();
        if (!engine) return kNoEngine;
        ViEBase* base = engine->base();
        if (!base) {
            log_->print("[RVMEDIA WARNNING] failed to get %s, %s", "ViEBase", function);
            return -99;
        }
        return finish(base->DeleteChannel(channel));
    }
    const std::shared_ptr<VoiceEngine> engine = voiceEngine();
    if (!engine) return kNoEngine;
    VoEBase* base = engine->base();
    if (!base) {
        log_->print("[RVMEDIA WARNNING] failed to get %s, %s", "VoEBase", function);
        return -99;
    }
    return finish(base->DeleteChannel(channel));
}

// Voice sets its addresses through VoEBase, while the video calls below go through ViENetwork; an
// engine without that part answers -99 here and there.
int EngineMediaLayer::set_local_receiver(int channel, int rtpPort, int rtcpPort) {
    return withVoice("RVMedia_set_local_receiver", &VoiceEngine::base, "VoEBase",
                     [&](VoEBase& base) { return base.SetLocalReceiver(channel, rtpPort, rtcpPort); });
}

int EngineMediaLayer::audio_set_send_destination(int channel, int rtpPort, const char* ip, int sourcePort,
                                                 int rtcpPort) {
    return withVoice("RVMedia_audio_set_send_destination", &VoiceEngine::base, "VoEBase", [&](VoEBase& base) {
        return base.SetSendDestination(channel, rtpPort, ip, sourcePort, rtcpPort);
    });
}

int EngineMediaLayer::video_set_local_receiver(int channel, int rtpPort, int rtcpPort) {
    return withVideo("RVMedia_video_set_local_receiver", &VideoEngine::network, "ViENetwork", [&](ViENetwork& net) {
        // The ports are narrowed to 16 bits, so 65536 would become 0: callers have to keep them
        // within 0 to 65535.
        return net.SetLocalReceiver(channel, static_cast<std::uint16_t>(rtpPort), static_cast<std::uint16_t>(rtcpPort),
                                    nullptr);
    });
}

int EngineMediaLayer::video_set_send_destination(int channel, const char* ip, int rtpPort, int rtcpPort) {
    return withVideo("RVMedia_video_set_send_destination", &VideoEngine::network, "ViENetwork", [&](ViENetwork& net) {
        return net.SetSendDestination(channel, ip, static_cast<std::uint16_t>(rtpPort),
                                      static_cast<std::uint16_t>(rtcpPort), 0, 0);
    });
}

int EngineMediaLayer::audio_start_receive(int channel) {
    return voiceStream("RVMedia_audio_start_receive", &VoEBase::StartReceive, channel);
}

int EngineMediaLayer::audio_stop_receive(int channel) {
    return voiceStream("RVMedia_audio_stop_receive", &VoEBase::StopReceive, channel);
}

int EngineMediaLayer::audio_start_send(int channel) {
    return voiceStream("RVMedia_audio_start_send", &VoEBase::StartSend, channel);
}

int EngineMediaLayer::audio_stop_send(int channel) {
    return voiceStream("RVMedia_audio_stop_send", &VoEBase::StopSend, channel);
}

int EngineMediaLayer::audio_start_playout(int channel) {
    return voiceStream("RVMedia_audio_start_playout", &VoEBase::StartPlayout, channel);
}

int EngineMediaLayer::audio_stop_playout(int channel) {
    return voiceStream("RVMedia_audio_stop_playout", &VoEBase::StopPlayout, channel);
}

int EngineMediaLayer::video_start_receive(int channel) {
    return videoStream("RVMedia_video_start_receive", &ViEBase::StartReceive, channel);
}

int EngineMediaLayer::video_stop_receive(int channel) {
    return videoStream("RVMedia_video_stop_receive", &ViEBase::StopReceive, channel);
}

int EngineMediaLayer::video_start_send(int channel) {
    return videoStream("RVMedia_video_start_send", &ViEBase::StartSend, channel);
}

int EngineMediaLayer::video_stop_send(int channel) {
    return videoStream("RVMedia_video_stop_send", &ViEBase::StopSend, channel);
}

int EngineMediaLayer::add_render(int channel, const std::shared_ptr<platform::UIView>& view,
                                 FrameSizeCallback callback) {
    return withVideo("RVMedia_add_render", &VideoEngine::render, "ViERender", [&](ViERender& render) {
        // The renderer is added before it is started, and the call's result is AddRenderer's
        // alone. The callback is moved in here, so it is consumed only when the render part was
        // found.
        const int result = render.AddRenderer(channel, view, 2, 0.0f, 0.0f, 1.0f, 1.0f, std::move(callback));
        render.StartRender(channel);
        return result;
    });
}

// Undoes add_render in reverse order, stopping before removing. It does not use withVideo because
// a missing render part is no error here: the answer is 0 either way. The unnamed second argument
// has no effect.
int EngineMediaLayer::stop_render(int channel, int) {
    begin("RVMedia_stop_render");
    const std::shared_ptr<VideoEngine> engine = videoEngine();
    if (!engine) return kNoEngine;
    if (ViERender* render = engine->render()) {
        render->StopRender(channel);
        render->RemoveRenderer(channel);
    }
    return 0;
}

// flag reaches the engine negated, as the last argument: true arrives as false and false as true.
int EngineMediaLayer::set_VAD_status(int channel, int mode, bool flag) {
    // Voice activity detection itself always stays off.
    return withVoice("RVMedia_set_VAD_status", &VoiceEngine::codec, "VoECodec",
                     [&](VoECodec& codec) { return codec.SetVADStatus(channel, false, mode, !flag); });
}

int EngineMediaLayer::set_NACK_status(int channel, bool enable) {
    return withVoice("RVMedia_set_NACK_status", &VoiceEngine::rtpRtcp, "VoERTP_RTCP",
                     [&](VoERTP_RTCP& rtp) { return rtp.SetNACKStatus(channel, enable); });
}

// Can only switch RTCP on; the video form below takes a mode instead.
int EngineMediaLayer::set_RTCP_status(int channel) {
    return withVoice("RVMedia_set_RTCP_status", &VoiceEngine::rtpRtcp, "VoERTP_RTCP",
                     [&](VoERTP_RTCP& rtp) { return rtp.SetRTCPStatus(channel, true); });
}

int EngineMediaLayer::set_NACK_status_video(int channel, bool enable) {
    return withVideo("RVMedia_set_NACK_status_video", &VideoEngine::rtpRtcp, "ViERTP_RTCP",
                     [&](ViERTP_RTCP& rtp) { return rtp.SetNACKStatus(channel, enable); });
}

int EngineMediaLayer::set_RTCP_status_video(int channel, int mode) {
    return withVideo("RVMedia_set_RTCP_status_video", &VideoEngine::rtpRtcp, "ViERTP_RTCP",
                     [&](ViERTP_RTCP& rtp) { return rtp.SetRTCPStatus(channel, mode); });
}

// Callbacks, DTMF and statistics.

int EngineMediaLayer::set_dtmf_cb(int channel, DtmfCallback callback) {
    // The comma expression drops whatever SetDtmfCb gives and ends in 0, so the call fails only
    // when the engine or its VoEBase is missing.
    return withVoice("RVMedia_set_dtmf_cb", &VoiceEngine::base, "VoEBase",
                     [&](VoEBase& base) { return base.SetDtmfCb(channel, std::move(callback)), 0; });
}

// Switches the notification on with the given time; the fixed true leaves no way to switch it off
// here. The function to be told is set separately, through set_media_packet_timeout_cb.
int EngineMediaLayer::set_packet_timeout_noti(int channel, int timeoutSeconds) {
    return withVoice("RVMedia_set_packet_timeout_noti", &VoiceEngine::network, "VoENetwork",
                     [&](VoENetwork& net) { return net.SetPacketTimeoutNotification(channel, true, timeoutSeconds); });
}

int EngineMediaLayer::set_media_packet_timeout_cb(int channel, PacketTimeoutCallback callback) {
    return withVoice("RVMedia_set_media_packet_timeout_cb", &VoiceEngine::base, "VoEBase",
                     [&](VoEBase& base) { return base.SetMediaTimeoutCb(channel, std::move(callback)), 0; });
}

int EngineMediaLayer::send_dtmf(int channel, char key) {
    const char* function = "RVMedia_send_dtmf";
    begin(function);
    const std::shared_ptr<VoiceEngine> engine = voiceEngine();
    if (!engine) return kNoEngine;
    // Checked after the engine, so without an engine even a wrong key answers kNoEngine. With one,
    // 'A' is refused with -100, before the DTMF part is looked up.
    if (!isDtmfKey(key)) {
        log_->print("[RVMEDIA WARNNING] %s invalid dtmf char %c", function, key);
        return -100;
    }
    VoEDtmf* dtmf = engine->dtmf();
    if (!dtmf) {
        log_->print("[RVMEDIA WARNNING] failed to get %s, %s", "VoEDtmf", function);
        return -99;
    }
    const int event = dtmfEvent(key);
    // The same event number goes to the channel and then to PlayDtmfTone, which takes no channel.
    // Neither answer is examined, so 0 means that the key was valid and handed on.
    dtmf->SendTelephoneEvent(channel, event, true, 160, 10);
    dtmf->PlayDtmfTone(event, 200, 10);
    return 0;
}

int EngineMediaLayer::get_media_statistics(int channel, bool video, MediaStatisticsInfo& statistics) {
    const char* function = "RVMedia_get_media_statistics";
    log_->print("[RVMEDIA INFO] %s begins..., video %s", function, yesNo(video));
    // delete_channel and a failed audio_create_channel leave -1 in the caller's variable, so a
    // query for a channel that is gone ends here before an engine is looked for.
    if (channel == -1) {
        log_->print("[RVMEDIA WARNNING] wrong channenl id, %s", function);
        return -1;
    }
    if (video) {
        const std::shared_ptr<VideoEngine> engine = videoEngine();
        if (!engine) return kNoEngine;
        if (ViERTP_RTCP* rtp = engine->rtpRtcp()) {
            // The engine works on a copy that replaces the caller's figures in one assignment.
            // Fields that neither query writes keep the value the caller passed in.
            MediaStatisticsInfo figures = statistics;
            rtp->GetSentRTCPStatistics(channel, figures.fractionLost, figures.cumulativeLost, figures.extendedMax,
                                       figures.jitterSamples, figures.rttMs);
            rtp->GetRTPStatistics(channel, figures.bytesSent, figures.packetsSent, figures.bytesReceived,
                                  figures.packetsReceived);
            statistics = figures;
        }
        return 0;
    }
    const std::shared_ptr<VoiceEngine> engine = voiceEngine();
    if (!engine) return kNoEngine;
    // Without the RTP part the answer is still 0 and statistics stays as it was, as in the video
    // branch.
    if (VoERTP_RTCP* rtp = engine->rtpRtcp()) {
        MediaStatisticsInfo figures = statistics;
        rtp->GetRTPStatistics(channel, figures);
        statistics = figures;
    }
    return 0;
}

// Adds up the traffic of one voice and one video channel. traffic is written only at the end, so
// both kNoEngine returns leave it unchanged.
int EngineMediaLayer::get_network_statistic(int audioChannel, int videoChannel, TrafficStatistics& traffic) {
    begin("RVMedia_get_network_statistic");
    const std::shared_ptr<VoiceEngine> voice = voiceEngine();
    if (!voice) return kNoEngine;
    ChannelTraffic audio;
    ChannelTraffic video;
    // A negative id means that the call has no such channel: the engine is not asked and the
    // default figures go into the sums.
    if (audioChannel >= 0) {
        if (VoENetwork* net = voice->network()) net->getNetworkStatistic(audioChannel, audio);
    }
    // The figures of a call need both engines: without the video engine
    // nothing is written, whatever the voice channel had.
    const std::shared_ptr<VideoEngine> engine = videoEngine();
    if (!engine) return kNoEngine;
    if (videoChannel >= 0) {
        if (ViENetwork* net = engine->network()) net->getNetworkStatistic(videoChannel, video);
    }
    std::int64_t now = 0;
    {
        platform::MutexLock lock(handles_);
        // Called inside the lock, so that setClock cannot replace the function while it runs.
        now = clock_();
    }
    auto duration = [now](const ChannelTraffic& channel) {
        // A start time of 0 counts as not started and gives no duration; without this test the
        // whole clock value would be reported.
        return channel.startTime != 0 ? now - channel.startTime : 0;
    };
    // Both channels run side by side, so the longer time counts and not the sum: at 1000, with
    // starts at 900 and 940, the durations are 100 and 60 and the result is 100.
    traffic.durationSeconds = std::max(duration(audio), duration(video));
    traffic.cellularBytesSent = audio.cellularBytesSent + video.cellularBytesSent;
    traffic.cellularBytesReceived = audio.cellularBytesReceived + video.cellularBytesReceived;
    traffic.wifiBytesSent = audio.wifiBytesSent + video.wifiBytesSent;
    traffic.wifiBytesReceived = audio.wifiBytesReceived + video.wifiBytesReceived;
    return 0;
}

void EngineMediaLayer::set_cellular_network(bool cellular) {
    std::shared_ptr<VoiceEngine> voice;
    std::shared_ptr<VideoEngine> video;
    {
        platform::MutexLock lock(handles_);
        // Stored even when no engine exists, because init_audio and init_video hand it to the
        // engines they make later.
        cellular_ = cellular;
        voice = voice_;
        video = video_;
    }
    // The engines are told after the lock is released; the counted copies keep them alive until
    // then.
    if (voice) voice->setCellularNetwork(cellular);
    if (video) video->setCellularNetwork(cellular);
}

// Audio device and processing.

int EngineMediaLayer::set_loudspeaker_status(bool enable) {
    return withVoice("RVMedia_set_loudspeaker_status", &VoiceEngine::hardware, "VoEHardware",
                     [&](VoEHardware& hardware) { return hardware.SetLoudspeakerStatus(enable); });
}

int EngineMediaLayer::get_loudpeaker_status(bool& enabled) {
    return withVoice("RVMedia_get_loudpeaker_status", &VoiceEngine::hardware, "VoEHardware",
                     [&](VoEHardware& hardware) { return hardware.GetLoudspeakerStatus(enabled); });
}

int EngineMediaLayer::set_mute_status(bool mute) {
    // There is no channel argument: muting acts on the engine's input as a whole, so it covers
    // every voice channel.
    return withVoice("RVMedia_set_mute_status", &VoiceEngine::volumeControl, "VoEVolumeControl",
                     [&](VoEVolumeControl& volume) { return volume.SetSystemInputMute(mute); });
}

int EngineMediaLayer::get_mute_status(bool& mute) {
    return withVoice("RVMedia_get_mute_status", &VoiceEngine::volumeControl, "VoEVolumeControl",
                     [&](VoEVolumeControl& volume) { return volume.GetSystemInputMute(mute); });
}

int EngineMediaLayer::set_AgcStatus(bool enable, int mode) {
    return withVoice("RVMedia_set_AgcStatus", &VoiceEngine::audioProcessing, "VoEAudioProcessing",
                     [&](VoEAudioProcessing& apm) { return apm.SetAgcStatus(enable, mode); });
}

// Ends in SetEcStatus and is logged as RVMedia_set_EcStatus, which is the name to look for in the
// log.
int EngineMediaLayer::set_RvStatus(bool enable, int mode) {
    return withVoice("RVMedia_set_EcStatus", &VoiceEngine::audioProcessing, "VoEAudioProcessing",
                     [&](VoEAudioProcessing& apm) { return apm.SetEcStatus(enable, mode); });
}

// The mode the caller passes has no name and no effect; enable alone decides.
int EngineMediaLayer::set_NsStatus(bool enable, int) {
    // Always the strongest of the suppression levels.
    return withVoice("RVMedia_set_NsStatus", &VoiceEngine::audioProcessing, "VoEAudioProcessing",
                     [&](VoEAudioProcessing& apm) { return apm.SetNsStatus(enable, 6); });
}

// Cameras.

int EngineMediaLayer::num_of_capture_devices() {
    return withVideo("RVMdeia_num_of_capture_devices", &VideoEngine::capture, "ViECapture",
                     [](ViECapture& capture) { return capture.NumberOfCaptureDevices(); });
}

int EngineMediaLayer::get_capture_device(int index, std::string& name, std::string& uniqueId) {
    return withVideo("RVMedia_get_capture_device", &VideoEngine::capture, "ViECapture",
                     [&](ViECapture& capture) { return capture.GetCaptureDevice(index, name, uniqueId); });
}

int EngineMediaLayer::num_of_capabilities(std::string_view uniqueId) {
    return withVideo("RVMedia_num_of_capabilities", &VideoEngine::capture, "ViECapture",
                     [&](ViECapture& capture) { return capture.NumberOfCapabilities(uniqueId); });
}

int EngineMediaLayer::get_capture_capability(std::string_view uniqueId, int index, CameraCapability& capability) {
    return withVideo("RVMedia_get_capture_capability", &VideoEngine::capture, "ViECapture", [&](ViECapture& capture) {
        CaptureCapability engineCapability;
        const int result = capture.GetCaptureCapability(uniqueId, index, engineCapability);
        // The three fields are copied whatever the engine answered, so after a failure capability
        // holds what engineCapability was left with. The caller has to look at the result first.
        capability.width = engineCapability.width;
        capability.height = engineCapability.height;
        capability.maxfps = engineCapability.maxFPS;
        return result;
    });
}

// The captureId filled in here is the handle for connecting, starting, rotating and showing the
// camera, and stop_capture gives it back. The queries about a camera use uniqueId instead.
int EngineMediaLayer::allocate_capture_device(std::string_view uniqueId, int& captureId) {
    return withVideo("RVMedia_allocate_capture_device", &VideoEngine::capture, "ViECapture",
                     [&](ViECapture& capture) { return capture.AllocateCaptureDevice(uniqueId, captureId); });
}

int EngineMediaLayer::connect_capture_device(int captureId, int channel) {
    return withVideo("RVMedia_connect_capture_device", &VideoEngine::capture, "ViECapture",
                     [&](ViECapture& capture) { return capture.ConnectCaptureDevice(captureId, channel); });
}

int EngineMediaLayer::start_capture(int captureId, CameraCapability capability) {
    return withVideo("RVMedia_start_capture", &VideoEngine::capture, "ViECapture", [&](ViECapture& capture) {
        // The reverse of the copy in get_capture_capability: width, height and frame rate are all
        // that the caller chooses, so a capability read there can be passed back here.
        CaptureCapability engineCapability;
        engineCapability.width = capability.width;
        engineCapability.height = capability.height;
        engineCapability.maxFPS = capability.maxfps;
        return capture.StartCapture(captureId, engineCapability);
    });
}

int EngineMediaLayer::stop_capture(int captureId) {
    return withVideo("RVMedia_stop_capture", &VideoEngine::capture, "ViECapture", [&](ViECapture& capture) {
        // Stopped before it is released. Since the device is given up as well, a new start needs
        // allocate_capture_device first. The answer is 0 whatever the engine said.
        capture.StopCapture(captureId);
        capture.ReleaseCaptureDevice(captureId);
        return 0;
    });
}

// Takes the uniqueId, as the capability queries do, so it can be asked before the camera is
// allocated.
int EngineMediaLayer::getOrientation(std::string_view uniqueId, int& degrees) {
    return withVideo("RVMedia_getOrientation", &VideoEngine::capture, "ViECapture",
                     [&](ViECapture& capture) { return capture.GetOrientation(uniqueId, degrees); });
}

int EngineMediaLayer::set_rotate_captured_frames(int captureId, int degrees) {
    return withVideo("RVMedia_set_rotate_captured_frames", &VideoEngine::capture, "ViECapture",
                     [&](ViECapture& capture) { return capture.SetRotateCapturedFrames(captureId, degrees); });
}

// Ties the view to a capture id, while add_render ties its view to a channel, so this one needs no
// connected channel in its arguments.
int EngineMediaLayer::set_local_video_window(int captureId, const std::shared_ptr<platform::UIView>& view) {
    return withVideo("RVMedia_set_local_video_window", &VideoEngine::capture, "ViECapture",
                     [&](ViECapture& capture) { return capture.SetLocalVideoWindow(captureId, view); });
}

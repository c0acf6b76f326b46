// The call state machine's thread, queue, timers, sessions, call ids, media
// callbacks and the hooks to the application.

#include "servicecore/source/call/RVCallStateMachine.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <ctime>

#include "servicecore/source/call/CallScript.h"
#include "servicecore/source/call/RVcallProtobufLayer.h"
#include "servicecore/source/dravikinterface.h"
#include "tcp/exosip/source/os_time.h"

namespace {
std::atomic<std::uint64_t> g_nextSessionId{1};
std::atomic<int> g_lastTimerId{0};
constexpr std::int64_t kIdleWaitMs = 86400LL * 1000;
constexpr std::int64_t kFailedWaitUs = 100000;
constexpr std::int64_t kRefusalCauseBase = 175000;
}  // namespace

RVCallStateMachine::RVCallStateMachine(CallCoreLink& core, std::shared_ptr<MediaLayer> media,
                                       std::shared_ptr<CallClock> clock, LocalPortPool ports)
    : core_(core),
      media_(std::move(media)),
      clock_(std::move(clock)),
      random_(std::random_device{}()),
      ports_(std::move(ports)) {
    platform::MutexLock lock(settingsLock_);
    settings_.agc = {true, 3};
    settings_.noise = {true, 5};
}

RVCallStateMachine::~RVCallStateMachine() {
    Stop();
    if (mediaStarted_.load()) {
        media_->uninit_audio();
        media_->uninit_video();
    }
}

void RVCallStateMachine::LoadScript() { LoadCallScript(m_ScriptManager); }

void RVCallStateMachine::Run() {
    if (running_.exchange(true) || stopped_.load()) return;
    RV_TRACE("------> Run CallStateMachine Success \n");
    LoadScript();
    setAudioConfigEnabled(1, true, 2);
    m_IsProcessing = 1;
    clockWatch_ = clock_->watch([this] { wake(); });
    thread_ = CreateRVThread([this] { DoCallEventProcessTherad(); }, 0);
}

void RVCallStateMachine::startMedia() {
    std::call_once(mediaStart_, [this] {
        media_->init_video();
        media_->init_audio();
        readMediaCapabilities();
        mediaStarted_ = true;
        applyAudioConfig();
    });
}

void RVCallStateMachine::Stop() {
    if (stopped_.exchange(true)) return;
    m_IsProcessing = 0;
    if (running_.load()) {
        clock_->unwatch(clockWatch_);
        wake();
        thread_.join();
    }
    endSessionsQuietly();
    platform::MutexLock lock(queueLock_);
    queue_.clear();
}

void RVCallStateMachine::endSessionsQuietly() {
    std::map<std::string, std::unique_ptr<RVcallsession>> ending;
    {
        platform::MutexLock lock(sessionsLock_);
        ending.swap(sessions_);
        currentSession_ = nullptr;
    }
    for (auto& [callId, session] : ending) {
        RV_TRACE("<%s> ended with the call layer", callId.c_str());
        session->EndQuietly();
        ReleaseLocalPort(session->GetLocalAudioPort());
        ReleaseLocalPort(session->GetLocalVideoPort());
    }
}

void RVCallStateMachine::readMediaCapabilities() {
    if (int count = media_->num_of_supported_codecs_audio(); count > 0) {
        audioCodecs_.resize(static_cast<std::size_t>(count));
        if (media_->get_supported_codecs_audio(audioCodecs_) != 0) audioCodecs_.clear();
    }
    if (int count = media_->num_of_supported_codecs_video(); count > 0) {
        m_videoCodecs.resize(static_cast<std::size_t>(count));
        if (media_->get_supported_codecs_video(m_videoCodecs) != 0) m_videoCodecs.clear();
        for (std::size_t j = 0; j < m_videoCodecs.size(); ++j) {
            const VideoCodec& codec = m_videoCodecs[j];
            RV_TRACE(
                "m_videoCodecs,j=%zu,plType=%d,codecType=%d,width=%d ,height=%d,maxfps=%d,startBitrate=%u,"
                "minBitrate=%u,maxBitrate=%u\n",
                j, codec.plType, static_cast<int>(codec.codecType), codec.width, codec.height, codec.maxFramerate,
                codec.startBitrate, codec.minBitrate, codec.maxBitrate);
        }
    }
    std::vector<CameraInfo> cameras;
    const int count = media_->num_of_capture_devices();
    for (int i = 0; i < count; ++i) {
        CameraInfo camera;
        camera.index = i;
        media_->get_capture_device(i, camera.name, camera.id);
        const int capabilities = media_->num_of_capabilities(camera.id);
        for (int k = 0; k < capabilities; ++k) {
            CameraCapability capability;
            if (media_->get_capture_capability(camera.id, k, capability) != 0) continue;
            RV_TRACE("CameraInfo  index=%d,name=%s,CapabilityIndex=%d,width=%d,height=%d,maxfps=%d", i,
                     camera.name.c_str(), k, capability.width, capability.height, capability.maxfps);
            camera.capabilities.push_back(capability);
        }
        cameras.push_back(std::move(camera));
    }
    platform::MutexLock lock(settingsLock_);
    cameras_ = std::move(cameras);
    if (cameras_.empty()) return;
    settings_.cameraIndex = 0;
    if (cameras_[0].capabilities.empty()) return;
    settings_.capabilityIndex = 0;
    settings_.frameRate = cameras_[0].capabilities[0].maxfps;
}

// The call event thread.

void RVCallStateMachine::DoCallEventProcessTherad() {
    while (m_IsProcessing.load() != 0) CallEventProcessTherad();
}

void RVCallStateMachine::CallEventProcessTherad() {
    CallMsg message;
    while (m_IsProcessing.load() != 0 && GetTimerMessage(message)) {
        ProcessSMEvent(message);
        RV_TRACE("CallEventProcessTherad GetTimerMessage not empty\n");
    }
    while (m_IsProcessing.load() != 0 && GetMessage(message)) {
        ProcessSMEvent(message);
        RV_TRACE("CallEventProcessTherad not empty\n");
    }
    if (m_IsProcessing.load() == 0) return;
    // Until the earliest timer is due, or a message or the clock wakes us.
    std::int64_t waitMs = std::clamp<std::int64_t>(msUntilNextTimer().value_or(kIdleWaitMs), 1, kIdleWaitMs);
    if (core_.tool_call_select(static_cast<long>(waitMs / 1000), static_cast<long>(waitMs % 1000) * 1000) < 0) {
        os_usleep(kFailedWaitUs);
    }
}

bool RVCallStateMachine::GetTimerMessage(CallMsg& message) {
    const std::int64_t now = clock_->nowMs();
    platform::MutexLock lock(timerLock_);
    if (timers_.empty() || timers_.back().expiryMs > now) return false;
    const Timer timer = timers_.back();
    timers_.pop_back();
    message = CallMsg(CallSessionTimer_Expired);
    message.m_Callid = timer.callId;
    RV_TRACE("<%-64s>GetTimerMessage success:time=%" PRId64 ",curTime=%" PRId64 "\n", timer.callId.c_str(),
             timer.expiryMs, now);
    return true;
}

bool RVCallStateMachine::GetMessage(CallMsg& message) {
    platform::MutexLock lock(queueLock_);
    if (queue_.empty()) return false;
    message = std::move(queue_.front());
    queue_.pop_front();
    return true;
}

std::optional<std::int64_t> RVCallStateMachine::msUntilNextTimer() const {
    const std::int64_t now = clock_->nowMs();
    platform::MutexLock lock(timerLock_);
    if (timers_.empty()) return std::nullopt;
    return timers_.back().expiryMs - now;
}

void RVCallStateMachine::wake() { core_.tool_call_wakeup(); }

int RVCallStateMachine::StartTimer(const std::string& callId, std::int64_t milliseconds) {
    const std::int64_t now = clock_->nowMs();
    const Timer timer{++g_lastTimerId, callId, now + milliseconds};
    {
        platform::MutexLock lock(timerLock_);
        // Descending expiry; among equal expiries the earlier timer stays nearer the end.
        auto at = std::lower_bound(timers_.begin(), timers_.end(), timer.expiryMs,
                                   [](const Timer& t, std::int64_t expiry) { return t.expiryMs > expiry; });
        timers_.insert(at, timer);
    }
    RV_TRACE("<%-64s>StartTimer:timerID=%d,time=%" PRId64 ",curTime=%" PRId64 "\n", callId.c_str(), timer.id,
             timer.expiryMs, now);
    wake();
    return timer.id;
}

void RVCallStateMachine::StopTimer(int timerId) {
    std::optional<std::string> callId;
    {
        platform::MutexLock lock(timerLock_);
        for (auto it = timers_.begin(); it != timers_.end();) {
            if (it->id != timerId) {
                ++it;
                continue;
            }
            callId = it->callId;
            it = timers_.erase(it);
        }
    }
    if (callId) {
        RV_TRACE("<%-64s>StopTimer:timerID=%d\n", callId->c_str(), timerId);
    } else {
        RV_TRACE("<%-64s>StopTimer no finded, timerID=%d\n", "", timerId);
    }
}

void RVCallStateMachine::PutCallMsg(const CallMsg& message) {
    if (stopped_.load()) return;
    {
        platform::MutexLock lock(queueLock_);
        queue_.push_back(message);
    }
    wake();
}

void RVCallStateMachine::PostCallEvent(const std::string& callId, int event) {
    CallMsg message(static_cast<std::uint64_t>(event));
    message.m_Callid = callId;
    PutCallMsg(message);
}

void RVCallStateMachine::queueUserEvent(CallEvent_MSG event, const std::string& callId) {
    CallMsg message(event);
    message.m_Callid = callId;
    PutCallMsg(message);
}

void RVCallStateMachine::makeCall(const std::string& callId, int callType, const std::string& called) {
    CallMsg message(CallMsg_User_Invite);
    message.m_Callid = callId;
    message.m_CallType = callType;
    message.m_Called = called;
    // The user data of the moment the call is placed.
    message.m_UserDataForInvite = settings().outgoingUserData;
    PutCallMsg(message);
}

void RVCallStateMachine::alertingCall(const std::string& callId) { queueUserEvent(CallMsg_User_180Ring, callId); }
void RVCallStateMachine::acceptCall(const std::string& callId) { queueUserEvent(CallMsg_User_200OK, callId); }
void RVCallStateMachine::releaseCall(const std::string& callId) { queueUserEvent(CallMsg_User_BYE, callId); }
void RVCallStateMachine::refuseCall(const std::string& callId) { queueUserEvent(CallMsg_User_Refuse, callId); }
void RVCallStateMachine::cancelCall(const std::string& callId) { PostCallEvent(callId, CallMsg_User_Cancel); }

void RVCallStateMachine::TcpProtolBufEventReport(const std::uint8_t* frame, std::size_t length) {
    RVcallProtobufLayer layer;
    const int result = layer.DecodeCallFrame(frame, length);
    if (!layer.HasEvent()) {
        RV_TRACE("TcpProtolBufEventReport,no call event,ret=%d,dropped\r\n", result);
        return;
    }
    RV_TRACE("TcpProtolBufEventReport,msgid=%d,[%s]\r\n", static_cast<int>(layer.m_CallMsg.GetID()),
             GetMsgName(layer.m_CallMsg.GetID()).c_str());
    PutCallMsg(layer.m_CallMsg);
}

std::string RVCallStateMachine::NewCallId() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    std::uint32_t sequence;
    std::uint32_t random;
    {
        platform::MutexLock lock(idLock_);
        sequence = callIdSequence_++;
        random = static_cast<std::uint32_t>(random_());
    }
    char prefix[48];
    std::snprintf(prefix, sizeof prefix, "RV%u%02d%02d%02d%08x@", sequence, local.tm_hour, local.tm_min, local.tm_sec,
                  random);
    std::string id = prefix;
    {
        platform::MutexLock lock(settingsLock_);
        id += localAddress_;
    }
    if (id.size() > kMaxCallId) id.resize(kMaxCallId);
    return id;
}

// Sessions.

RVcallsession* RVCallStateMachine::PrehandleMessage(CallMsg& message) {
    RV_TRACE("<%-64s> <-- %-32s  status<%d> Recv msg at PrehandleMessage()", message.m_Callid.c_str(),
             GetMsgName(message.GetID()).c_str(), static_cast<int>(message.GetStatus()));
    const bool invite = message.GetID() == CallMsg_User_Invite || message.GetID() == CallMsg_ProtoBuf_Invite;
    {
        platform::MutexLock lock(sessionsLock_);
        auto it = sessions_.find(message.m_Callid);
        if (!invite) return it == sessions_.end() ? nullptr : it->second.get();
        if (it != sessions_.end() || message.m_Callid.empty()) {
            RV_TRACE("<%s> invite for a call id in use or empty, dropped", message.m_Callid.c_str());
            return nullptr;
        }
    }
    return createSession(message);
}

RVcallsession* RVCallStateMachine::createSession(const CallMsg& message) {
    startMedia();
    const CallSettings current = settings();
    auto session = std::make_unique<RVcallsession>(
        this, g_nextSessionId++, m_ScriptManager.GetStateMachine(kCallScriptName), message.m_Callid, current.codecs);
    RV_TRACE("<%s> create session ok!!! ", message.m_Callid.c_str());
    if (message.GetID() == CallMsg_User_Invite) {
        {
            platform::MutexLock lock(settingsLock_);
            session->m_Caller = account_;
            session->m_disnumber = displayNumber_;
        }
        session->m_Called = message.m_Called;
        session->m_CallType = static_cast<std::int32_t>(message.m_CallType);
        session->m_IsCaller = true;
        session->SetRtpHasVideo(session->m_CallType == kCallTypeVideo);
        session->m_UserDataForInvite = message.m_UserDataForInvite;
    } else {
        session->m_Caller = message.m_Caller;
        session->m_Called = message.m_Called;
        platform::MutexLock lock(settingsLock_);
        incomingUserData_ = message.m_UserDataForInvite;
    }
    RVcallsession* made = session.get();
    platform::MutexLock lock(sessionsLock_);
    sessions_[message.m_Callid] = std::move(session);
    currentSession_ = made;
    return made;
}

void RVCallStateMachine::OnSessionProcessed(RVcallsession* session) {
    if (session->GetState() != stEnd) return;
    RV_TRACE("<%s> ======Session will be deleted and close", session->m_Callid.c_str());
    ReleaseLocalPort(session->GetLocalAudioPort());
    ReleaseLocalPort(session->GetLocalVideoPort());
    std::unique_ptr<RVcallsession> ended;
    platform::MutexLock lock(sessionsLock_);
    if (currentSession_ == session) currentSession_ = nullptr;
    auto it = sessions_.find(session->m_Callid);
    if (it == sessions_.end()) return;
    ended = std::move(it->second);
    sessions_.erase(it);
}

bool RVCallStateMachine::OnMessageWithoutSession(CallMsg& message) {
    switch (message.GetID()) {
    case CallMsg_Service_Query: {
        CallMsg reply(CallMsg_Service_Reply);
        reply.m_Callid = message.m_Callid;
        reply.m_Caller = message.m_Caller;
        reply.m_Called = message.m_Called;
        RVcallProtobufLayer layer;
        if (layer.EncodeCallMsg(GetClientNo(), reply) == 0 && layer.HasFrame()) PutReqMessage(layer.m_ReqMessage);
        break;
    }
    case CallMsg_User_BYE: FireCallReleased(message.m_Callid); break;
    case CallMsg_User_200OK:
    case CallMsg_User_Invite:
    case CallMsg_ProtoBuf_Invite: break;
    default:
        RV_TRACE("<%s>[Warnning] <-- %-64s  Recv unexpected msg, psession not found!!!", message.m_Callid.c_str(),
                 GetMsgName(message.GetID()).c_str());
        break;
    }
    return true;
}

std::size_t RVCallStateMachine::sessionCount() const {
    platform::MutexLock lock(sessionsLock_);
    return sessions_.size();
}

int RVCallStateMachine::GetNextLocalPort() { return ports_.acquire(); }

void RVCallStateMachine::ReleaseLocalPort(int port) {
    if (port != 0) ports_.release(port);
}

std::uint32_t RVCallStateMachine::GetClientNo() { return core_.GetClientNo(); }

int RVCallStateMachine::PutReqMessage(const ReqMessage& record) {
    if (stopped_.load()) return -1;
    return core_.PutReqMessage(record);
}

std::optional<CodecInst> RVCallStateMachine::FindAudioCodec(int payloadType) const {
    for (const CodecInst& codec : audioCodecs_) {
        if (codec.pltype == payloadType) return codec;
    }
    return std::nullopt;
}

VideoCodec* RVCallStateMachine::FindVideoCodec(int payloadType) {
    for (VideoCodec& codec : m_videoCodecs) {
        if (codec.plType == payloadType) return &codec;
    }
    return nullptr;
}

// Hooks and media callbacks.

void RVCallStateMachine::FireIncomingCall(int callType, const std::string& callId, const std::string& caller) {
    if (live()) core_.onIncomingCallReceived(callType, callId, caller);
}

void RVCallStateMachine::FireCallProceeding(const std::string& callId) {
    if (live()) core_.onCallProceeding(callId);
}

void RVCallStateMachine::FireCallAlerting(const std::string& callId) {
    if (live()) core_.onCallAlerting(callId);
}

void RVCallStateMachine::FireCallAnswered(const std::string& callId) {
    if (live()) core_.onCallAnswered(callId);
}

void RVCallStateMachine::FireCallReleased(const std::string& callId) { FireCallReleasedWithReason(callId, 0); }

void RVCallStateMachine::FireCallReleasedWithReason(const std::string& callId, std::int64_t reason) {
    if (reason >= 1 && reason <= 999) reason += kRefusalCauseBase;
    if (live()) core_.onCallReleased(callId, static_cast<std::uint32_t>(reason));
}

std::optional<std::string> RVCallStateMachine::callIdOfChannel(int channel, bool video) const {
    auto matches = [&](const RVcallsession& session) {
        return (video ? session.m_channelidVideo.load() : session.m_channelidAudio.load()) == channel;
    };
    platform::MutexLock lock(sessionsLock_);
    if (currentSession_ && matches(*currentSession_)) return currentSession_->m_Callid;
    for (const auto& [callId, session] : sessions_) {
        if (matches(*session)) return callId;
    }
    return std::nullopt;
}

DtmfCallback RVCallStateMachine::dtmfCallback() {
    return [this](int channel, int digit) { return CallEvt_DtmfReceived(channel, digit); };
}

PacketTimeoutCallback RVCallStateMachine::packetTimeoutCallback() {
    return [this](int channel) { CallEvt_MediaPacketTimeout(channel); };
}

FrameSizeCallback RVCallStateMachine::frameSizeCallback() {
    return
        [this](int width, int height, int channel) { return CallEvt_ReturnVideoWidthHeight(width, height, channel); };
}

int RVCallStateMachine::CallEvt_DtmfReceived(int channel, int digit) {
    RV_TRACE("CallEvt_DtmfReceived, channelid=%d,dtmf=%d\n", channel, digit);
    if (!live()) return 0;
    if (auto callId = callIdOfChannel(channel, false)) core_.onDtmfReceived(*callId, static_cast<char>(digit));
    return 0;
}

void RVCallStateMachine::CallEvt_MediaPacketTimeout(int channel) {
    RV_TRACE("CallEvt_MediaPacketTimeout, channelid=%d\n", channel);
    if (auto callId = callIdOfChannel(channel, false)) releaseCall(*callId);
}

int RVCallStateMachine::CallEvt_ReturnVideoWidthHeight(int width, int height, int channel) {
    RV_TRACE("CallEvt_ReturnVideoWidthHeight,channelid=%d,width=%d,height=%d\n", channel, width, height);
    if (!live() || !callIdOfChannel(channel, true)) return 0;
    VideoCodec codec;
    media_->get_receive_codec_video(channel, codec);
    codec.width = static_cast<unsigned short>(width);
    codec.height = static_cast<unsigned short>(height);
    applyBitRate(codec, width, height);
    const int result = media_->set_receive_codec_video(channel, codec);
    RV_TRACE("CallEvt_ReturnVideoWidthHeight,RVML_set_receive_codec_video,ret=%d,channelid=%d,width=%d,height=%d\n",
             result, channel, width, height);
    return 0;
}

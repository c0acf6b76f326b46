// The call state machine's life, its user events and received frames, the
// sessions' creation and end, the media callbacks and the hooks to the
// application.

#include "servicecore/source/call/RVCallStateMachine.h"

#include "servicecore/source/call/CallScript.h"
#include "servicecore/source/call/MediaForwarders.h"
#include "servicecore/source/call/RVcallProtobufLayer.h"
#include "servicecore/source/dravikinterface.h"

namespace {
// Shared by all machines of the process and atomic, so sessions created on different threads still
// get different numbers.
std::atomic<std::uint64_t> g_nextSessionId{1};
// Added by FireCallReleasedWithReason to reasons from 1 to 999: a reason of 486 reaches the core
// as 175486.
constexpr std::int64_t kRefusalCauseBase = 175000;
}  // namespace

RVCallStateMachine::RVCallStateMachine(CallCoreLink& core, std::shared_ptr<MediaLayer> media,
                                       std::shared_ptr<CallClock> clock, LocalPortPool ports)
    : core_(core), media_(std::move(media)), events_(core, std::move(clock)), ports_(std::move(ports)) {}

// Stop() comes first, so that the event loop and the sessions have ended before the engines they
// use are shut down. Engines that startMedia() never started are not released.
RVCallStateMachine::~RVCallStateMachine() {
    Stop();
    if (mediaStarted_.load()) {
        RVML_uninit_audio(*media_);
        RVML_uninit_video(*media_);
    }
}

void RVCallStateMachine::LoadScript() { LoadCallScript(m_ScriptManager); }

void RVCallStateMachine::Run() {
    // A second call does nothing, and a stopped machine cannot be run again. The script and the
    // audio setting have to be in place before start(), because from then on the loop hands
    // messages to ProcessSMEvent, which needs the script.
    if (events_.started() || events_.stopped()) return;
    RV_TRACE("------> Run CallStateMachine Success \n");
    LoadScript();
    setAudioConfigEnabled(1, true, 2);
    events_.start([this](CallMsg& message) { ProcessSMEvent(message); });
}

void RVCallStateMachine::startMedia() {
    // A caller on another thread waits here until the first one has finished, so whoever returns
    // finds the engines started. The capabilities are read from the media layer, hence after both
    // init calls, and the audio settings are applied last.
    std::call_once(mediaStart_, [this] {
        RVML_init_video(*media_);
        RVML_init_audio(*media_);
        config_.readMediaCapabilities(*media_);
        // Tells the destructor that there are engines to release, so it is set only once both init
        // calls have returned.
        mediaStarted_ = true;
        applyAudioConfig();
    });
}

void RVCallStateMachine::Stop() {
    // The destructor calls Stop() again after an explicit one, hence the test: sessions are ended
    // only by a call for which events_.stop() returns true. The loop stops first, so that the
    // sessions are not taken away under a message being processed.
    if (!events_.stop()) return;
    endSessionsQuietly();
}

void RVCallStateMachine::endSessionsQuietly() {
    // Sessions ended this way do not pass through OnSessionProcessed, so their ports have to be
    // given back here.
    for (auto& [callId, session] : sessions_.takeAll()) {
        RV_TRACE("<%s> ended with the call layer", callId.c_str());
        session->EndQuietly();
        ReleaseLocalPort(session->GetLocalAudioPort());
        ReleaseLocalPort(session->GetLocalVideoPort());
    }
}

// User events and received frames.

void RVCallStateMachine::PostCallEvent(const std::string& callId, int event) {
    // Takes the event as a plain number, so a caller can queue events that have no method of their
    // own in this class.
    CallMsg message(static_cast<std::uint64_t>(event));
    message.m_Callid = callId;
    PutCallMsg(message);
}

// The message carries nothing but the event and the call id. The session is looked up later, when
// the loop processes the message, so the caller does not learn here whether the call exists.
void RVCallStateMachine::queueUserEvent(CallEvent_MSG event, const std::string& callId) {
    CallMsg message(event);
    message.m_Callid = callId;
    PutCallMsg(message);
}

// Queues the invite only. The caller's account and display number are not in the message:
// createSession reads them from the configuration when the invite is processed, so the values of
// that moment count.
void RVCallStateMachine::makeCall(const std::string& callId, int callType, const std::string& called) {
    CallMsg message(CallMsg_User_Invite);
    message.m_Callid = callId;
    message.m_CallType = callType;
    message.m_Called = called;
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
    // The result alone cannot decide, since decoding also returns 0 for frames that are well
    // formed but carry no call event, such as replies. The result is traced to tell these from
    // broken frames.
    if (!layer.HasEvent()) {
        RV_TRACE("TcpProtolBufEventReport,no call event,ret=%d,dropped\r\n", result);
        return;
    }
    RV_TRACE("TcpProtolBufEventReport,msgid=%d,[%s]\r\n", static_cast<int>(layer.m_CallMsg.GetID()),
             GetMsgName(layer.m_CallMsg.GetID()).c_str());
    PutCallMsg(layer.m_CallMsg);
}

std::string RVCallStateMachine::NewCallId() { return config_.newCallId(); }

std::uint64_t RVCallStateMachine::NewSessionId() { return g_nextSessionId++; }

// Sessions.

RVcallsession* RVCallStateMachine::PrehandleMessage(CallMsg& message) {
    RV_TRACE("<%-64s> <-- %-32s  status<%d> Recv msg at PrehandleMessage()", message.m_Callid.c_str(),
             GetMsgName(message.GetID()).c_str(), static_cast<int>(message.GetStatus()));
    // An invite from either side, the local user or the network, is the only message that may
    // create a session.
    const bool invite = message.GetID() == CallMsg_User_Invite || message.GetID() == CallMsg_ProtoBuf_Invite;
    RVcallsession* existing = sessions_.find(message.m_Callid);
    if (!invite) return existing;
    // A repeated invite must not replace the running session, which stays as it is in the table.
    if (existing) {
        RV_TRACE("<%s> invite for a call id in use, dropped", message.m_Callid.c_str());
        return nullptr;
    }
    return createSession(message);
}

RVcallsession* RVCallStateMachine::createSession(const CallMsg& message) {
    // Has to precede settings(): the first call reads the media's capabilities into config_, and
    // the codecs handed to the session come from that same object.
    startMedia();
    const CallSettings current = settings();
    auto session = std::make_unique<RVcallsession>(
        this, NewSessionId(), m_ScriptManager.GetStateMachine(kCallScriptName), message.m_Callid, current.codecs);
    RV_TRACE("<%s> create session ok!!! ", message.m_Callid.c_str());
    // For an outgoing call the local configuration supplies the caller, and the call type decides
    // whether the session has video. For an incoming one the parties come from the message, and
    // its user data goes to config_, not to the session.
    if (message.GetID() == CallMsg_User_Invite) {
        const CallerIdentity caller = config_.caller();
        session->m_Caller = caller.account;
        session->m_disnumber = caller.displayNumber;
        session->m_Called = message.m_Called;
        session->m_CallType = static_cast<std::int32_t>(message.m_CallType);
        session->m_IsCaller = true;
        session->SetRtpHasVideo(session->m_CallType == kCallTypeVideo);
    } else {
        session->m_Caller = message.m_Caller;
        session->m_Called = message.m_Called;
        config_.keepIncomingUserData(message.m_UserDataForInvite);
    }
    // The table owns the session from here on. The returned pointer is valid until the session is
    // removed in OnSessionProcessed or taken out by endSessionsQuietly.
    return sessions_.add(std::move(session));
}

void RVCallStateMachine::OnSessionProcessed(RVcallsession* session) {
    // Only a session that has reached stEnd is deleted. Its ports are read before remove(), after
    // which the pointer must not be used.
    if (session->GetState() != stEnd) return;
    RV_TRACE("<%s> ======Session will be deleted and close", session->m_Callid.c_str());
    ReleaseLocalPort(session->GetLocalAudioPort());
    ReleaseLocalPort(session->GetLocalVideoPort());
    sessions_.remove(session);
}

bool RVCallStateMachine::OnMessageWithoutSession(CallMsg& message) {
    switch (message.GetID()) {
    // A query is answered without creating a session. The reply repeats the call id and both
    // parties, so that the asker can match it.
    case CallMsg_Service_Query: {
        CallMsg reply(CallMsg_Service_Reply);
        reply.m_Callid = message.m_Callid;
        reply.m_Caller = message.m_Caller;
        reply.m_Called = message.m_Called;
        RVcallProtobufLayer layer;
        // Encoding returns 0 also when there was nothing to encode, so HasFrame() is needed before
        // the record is sent.
        if (layer.EncodeCallMsg(GetClientNo(), reply) == 0 && layer.HasFrame()) PutReqMessage(layer.m_ReqMessage);
        break;
    }
    // The application may release a call whose session is already gone or was never created; it
    // still gets its release notification, with reason 0.
    case CallMsg_User_BYE: FireCallReleased(message.m_Callid); break;
    // These are dropped without the warning below: an accept can arrive after its call has ended,
    // and a duplicate invite was already traced in PrehandleMessage.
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

int RVCallStateMachine::GetNextLocalPort() { return ports_.acquire(); }

void RVCallStateMachine::ReleaseLocalPort(int port) {
    // Port 0 stands for no port taken, so callers can pass a session's ports without testing them.
    if (port != 0) ports_.release(port);
}

std::uint32_t RVCallStateMachine::GetClientNo() { return core_.GetClientNo(); }

int RVCallStateMachine::PutReqMessage(const ReqMessage& record) {
    // Stop() stops the loop before it ends the sessions, so a frame that a session tries to send
    // while ending is refused with -1 and does not reach the core.
    if (events_.stopped()) return -1;
    return core_.PutReqMessage(record);
}

// Hooks and media callbacks.

void RVCallStateMachine::FireIncomingCall(int callType, const std::string& callId, const std::string& caller) {
    // When the loop is not live the notification is dropped, not kept for later. The hooks below
    // follow the same rule.
    if (events_.live()) core_.onIncomingCallReceived(callType, callId, caller);
}

void RVCallStateMachine::FireCallProceeding(const std::string& callId) {
    if (events_.live()) core_.onCallProceeding(callId);
}

void RVCallStateMachine::FireCallAlerting(const std::string& callId) {
    if (events_.live()) core_.onCallAlerting(callId);
}

void RVCallStateMachine::FireCallAnswered(const std::string& callId) {
    if (events_.live()) core_.onCallAnswered(callId);
}

void RVCallStateMachine::FireCallReleased(const std::string& callId) { FireCallReleasedWithReason(callId, 0); }

void RVCallStateMachine::FireCallReleasedWithReason(const std::string& callId, std::int64_t reason) {
    // Reason 0 and reasons from 1000 up pass unchanged, so a full code such as 171500 is not
    // shifted a second time.
    if (reason >= 1 && reason <= 999) reason += kRefusalCauseBase;
    if (events_.live()) core_.onCallReleased(callId, static_cast<std::uint32_t>(reason));
}

DtmfCallback RVCallStateMachine::dtmfCallback() {
    // Captures a plain pointer to the machine, as do the two callbacks below, so the machine must
    // outlive the media layer's use of them.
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
    if (!events_.live()) return 0;
    if (auto owner = sessions_.ownerOfChannel(channel, false))
        core_.onDtmfReceived(owner->callId, static_cast<char>(digit));
    return 0;
}

void RVCallStateMachine::CallEvt_MediaPacketTimeout(int channel) {
    RV_TRACE("CallEvt_MediaPacketTimeout, channelid=%d\n", channel);
    // Ends the call as if the user had hung up. The release is only queued, so the session is not
    // touched on the media engine's thread. A time-out on a channel without an owner is ignored.
    if (auto owner = sessions_.ownerOfChannel(channel, false)) releaseCall(owner->callId);
}

int RVCallStateMachine::CallEvt_ReturnVideoWidthHeight(int width, int height, int channel) {
    RV_TRACE("CallEvt_ReturnVideoWidthHeight,channelid=%d,width=%d,height=%d\n", channel, width, height);
    if (!events_.live()) return 0;
    const std::optional<ChannelOwner> owner = sessions_.ownerOfChannel(channel, true);
    if (!owner) return 0;
    VideoCodec codec;
    RVML_get_receive_codec_video(*media_, channel, codec);
    if (owner->current) {  // the codec as it was, for the current session only
        RV_TRACE(
            "CallEvt_ReturnVideoWidthHeight,RVML_get_receive_codec_video,plType=%d,codecType=%dwidth=%d ,height=%d,"
            "maxfps=%d,startBitrate=%u,minBitrate=%u,maxBitrate=%u\n",
            codec.plType, static_cast<int>(codec.codecType), codec.width, codec.height, codec.maxFramerate,
            codec.startBitrate, codec.minBitrate, codec.maxBitrate);
    }
    codec.width = static_cast<unsigned short>(width);
    codec.height = static_cast<unsigned short>(height);
    // Has to run between reading and writing the receive codec: it adjusts the copy in hand for
    // the new picture size, and the media layer gets size and bit rates in one call.
    applyBitRate(codec, width, height);
    const int result = RVML_set_receive_codec_video(*media_, channel, codec);
    // A session other than the current one says so with a "2".
    RV_TRACE("CallEvt_ReturnVideoWidthHeight,RVML_set_receive_codec_video%s,ret=%d,channelid=%d,width=%d,height=%d\n",
             owner->current ? "" : "2", result, channel, width, height);
    return 0;
}

/*
 * Turns the core's C-style callbacks into work on the facade's queue by two routes. Answers to
 * requests pass through result() to FacadeContext::complete(), which finds the handler by client
 * number; events nobody asked for pass through onPush() to the push receiver. Both end in
 * onQueue(), which looks up the facade under a mutex. onGetMessageVersion() is the exception: it
 * answers its caller directly.
 */
#include "clientlib/CallbackBridge.h"

#include "platform/foundation/ThreadAnnotations.h"
#include "servicecore/source/KWBClient.h"

#include <array>

namespace {

// The attached facade; never destroyed, so that the core's threads and a
// facade going away during the process's exit still find it.
struct Attached {
    platform::Mutex mutex;
    // Being weak, it does not keep the facade alive; a facade that has gone looks the same as none
    // attached.
    std::weak_ptr<FacadeContext> context GUARDED_BY(mutex);
};
Attached& g_attached = *new Attached;

// The mutex covers only the step from weak to shared. The returned pointer keeps the facade alive
// for the caller after the lock is released.
std::shared_ptr<FacadeContext> attached() {
    platform::MutexLock lock(g_attached.mutex);
    return g_attached.context.lock();
}

// Building a std::string from a null pointer is undefined, so null becomes empty text here. The
// copy is needed because the work runs after the callback has returned.
std::string copied(const char* text) { return text ? std::string(text) : std::string(); }

// Runs the work on the attached facade's queue, holding the facade weakly.
// The work is called once, and may move what it holds.
template <class Work>
void onQueue(Work work) {
    std::shared_ptr<FacadeContext> context = attached();
    if (!context) return;
    // Queued work holds no share of the facade: if the facade goes before its turn comes, the work
    // is dropped. The lambda is mutable so that the work can move out what it captured.
    context->queue().async([weak = std::weak_ptr<FacadeContext>(context), work = std::move(work)]() mutable {
        if (auto context = weak.lock()) work(*context);
    });
}

// The receiver is looked up when the work runs, not when the event arrives, so the one in place at
// that moment gets the event. Without a receiver the event is dropped.
template <class Work>
void onPush(Work work) {
    onQueue([work = std::move(work)](FacadeContext& context) mutable {
        if (auto receiver = context.pushReceiver()) work(*receiver);
    });
}

// The return value of complete() is ignored: a result whose client number has no pending request,
// such as a second answer to the same one, is dropped without a trace.
void result(std::uint32_t clientNo, SlotResult slot) {
    onQueue([clientNo, slot = std::move(slot)](FacadeContext& context) { context.complete(clientNo, slot); });
}

// Makes a result with empty text and number 0. The reason goes on unchanged, 0 included;
// callOnQueue() is where 0 becomes 200 for its callers.
void reasonOnly(std::uint32_t clientNo, std::uint32_t reason) { result(clientNo, {reason, {}, 0}); }
void withText(std::uint32_t clientNo, std::uint32_t reason, const char* text) {
    result(clientNo, {reason, copied(text), 0});
}
void withNumber(std::uint32_t clientNo, std::uint32_t reason, std::uint32_t number) {
    result(clientNo, {reason, {}, number});
}

void onConnect(std::uint32_t clientNo, std::uint32_t reason, const char* text) {
    onPush([clientNo, reason, text = copied(text)](PushReceiver& receiver) {
        receiver.onConnect(clientNo, reason, text);
    });
}

// The version travels in the same field that withNumber() fills, here with all 64 bits.
void onSetPersonInfo(std::uint32_t clientNo, std::uint32_t reason, std::uint64_t version) {
    result(clientNo, {reason, {}, version});
}

// Mutable so that the text, already copied once from the core, is moved to the receiver instead of
// copied again.
void onReceiveMessage(std::uint64_t version, const char* text) {
    onPush([version, text = copied(text)](PushReceiver& receiver) mutable {
        receiver.onMessage(version, std::move(text));
    });
}

void onReceiveMessageVersion(std::uint64_t version) {
    onPush([version](PushReceiver& receiver) { receiver.onMessageVersion(version); });
}

// Asked on the response thread while it confirms versions: the newest
// version delivered.
void onGetMessageVersion(std::uint64_t* version) {
    if (!version) return;
    // The caller needs the value before this function returns, so it is loaded on the calling
    // thread and not through the queue. With no facade attached, *version keeps what the caller
    // put there.
    if (auto context = attached()) *version = context->messageVersion.load();
}

void onReceiveZkqMessage(std::uint64_t version, const char* text) {
    onPush([version, text = copied(text)](PushReceiver& receiver) { receiver.onDeskMessage(version, text); });
}

void onReceiveZkqCmdMessage(std::uint32_t event, const char* text) {
    onPush([event, text = copied(text)](PushReceiver& receiver) { receiver.onDeskCommand(event, text); });
}

void onFileProgress(std::uint32_t clientNo, std::uint32_t done, std::uint32_t total) {
    onPush([clientNo, done, total](PushReceiver& receiver) { receiver.onFileProgress(clientNo, done, total); });
}

void onMeetingNotice(std::uint32_t kind, const char* text) {
    onPush([kind, text = copied(text)](PushReceiver& receiver) { receiver.onMeetingNotice(kind, text); });
}

void onCallSignal(CallSignal signal) {
    onPush([signal = std::move(signal)](PushReceiver& receiver) { receiver.onCallSignal(signal); });
}

// Sets just the kind and the call id. The other fields keep their defaults, and a callback that
// has more to tell fills them in before passing the signal on.
CallSignal signalOf(CallSignal::Kind kind, const char* callId) {
    CallSignal signal;
    signal.kind = kind;
    signal.callId = copied(callId);
    return signal;
}

// The caller data of an incoming call is the call layer's until its next
// incoming call: it is read here, on the call event thread, before the
// next call event can replace it.
void onIncomingCallReceived(std::int32_t callType, const char* callId, const char* caller) {
    std::array<char, 1024> userData{};
    // On failure the first byte is set to zero, so that anything partly written reads as empty
    // text. The assignment to signal.userData below stops at the first zero byte.
    if (KWBClient::getUserData(2, userData.data(), static_cast<int>(userData.size())) != 0) userData[0] = '\0';
    CallSignal signal = signalOf(CallSignal::Kind::Incoming, callId);
    signal.callType = callType;
    signal.caller = copied(caller);
    signal.userData = userData.data();
    onCallSignal(std::move(signal));
}

void onCallProceeding(const char* callId) { onCallSignal(signalOf(CallSignal::Kind::Proceeding, callId)); }
void onCallAlerting(const char* callId) { onCallSignal(signalOf(CallSignal::Kind::Alerting, callId)); }
void onCallAnswered(const char* callId) { onCallSignal(signalOf(CallSignal::Kind::Answered, callId)); }

// The reason goes into the signal as the core gave it; no pending request is completed by a
// release.
void onCallReleased(const char* callId, std::uint32_t reason) {
    CallSignal signal = signalOf(CallSignal::Kind::Released, callId);
    signal.reason = reason;
    onCallSignal(std::move(signal));
}

void onDtmfReceived(const char* callId, char digit) {
    CallSignal signal = signalOf(CallSignal::Kind::Dtmf, callId);
    signal.digit = digit;
    onCallSignal(std::move(signal));
}

void onRemoteVideoRatioChanged(const char* callId, std::int32_t width, std::int32_t height, std::int32_t conference) {
    CallSignal signal = signalOf(CallSignal::Kind::VideoRatio, callId);
    signal.width = width;
    signal.height = height;
    // The core gives a number: 0 means false, any other value true.
    signal.conference = conference != 0;
    onCallSignal(std::move(signal));
}

// Maps each callback to a handler by the shape of its arguments: reasonOnly, withText and
// withNumber serve requests, and the functions with names of their own do something more or
// different. The braces empty the table first, so a slot not assigned below holds no function.
KWBCallbackInterface makeTable() {
    KWBCallbackInterface table{};
    // Goes to the push receiver and so completes no pending request.
    table.onConnect = onConnect;
    table.onLogOut = reasonOnly;
    table.onReportDevice = reasonOnly;
    table.onSetPersonInfo = onSetPersonInfo;
    table.onGetPersonInfo = withText;
    table.onSendMessage = reasonOnly;
    table.onReceiveMessage = onReceiveMessage;
    table.onReceiveMessageVersion = onReceiveMessageVersion;
    table.onGetMessageVersion = onGetMessageVersion;
    table.onSyncMessage = withText;
    table.onUploadFile = withNumber;
    table.onDownloadFile = withNumber;
    // A push, not a result: complete() forgets a request at its first answer, while progress may
    // be told many times before onUploadFile or onDownloadFile ends the transfer.
    table.onFileProgress = onFileProgress;
    table.onCreateGroup = withText;
    table.onDismissGroup = reasonOnly;
    table.onQuitGroup = reasonOnly;
    table.onJoinGroup = reasonOnly;
    table.onReplyRequestJoinGroup = reasonOnly;
    table.onInviteJoinGroup = reasonOnly;
    table.onReplyInviteJoinGroup = reasonOnly;
    table.onQueryOwnGroup = withText;
    table.onQueryGroupDetail = withText;
    table.onModifyGroup = reasonOnly;
    table.onSearchPublicGroup = withText;
    table.onQueryGroupMember = withText;
    table.onDeleteGroupMember = reasonOnly;
    table.onQueryGroupMemberCard = withText;
    table.onModifyGroupMemberCard = reasonOnly;
    table.onForbidMemberSpeakGroup = reasonOnly;
    table.onSetGroupMessageRule = reasonOnly;
    table.onSendZkqMessage = reasonOnly;
    table.onReceiveZkqMessage = onReceiveZkqMessage;
    table.onReceiveZkqCmdMessage = onReceiveZkqCmdMessage;
    table.onMakeCallBack = reasonOnly;
    table.onIncomingCallReceived = onIncomingCallReceived;
    table.onCallProceeding = onCallProceeding;
    table.onCallAlerting = onCallAlerting;
    table.onCallAnswered = onCallAnswered;
    table.onCallReleased = onCallReleased;
    table.onDtmfReceived = onDtmfReceived;
    table.onRemoteVideoRatioChanged = onRemoteVideoRatioChanged;
    table.onReceiveMultimediaMeetingMessage = onMeetingNotice;
    table.onCreateMultimediaMeeting = withText;
    table.onQueryMeetingMembers = withText;
    table.onDismissMultiMediaMeeting = reasonOnly;
    table.onQueryMultiMediaMeetings = withText;
    table.onDeleteMemberMultiMediaMeeting = reasonOnly;
    table.onInviteJoinVoiceMultiMediaMeeting = reasonOnly;
    table.onCreateInterphoneMeeting = withText;
    table.onControlInterphoneMic = withText;
    return table;
}

}  // namespace

namespace CallbackBridge {

// Built at the first call, which the language makes safe across threads, and the same object for
// the rest of the process, so the reference may be kept.
const KWBCallbackInterface& table() {
    static const KWBCallbackInterface callbacks = makeTable();
    return callbacks;
}

// Replaces whichever facade was attached. Work already queued for the earlier one still runs on
// that one, as each piece holds its own weak pointer.
void attach(const std::shared_ptr<FacadeContext>& context) {
    platform::MutexLock lock(g_attached.mutex);
    g_attached.context = context;
}

// Clears whichever facade is attached, so it has to come before the next attach(), not after it.
// It stops new work only: what is already queued still runs while the facade lives.
void detach() {
    platform::MutexLock lock(g_attached.mutex);
    g_attached.context.reset();
}

}  // namespace CallbackBridge

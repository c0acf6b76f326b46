/*
 * Turns the library's callbacks into a log that tests can search and wait on. The table's slots
 * are plain function pointers without a context argument, so the functions behind them reach their
 * target through the one shared SlotRecorder. Most pack their arguments into the same five values
 * (slot name, client number, reason, version and text), which lets a single pair of waitFor
 * functions serve them. One lock guards the calls and the trace lines, and each addition wakes the
 * waiters, which search from the start and so also find what came before they began. Tests must
 * clear the recorder between runs, as its contents last as long as the process.
 */
#include "tests/servicecore/ClientHarness.h"

#include <algorithm>

namespace {
SlotRecorder& rec() { return SlotRecorder::shared(); }

// The text is copied into the record, so a test can read it after the library has released its own
// buffer.
void onConnect(std::uint32_t clientNo, std::uint32_t reason, const char* json) {
    rec().record({"onConnect", clientNo, reason, 0, json});
}
void onLogOut(std::uint32_t clientNo, std::uint32_t reason) { rec().record({"onLogOut", clientNo, reason, 0, ""}); }
void onSendMessage(std::uint32_t clientNo, std::uint32_t reason) {
    rec().record({"onSendMessage", clientNo, reason, 0, ""});
}
// Client number and reason stay 0 because a received message answers no request; a test finds it
// by slot name or by version.
void onReceiveMessage(std::uint64_t version, const char* json) {
    rec().record({"onReceiveMessage", 0, 0, version, json});
}
void onReceiveMessageVersion(std::uint64_t version) { rec().record({"onReceiveMessageVersion", 0, 0, version, ""}); }
// Trace lines go to a list of their own, so they do not turn up among the calls or in their
// counts.
void onPrintLog(const char* line) { rec().recordTrace(line); }
// The one slot here that answers the library: it hands over the version a test has stored and
// records nothing.
void onGetMessageVersion(std::uint64_t* version) { *version = rec().storedVersion; }
void onSyncMessage(std::uint32_t clientNo, std::uint32_t reason, const char* json) {
    rec().record({"onSyncMessage", clientNo, reason, 0, json});
}
// The deadline as the version, the other values as text.
void onReceiveServerEnableTrace(std::uint32_t enable, std::int32_t level, std::int32_t policy, std::int64_t deadline) {
    // The cast makes a negative deadline a huge version, -1 becoming 18446744073709551615, so a
    // test has to cast it back before comparing.
    rec().record(
        {"onReceiveServerEnableTrace", 0, 0, static_cast<std::uint64_t>(deadline),
         "enable=" + std::to_string(enable) + ",level=" + std::to_string(level) + ",policy=" + std::to_string(policy)});
}
// Calls: the call id as the text, the call type or reason as the reason,
// the caller or digit after the call id.
void onIncomingCallReceived(std::int32_t callType, const char* callId, const char* caller) {
    // The text comes out as call-1,alice for a call id of call-1 and a caller of alice.
    rec().record(
        {"onIncomingCallReceived", 0, static_cast<std::uint32_t>(callType), 0, std::string(callId) + "," + caller});
}
void onCallProceeding(const char* callId) { rec().record({"onCallProceeding", 0, 0, 0, callId}); }
void onCallAlerting(const char* callId) { rec().record({"onCallAlerting", 0, 0, 0, callId}); }
void onCallAnswered(const char* callId) { rec().record({"onCallAnswered", 0, 0, 0, callId}); }
void onCallReleased(const char* callId, std::uint32_t reason) {
    rec().record({"onCallReleased", 0, reason, 0, callId});
}
void onDtmfReceived(const char* callId, char digit) {
    // The digit is appended as a character, so call-1 and 5 give call-1,5.
    rec().record({"onDtmfReceived", 0, 0, 0, std::string(callId) + "," + digit});
}

// The slots of the profile, customer-service, group and meeting results,
// recorded under their names.
template <std::size_t N>
struct SlotName {
    // Lets a string literal serve as a template argument, which a literal cannot do directly. All
    // N characters are copied, the terminating zero among them, so text can be used as a C string.
    constexpr SlotName(const char (&name)[N]) { std::copy_n(name, N, text); }
    char text[N];
};
// Each name produces a function of its own with the name built in, as the slot's signature offers
// no place to pass it. This form is for results without text; textResult below adds it.
template <SlotName name>
void result(std::uint32_t clientNo, std::uint32_t reason) {
    rec().record({name.text, clientNo, reason, 0, ""});
}
template <SlotName name>
void textResult(std::uint32_t clientNo, std::uint32_t reason, const char* text) {
    rec().record({name.text, clientNo, reason, 0, text});
}
// The notice kind or event in place of the client number.
template <SlotName name>
void notice(std::uint32_t kind, const char* json) {
    // With the kind in the client number's place, waitFor with a slot name and a kind finds the
    // notice.
    rec().record({name.text, kind, 0, 0, json});
}
void onSetPersonInfo(std::uint32_t clientNo, std::uint32_t reason, std::uint64_t version) {
    rec().record({"onSetPersonInfo", clientNo, reason, version, ""});
}
void onReceiveZkqMessage(std::uint64_t version, const char* json) {
    rec().record({"onReceiveZkqMessage", 0, 0, version, json});
}

// Transfers: the offset or bytes done in version, the total or port in text.
template <SlotName name>
void transfer(std::uint32_t clientNo, std::uint32_t reason, std::uint32_t offset) {
    // The version field is 64 bits wide, so the 32-bit offset fits without loss.
    rec().record({name.text, clientNo, reason, offset, ""});
}

void addTransferSlots(KWBCallbackInterface& table) {
    table.onUploadFile = transfer<"onUploadFile">;
    table.onDownloadFile = transfer<"onDownloadFile">;
    table.onDownloadServerFile = transfer<"onDownloadServerFile">;
    table.onUploadLogFile = result<"onUploadLogFile">;
    // A lambda without captures converts to the plain function pointer the slot needs. For 10 of
    // 50 bytes it records version 10 and the text 50.
    table.onFileProgress = [](std::uint32_t clientNo, std::uint32_t done, std::uint32_t total) {
        rec().record({"onFileProgress", clientNo, 0, done, std::to_string(total)});
    };
    table.onChoiceLvsIP = [](const char* host, std::int32_t port) {
        // Here the port is in the version and the host is the text.
        rec().record({"onChoiceLvsIP", 0, 0, static_cast<std::uint64_t>(port), host});
    };
}

// The literal has to match the member's name by hand. A misspelt one still compiles, but a test
// waiting for the right name would then time out.
void addRequestFamilySlots(KWBCallbackInterface& table) {
    table.onReportDevice = result<"onReportDevice">;
    table.onSetPersonInfo = onSetPersonInfo;
    table.onGetPersonInfo = textResult<"onGetPersonInfo">;
    table.onCreateGroup = textResult<"onCreateGroup">;
    table.onDismissGroup = result<"onDismissGroup">;
    table.onQuitGroup = result<"onQuitGroup">;
    table.onJoinGroup = result<"onJoinGroup">;
    table.onReplyRequestJoinGroup = result<"onReplyRequestJoinGroup">;
    table.onInviteJoinGroup = result<"onInviteJoinGroup">;
    table.onReplyInviteJoinGroup = result<"onReplyInviteJoinGroup">;
    table.onQueryOwnGroup = textResult<"onQueryOwnGroup">;
    table.onQueryGroupDetail = textResult<"onQueryGroupDetail">;
    table.onModifyGroup = result<"onModifyGroup">;
    table.onSearchPublicGroup = textResult<"onSearchPublicGroup">;
    table.onQueryGroupMember = textResult<"onQueryGroupMember">;
    table.onDeleteGroupMember = result<"onDeleteGroupMember">;
    table.onQueryGroupMemberCard = textResult<"onQueryGroupMemberCard">;
    table.onModifyGroupMemberCard = result<"onModifyGroupMemberCard">;
    table.onForbidMemberSpeakGroup = result<"onForbidMemberSpeakGroup">;
    table.onSetGroupMessageRule = result<"onSetGroupMessageRule">;
    table.onSendZkqMessage = result<"onSendZkqMessage">;
    table.onReceiveZkqMessage = onReceiveZkqMessage;
    table.onReceiveZkqCmdMessage = notice<"onReceiveZkqCmdMessage">;
    table.onMakeCallBack = result<"onMakeCallBack">;
    table.onReceiveMultimediaMeetingMessage = notice<"onReceiveMultimediaMeetingMessage">;
    table.onCreateMultimediaMeeting = textResult<"onCreateMultimediaMeeting">;
    table.onQueryMeetingMembers = textResult<"onQueryMeetingMembers">;
    table.onDismissMultiMediaMeeting = result<"onDismissMultiMediaMeeting">;
    table.onQueryMultiMediaMeetings = textResult<"onQueryMultiMediaMeetings">;
    table.onDeleteMemberMultiMediaMeeting = result<"onDeleteMemberMultiMediaMeeting">;
    table.onInviteJoinVoiceMultiMediaMeeting = result<"onInviteJoinVoiceMultiMediaMeeting">;
    table.onCreateInterphoneMeeting = textResult<"onCreateInterphoneMeeting">;
    table.onControlInterphoneMic = textResult<"onControlInterphoneMic">;
}
}  // namespace

SlotRecorder& SlotRecorder::shared() {
    // Created on first use and shared by all callers; C++ makes this initialisation safe when
    // several threads arrive at once.
    static SlotRecorder recorder;
    return recorder;
}

KWBCallbackInterface SlotRecorder::table() {
    // The braces set all members to null first, so a slot not assigned below stays null and does
    // not hold a stray pointer.
    KWBCallbackInterface table{};
    table.onPrintLog = onPrintLog;
    table.onConnect = onConnect;
    table.onLogOut = onLogOut;
    table.onSendMessage = onSendMessage;
    table.onReceiveMessage = onReceiveMessage;
    table.onReceiveMessageVersion = onReceiveMessageVersion;
    table.onGetMessageVersion = onGetMessageVersion;
    table.onSyncMessage = onSyncMessage;
    table.onReceiveServerEnableTrace = onReceiveServerEnableTrace;
    table.onIncomingCallReceived = onIncomingCallReceived;
    table.onCallProceeding = onCallProceeding;
    table.onCallAlerting = onCallAlerting;
    table.onCallAnswered = onCallAnswered;
    table.onCallReleased = onCallReleased;
    table.onDtmfReceived = onDtmfReceived;
    addRequestFamilySlots(table);
    addTransferSlots(table);
    return table;
}

// Appends in order of arrival, which the searches rely on to return the oldest match. All waiters
// are woken, since each may be looking for a different call.
void SlotRecorder::record(SlotCall call) {
    std::lock_guard guard(lock_);
    calls_.push_back(std::move(call));
    changed_.notify_all();
}

void SlotRecorder::recordTrace(const char* line) {
    std::lock_guard guard(lock_);
    traceLines_.emplace_back(line);
    changed_.notify_all();
}

// The condition is checked before the first sleep, so a line already recorded returns at once.
// False means that the time ran out.
bool SlotRecorder::waitForTraceLine(const std::string& text, int timeoutMs) {
    std::unique_lock guard(lock_);
    return changed_.wait_for(guard, std::chrono::milliseconds(timeoutMs), [&] {
        return std::any_of(traceLines_.begin(), traceLines_.end(),
                           [&](const std::string& line) { return line.find(text) != std::string::npos; });
    });
}

std::size_t SlotRecorder::traceLinesWith(const std::string& text) const {
    std::lock_guard guard(lock_);
    std::size_t n = 0;
    // Counts lines and not occurrences: a line that holds the text twice adds one.
    for (const std::string& line : traceLines_) n += line.find(text) != std::string::npos ? 1 : 0;
    return n;
}

void SlotRecorder::clear() {
    std::lock_guard guard(lock_);
    calls_.clear();
    traceLines_.clear();
    // Reset as well, so a version stored by one test is not handed to the library in the next.
    storedVersion = 0;
}

// Returns a copy made under the lock, so a test can walk through it while callbacks go on adding
// calls.
std::vector<SlotCall> SlotRecorder::calls() const {
    std::lock_guard guard(lock_);
    return calls_;
}

// Returns the oldest match, or a default SlotCall when the time runs out, so callers must check
// the slot or the reason. The match function runs with the lock held and must not call the
// recorder's own locking methods.
SlotCall SlotRecorder::waitFor(const std::function<bool(const SlotCall&)>& match, int timeoutMs) {
    std::unique_lock guard(lock_);
    SlotCall found;
    changed_.wait_for(guard, std::chrono::milliseconds(timeoutMs), [&] {
        for (const SlotCall& call : calls_) {
            if (match(call)) {
                // Copied while the lock is held, because a later push_back may move the elements
                // of the vector.
                found = call;
                return true;
            }
        }
        return false;
    });
    return found;
}

SlotCall SlotRecorder::waitFor(const std::string& slot, std::uint32_t clientNo, int timeoutMs) {
    // Calls with reason 100 are passed over: if a slot reports 100 and then 200 for the same
    // number, the one returned is 200. To see a 100, a test has to use the form with a match
    // function.
    return waitFor([&](const SlotCall& c) { return c.slot == slot && c.clientNo == clientNo && c.reason != 100; },
                   timeoutMs);
}

// Takes in all client numbers and reasons, also the 100 that waitFor skips.
std::size_t SlotRecorder::count(const std::string& slot) const {
    std::lock_guard guard(lock_);
    std::size_t n = 0;
    for (const SlotCall& call : calls_) n += call.slot == slot ? 1 : 0;
    return n;
}

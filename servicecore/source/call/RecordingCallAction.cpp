/*
 * Turns each interface call into one line of text, appended through record() to a list that
 * operations() hands out as a copy. The list, the local IP and the id counter share lock_, which
 * is held for short scopes, so calls may come from several threads. No call work is done:
 * arguments are formatted and dropped, apart from the local IP, which goes into later call ids.
 */
#include "servicecore/source/call/RecordingCallAction.h"

void RecordingCallAction::record(std::string line) {
    platform::MutexLock guard(lock_);
    operations_.push_back(std::move(line));
}

std::vector<std::string> RecordingCallAction::operations() const {
    platform::MutexLock guard(lock_);
    return operations_;
}

void RecordingCallAction::Start() { record("Start()"); }

// Keeps the length alone; the frame's bytes are not read.
void RecordingCallAction::OnIncomingCallFrame(const std::uint8_t*, std::size_t length) {
    record("OnIncomingCallFrame(" + std::to_string(length) + ")");
}

void RecordingCallAction::PostCallEvent(const std::string& callId, int event) {
    record("PostCallEvent(" + callId + "," + std::to_string(event) + ")");
}

void RecordingCallAction::SetLocalAccount(const std::string& userName) { record("SetLocalAccount(" + userName + ")"); }

void RecordingCallAction::SetSecondLocalAccount(const std::string& userName) {
    record("SetSecondLocalAccount(" + userName + ")");
}

void RecordingCallAction::SetLocalIp(const std::string& localIp) {
    {
        platform::MutexLock guard(lock_);
        localIp_ = localIp;
    }
    // record() takes lock_ itself, so the scope above has to end first.
    record("SetLocalIp(" + localIp + ")");
}

void RecordingCallAction::SetMediaTrace(bool enabled, const std::string& mediaLogPath) {
    record("SetMediaTrace(" + std::to_string(enabled ? 1 : 0) + "," + mediaLogPath + ")");
}

std::string RecordingCallAction::NewCallId() {
    std::string id;
    {
        platform::MutexLock guard(lock_);
        // The counter is raised before use, so the first id is "call1@" followed by the IP last
        // set, or "call1@" alone before SetLocalIp.
        id = "call" + std::to_string(++callCounter_) + "@" + localIp_;
    }
    record("NewCallId()");
    return id;
}

void RecordingCallAction::MakeCall(const std::string& callId, int callType, const std::string& called) {
    record("MakeCall(" + callId + "," + std::to_string(callType) + "," + called + ")");
}

void RecordingCallAction::AlertingCall(const std::string& callId) { record("AlertingCall(" + callId + ")"); }

void RecordingCallAction::AcceptCall(const std::string& callId) { record("AcceptCall(" + callId + ")"); }

void RecordingCallAction::ReleaseCall(const std::string& callId) { record("ReleaseCall(" + callId + ")"); }

int RecordingCallAction::SendDTMF(const std::string& callId, char digit) {
    // The digit goes in as a character; std::to_string would turn '5' into "53".
    record("SendDTMF(" + callId + "," + std::string(1, digit) + ")");
    return 0;
}

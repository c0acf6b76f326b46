/*
 * Runs the two ends of a call and the service between them. A party turns its core's callbacks
 * into text notes, which a test waits for or counts. A frame that a party's core sends reaches its
 * fake service, whose handler queues it for the router's own thread; that thread decides by call
 * id who gets it and pushes it through the other party's service. Each class guards its shared
 * state with one mutex and signals changes on one condition variable.
 */
#include "tests/support/callpair/CallPair.h"

#include <chrono>
#include <ctime>
#include <utility>

#include "tcp/exosip/source/os_time.h"
#include "wire/MsgLiteBuffer.h"
#include "servicecore/source/NetworkTypes.h"

namespace {

constexpr const char* kPassword = "pass-word";
constexpr const char* kAppId = "ward-app";
constexpr std::uint32_t kCallFrame = 127;
// Wire callevents the router reads or makes.
constexpr std::uint32_t kInvite = 1, kOk = 4, kBye = 7, kCancel = 8, kRefuse = 10;

CallEventDataInner callEvent(std::uint32_t callevent, const std::string& callId) {
    CallEventDataInner event;
    event.set_callevent(callevent);
    event.set_callid(callId);
    return event;
}

}  // namespace

CallParty::CallParty(std::string name) : account(std::move(name)) {}

// Stopping in the body matters: core is declared before the mutex and the notes, so it would
// otherwise be destroyed after them, while its callbacks could still call note().
CallParty::~CallParty() { stop(); }

void CallParty::stop() {
    core.reset();
    fake.stop();
}

// The service starts first because its port is needed for the core's address, and the account is
// installed before the login asks for it. A zero from login is not yet the outcome: that comes
// through onConnect, whose reason 200 becomes the note "connect(200)" awaited at the end.
bool CallParty::signIn() {
    const int port = fake.start();
    logins.addAccount(account, {kPassword, "token-" + account, kAppId});
    logins.install(fake);
    DravikCoreCallbacks callbacks;
    callbacks.onConnect = [this](std::uint32_t, std::uint32_t reason, const char*) {
        note("connect(" + std::to_string(reason) + ")");
    };
    callbacks.onIncomingCallReceived = [this](std::int32_t type, const char* callId, const char* caller) {
        note("incoming(" + std::to_string(type) + "," + callId + "," + caller + ")");
    };
    callbacks.onCallProceeding = [this](const char* callId) { note(std::string("proceeding(") + callId + ")"); };
    callbacks.onCallAlerting = [this](const char* callId) { note(std::string("alerting(") + callId + ")"); };
    callbacks.onCallAnswered = [this](const char* callId) { note(std::string("answered(") + callId + ")"); };
    callbacks.onCallReleased = [this](const char* callId, std::uint32_t reason) {
        note(std::string("released(") + callId + "," + std::to_string(reason) + ")");
    };
    callbacks.onDtmfReceived = [this](const char* callId, char digit) {
        note(std::string("dtmf(") + callId + "," + digit + ")");
    };
    core = std::make_unique<DravikCore>(std::move(callbacks), CallEnvironment{media, clock});
    if (core->Start() != 0) return false;
    core->callAction().Run();
    core->setServiceAddress("test-1.0", "127.0.0.1", port);
    core->connection().dravik_core_set_login_requested(true);
    std::uint32_t clientNo = 0;
    char timestamp[15];
    os_timestamp_string(timestamp);
    if (core->login(clientNo, account.c_str(), kPassword, kAppId, 3, 1, ("device-" + account).c_str(), NETWORK_WIFI, 1,
                    timestamp) != 0) {
        return false;
    }
    return waitForNote("connect(200)");
}

std::string CallParty::placeCall(int callType, const std::string& called) {
    const std::string callId = calls().NewCallId();
    calls().makeCall(callId, callType, called);
    return callId;
}

void CallParty::note(std::string line) {
    std::lock_guard guard(lock_);
    notes_.push_back(std::move(line));
    changed_.notify_all();
}

std::vector<std::string> CallParty::notes() const {
    std::lock_guard guard(lock_);
    return notes_;
}

// Looks through all notes made so far, so one made before the call counts at once. To see a second
// identical note, compare countOf instead.
bool CallParty::waitForNote(const std::string& wanted, int timeoutMs) const {
    std::unique_lock guard(lock_);
    return changed_.wait_for(guard, std::chrono::milliseconds(timeoutMs), [&] {
        for (const std::string& seen : notes_) {
            if (seen == wanted) return true;
        }
        return false;
    });
}

std::size_t CallParty::countOf(const std::string& wanted) const {
    std::lock_guard guard(lock_);
    std::size_t count = 0;
    for (const std::string& seen : notes_) count += seen == wanted ? 1 : 0;
    return count;
}

// A party's index in parties_ stands for it in the queue, the calls and the records. Each party
// counts as signed in from the start, whatever its core has done, until setSignedIn says
// otherwise.
CallRouter::CallRouter(std::vector<CallParty*> parties)
    : parties_(std::move(parties)), signedIn_(parties_.size(), true) {
    for (std::size_t i = 0; i < parties_.size(); ++i) {
        // The handler only queues the frame and acknowledges it; routing is left to the router's
        // thread. It captures this, so the router must outlive the call frames its parties send.
        parties_[i]->fake.respond(kCallFrame, [this, i](const fakeim::Received& request) {
            std::lock_guard guard(lock_);
            queue_.push_back({i, request.plainData});
            ++taken_;
            changed_.notify_all();
            return std::vector<fakeim::Reply>{fakeim::Reply{}};
        });
    }
    thread_ = std::thread([this] { run(); });
}

// The flag is set under the lock, so the thread cannot miss it between its test and its wait.
// Frames still queued are dropped.
CallRouter::~CallRouter() {
    {
        std::lock_guard guard(lock_);
        stopping_ = true;
        changed_.notify_all();
    }
    thread_.join();
}

// Affects later invites only; calls already known go on. The party must be one of the router's,
// since indexOf gives an index past the end for a stranger.
void CallRouter::setSignedIn(const CallParty& party, bool signedIn) {
    std::lock_guard guard(lock_);
    signedIn_[indexOf(party)] = signedIn;
}

// For a call from party 0 to party 1 that still rings, dropping 0 sends 1 a cancel (8), and
// dropping 1 sends 0 a refusal (10) with cause 480; once answered, either drop sends a BYE (7).
// The party still counts as signed in afterwards, so a test that wants its invites refused also
// calls setSignedIn.
void CallRouter::dropConnection(CallParty& party) {
    const std::size_t dropped = indexOf(party);
    party.fake.dropConnections();
    std::vector<std::pair<std::size_t, CallEventDataInner>> told;
    {
        std::lock_guard guard(lock_);
        for (auto it = calls_.begin(); it != calls_.end();) {
            const Call& call = it->second;
            if (call.caller != dropped && call.called != dropped) {
                ++it;
                continue;
            }
            const std::size_t peer = call.caller == dropped ? call.called : call.caller;
            // A talking call ends with BYE; a ringing one is cancelled by
            // its caller or refused by its callee.
            std::uint32_t callevent = kBye;
            if (!call.answered) callevent = call.caller == dropped ? kCancel : kRefuse;
            CallEventDataInner event = callEvent(callevent, it->first);
            if (callevent == kRefuse) event.set_cause("480");
            told.emplace_back(peer, std::move(event));
            it = calls_.erase(it);
        }
    }
    // Delivered after the lock is released, because deliver takes the same non-recursive mutex.
    for (const auto& [peer, event] : told) deliver(peer, event);
}

// Includes the events the router made itself, such as refusals and the BYE after a drop.
std::vector<std::uint32_t> CallRouter::deliveredTo(const CallParty& party, const std::string& callId) const {
    const std::size_t to = indexOf(party);
    std::lock_guard guard(lock_);
    std::vector<std::uint32_t> out;
    for (const auto& [index, event] : delivered_) {
        if (index == to && event.callid() == callId) out.push_back(event.callevent());
    }
    return out;
}

// A frame is noted before its fate is decided, so true does not mean the peer has it; settle()
// covers that. A payload that cannot be parsed is not noted.
bool CallRouter::waitForFrame(const CallParty& from, const std::string& callId, int timeoutMs) {
    const std::pair<std::size_t, std::string> wanted(indexOf(from), callId);
    std::unique_lock guard(lock_);
    return changed_.wait_for(guard, std::chrono::milliseconds(timeoutMs), [&] {
        for (const auto& seen : seen_) {
            if (seen == wanted) return true;
        }
        return false;
    });
}

// A frame counts as handled only after route returns: with three taken and the third still being
// routed, handled_ is 2 and this waits. It is true at once when nothing was taken, and false on
// time-out. Passed on means pushed to the peer's service, not yet acted on by its core.
bool CallRouter::settle(int timeoutMs) {
    std::unique_lock guard(lock_);
    return changed_.wait_for(guard, std::chrono::milliseconds(timeoutMs), [&] { return handled_ == taken_; });
}

void CallRouter::run() {
    std::unique_lock guard(lock_);
    while (true) {
        changed_.wait(guard, [&] { return stopping_ || !queue_.empty(); });
        if (stopping_) return;
        Frame frame = std::move(queue_.front());
        queue_.pop_front();
        // The lock is released while routing, since route and deliver take it themselves and the
        // handlers must be able to queue more frames.
        guard.unlock();
        route(frame);
        guard.lock();
        ++handled_;
        changed_.notify_all();
    }
}

void CallRouter::route(const Frame& frame) {
    CallEventDataInner event;
    if (MsgLiteBuffer::Parse(&event, frame.payload) != 0) return;
    std::size_t to = parties_.size();
    {
        std::lock_guard guard(lock_);
        seen_.emplace_back(frame.from, event.callid());
        auto call = calls_.find(event.callid());
        if (event.callevent() == kInvite) {
            // An invite that repeats a known call id is dropped, so the first caller and called
            // party stay fixed.
            if (call != calls_.end()) return;
            std::size_t called = parties_.size();
            for (std::size_t i = 0; i < parties_.size(); ++i) {
                if (parties_[i]->account == event.called()) called = i;
            }
            // An unknown account gives cause 404, a signed-out party 480. The refusal goes back to
            // the sender and the call is not stored, so later frames with its id are dropped.
            if (called == parties_.size() || !signedIn_[called]) {
                CallEventDataInner refusal = callEvent(kRefuse, event.callid());
                refusal.set_cause(called == parties_.size() ? "404" : "480");
                to = frame.from;
                event = refusal;
            } else {
                calls_[event.callid()] = Call{frame.from, called};
                // Both fields name the caller, the called one for the called side.
                event.set_caller(parties_[frame.from]->account);
                event.set_called(parties_[frame.from]->account);
                to = called;
            }
        } else {
            if (call == calls_.end()) return;
            if (frame.from != call->second.caller && frame.from != call->second.called) return;
            to = frame.from == call->second.caller ? call->second.called : call->second.caller;
            // This flag decides whether a later drop ends the call with a BYE or as a ringing one.
            // The entry stays after a BYE, so frames that follow it are still passed on.
            if (event.callevent() == kOk) call->second.answered = true;
        }
    }
    deliver(to, event);
}

void CallRouter::deliver(std::size_t to, const CallEventDataInner& event) {
    {
        // Recorded before the push, so deliveredTo already shows an event by the time the party
        // can react to it.
        std::lock_guard guard(lock_);
        delivered_.emplace_back(to, event);
    }
    MsgLiteBuffer payload;
    MsgLiteBuffer::Serialize(&payload, &event);
    parties_[to]->fake.push(kCallFrame, payload.str());
}

// Compares addresses, not accounts. For a stranger it returns parties_.size(), which matches no
// record in deliveredTo or waitForFrame.
std::size_t CallRouter::indexOf(const CallParty& party) const {
    for (std::size_t i = 0; i < parties_.size(); ++i) {
        if (parties_[i] == &party) return i;
    }
    return parties_.size();
}

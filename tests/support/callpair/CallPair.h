#pragma once
// Two service cores in one process, each signed in to a fake IM service of
// its own with a recording media layer and a test clock, and a router
// between the two services that carries call frames the way the IM service
// does: it acknowledges each frame (the fake's default reply, 200), passes
// an invite to the party whose account it names, naming the caller in both
// its caller and its called field (refused at once with 480 when that party
// is signed out), later events by call id to the other
// party, and drops frames of calls it does not know or from non-parties.
// A party that drops off leaves its peer a BYE, a cancel or a refusal.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "CallEventData.pb.h"
#include "media/RecordingMediaLayer.h"
#include "servicecore/source/call/CallClock.h"
#include "servicecore/source/servicecore.h"
#include "tests/support/fakeim/FakeImService.h"
#include "tests/support/fakeim/FakeLoginService.h"

// One signed-in client: its service, core, media layer, clock and the
// notes of its callbacks ("incoming(0,id,caller)", "alerting(id)",
// "released(id,reason)", "dtmf(id,5)", "connect(200)", ...).
class CallParty {
public:
    explicit CallParty(std::string account);
    ~CallParty();
    CallParty(const CallParty&) = delete;
    CallParty& operator=(const CallParty&) = delete;

    // Starts the service and the core and signs in; false when the login
    // is not answered with 200.
    bool signIn();

    std::string placeCall(int callType, const std::string& called);
    CallActionInterface& calls() { return core->callAction(); }

    std::vector<std::string> notes() const;
    bool waitForNote(const std::string& note, int timeoutMs = 5000) const;
    // The number of times the note was made.
    std::size_t countOf(const std::string& note) const;
    // Ends the core, then the service.
    void stop();

    const std::string account;
    fakeim::FakeImService fake;
    fakeim::FakeLoginService logins;
    std::shared_ptr<RecordingMediaLayer> media = std::make_shared<RecordingMediaLayer>();
    std::shared_ptr<ManualCallClock> clock = std::make_shared<ManualCallClock>();
    std::unique_ptr<DravikCore> core;

private:
    void note(std::string line);

    mutable std::mutex lock_;
    mutable std::condition_variable changed_;
    std::vector<std::string> notes_;
};

class CallRouter {
public:
    // Installs itself on the parties' services; call before they sign in.
    explicit CallRouter(std::vector<CallParty*> parties);
    ~CallRouter();
    CallRouter(const CallRouter&) = delete;
    CallRouter& operator=(const CallRouter&) = delete;

    // A signed-out party's invites are refused with 480.
    void setSignedIn(const CallParty& party, bool signedIn);
    // Drops the party's connection and tells the peers of its calls.
    void dropConnection(CallParty& party);
    // The callevents passed on to a party for a call, oldest first.
    std::vector<std::uint32_t> deliveredTo(const CallParty& party, const std::string& callId) const;
    // Waits for a frame of the call id from the party (passed on or not).
    bool waitForFrame(const CallParty& from, const std::string& callId, int timeoutMs = 5000);
    // Returns once every frame taken so far has been passed on or dropped.
    bool settle(int timeoutMs = 5000);

private:
    struct Call {
        std::size_t caller;
        std::size_t called;
        bool answered = false;
    };
    struct Frame {
        std::size_t from;
        std::string payload;
    };

    void run();
    void route(const Frame& frame);
    void deliver(std::size_t to, const CallEventDataInner& event);
    std::size_t indexOf(const CallParty& party) const;

    std::vector<CallParty*> parties_;
    mutable std::mutex lock_;
    std::condition_variable changed_;
    std::deque<Frame> queue_;
    std::size_t taken_ = 0;
    std::size_t handled_ = 0;
    bool stopping_ = false;
    std::vector<bool> signedIn_;
    std::map<std::string, Call> calls_;
    std::vector<std::pair<std::size_t, std::string>> seen_;  // sender and call id
    std::vector<std::pair<std::size_t, CallEventDataInner>> delivered_;
    std::thread thread_;
};

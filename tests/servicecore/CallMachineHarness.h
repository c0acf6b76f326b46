#pragma once
// One call state machine on a test link: the frames it queues are decoded
// and kept, its notifications recorded, its wake-up is a signal of its own;
// the media layer records and the clock moves when told. The test plays the
// service and the peer by handing the machine received frames.

#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "CallEventData.pb.h"
#include "media/RecordingMediaLayer.h"
#include "servicecore/source/ReqMessage.h"
#include "servicecore/source/call/CallClock.h"
#include "servicecore/source/call/CallCoreLink.h"
#include "servicecore/source/call/RVCallStateMachine.h"
#include "tcp/exosip/source/WakeEvent.h"
#include "tests/servicecore/CallTestKit.h"

class CallTestLink : public CallCoreLink {
public:
    std::uint32_t GetClientNo() override {
        std::lock_guard guard(lock_);
        return ++clientNo_;
    }
    int PutReqMessage(const ReqMessage& record) override {
        std::lock_guard guard(lock_);
        if (refuseFrames) return 171144;
        frames_.push_back(calltest::eventOf(record));
        records_.push_back(record);
        changed_.notify_all();
        return 0;
    }
    int tool_call_select(long seconds, long microseconds) override {
        return wakeUp_.wait(pollTimeoutMs(seconds, microseconds));
    }
    void tool_call_wakeup() override { wakeUp_.wake(); }

    void onIncomingCallReceived(int callType, const std::string& callId, const std::string& caller) override {
        note("incoming(" + std::to_string(callType) + "," + callId + "," + caller + ")");
    }
    void onCallProceeding(const std::string& callId) override { note("proceeding(" + callId + ")"); }
    void onCallAlerting(const std::string& callId) override { note("alerting(" + callId + ")"); }
    void onCallAnswered(const std::string& callId) override { note("answered(" + callId + ")"); }
    void onCallReleased(const std::string& callId, std::uint32_t reason) override {
        note("released(" + callId + "," + std::to_string(reason) + ")");
    }
    void onDtmfReceived(const std::string& callId, char digit) override {
        note("dtmf(" + callId + "," + std::string(1, digit) + ")");
    }

    // Frames other than the barrier replies, oldest first.
    std::vector<CallEventDataInner> frames() const {
        std::lock_guard guard(lock_);
        std::vector<CallEventDataInner> out;
        for (const auto& frame : frames_) {
            if (frame.callid().rfind("barrier-", 0) != 0) out.push_back(frame);
        }
        return out;
    }
    std::vector<ReqMessage> records() const {
        std::lock_guard guard(lock_);
        return records_;
    }
    std::vector<std::string> notes() const {
        std::lock_guard guard(lock_);
        return notes_;
    }
    void clear() {
        std::lock_guard guard(lock_);
        frames_.clear();
        records_.clear();
        notes_.clear();
    }
    // Checks on every recorded frame or note, and every few milliseconds.
    bool waitFor(const std::function<bool()>& done, int timeoutMs = 5000) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (!done()) {
            if (std::chrono::steady_clock::now() >= deadline) return false;
            std::unique_lock guard(lock_);
            changed_.wait_for(guard, std::chrono::milliseconds(5));
        }
        return true;
    }
    bool sawFrame(std::uint32_t callevent, const std::string& callId) const {
        std::lock_guard guard(lock_);
        for (const auto& frame : frames_) {
            if (frame.callevent() == callevent && frame.callid() == callId) return true;
        }
        return false;
    }

    bool refuseFrames = false;  // set before the machine runs

private:
    void note(std::string line) {
        std::lock_guard guard(lock_);
        notes_.push_back(std::move(line));
        changed_.notify_all();
    }

    WakeSignal wakeUp_;
    mutable std::mutex lock_;
    std::condition_variable changed_;
    std::uint32_t clientNo_ = 0;
    std::vector<CallEventDataInner> frames_;
    std::vector<ReqMessage> records_;
    std::vector<std::string> notes_;
};

class CallMachineHarness {
public:
    // Local ports of a range of this process's own, so that test processes
    // running side by side do not meet.
    static int firstPortOfProcess() { return 20000 + 2 * static_cast<int>((getpid() * 7) % 4000); }

    CallMachineHarness()
        : firstPort(firstPortOfProcess()),
          machine(std::make_unique<RVCallStateMachine>(link, media, clock, LocalPortPool(firstPort, 50))) {
        machine->setAccount("alice");
        machine->setDisplayNumber("alice");
        machine->setLocalAddress("10.0.0.1");
    }

    // Runs the machine, starts its media as its first call would, and
    // forgets the media calls of both.
    void start() {
        machine->Run();
        machine->startMedia();
        media->clearCalls();
    }

    // Hands the machine a frame as the service pushes it.
    void receive(const CallEventDataInner& event) { receiveRaw(calltest::pushedFrame(event)); }
    void receiveRaw(const std::string& frame) {
        machine->TcpProtolBufEventReport(reinterpret_cast<const std::uint8_t*>(frame.data()), frame.size());
    }
    // Returns once the machine has handled everything given to it before,
    // and what that queued in turn (three rounds deep).
    bool settle() {
        for (int round = 0; round < 3; ++round) {
            const std::string id = "barrier-" + std::to_string(++barriers_);
            receive(calltest::event(15, id));
            if (!link.waitFor([&] { return link.sawFrame(16, id); })) return false;
        }
        return true;
    }
    void advance(std::int64_t milliseconds) {
        clock->advance(milliseconds);
        settle();
    }
    // The callevents of the frames sent for a call.
    std::vector<std::uint32_t> sentFor(const std::string& callId) const {
        std::vector<std::uint32_t> out;
        for (const auto& frame : link.frames()) {
            if (frame.callid() == callId) out.push_back(frame.callevent());
        }
        return out;
    }
    bool waitForNote(const std::string& note, int timeoutMs = 5000) {
        return link.waitFor(
            [&] {
                for (const std::string& seen : link.notes()) {
                    if (seen == note) return true;
                }
                return false;
            },
            timeoutMs);
    }

    CallTestLink link;
    std::shared_ptr<RecordingMediaLayer> media = std::make_shared<RecordingMediaLayer>();
    std::shared_ptr<ManualCallClock> clock = std::make_shared<ManualCallClock>();
    const int firstPort;
    std::unique_ptr<RVCallStateMachine> machine;

private:
    int barriers_ = 0;
};

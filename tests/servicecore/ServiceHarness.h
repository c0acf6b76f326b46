#pragma once
// Plays the core object for the pipeline tests: starts the transport against
// the fake IM service, wires the received frames into a request manager,
// records every handler call and connection report, and, like the core, may
// answer a lost connection with a new login.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "MsgLite.pb.h"
#include "servicecore/source/RVserviceManage.h"
#include "tcp/exosip/source/os_time.h"
#include "tcp/exosip/source/transport_qpr.h"
#include "tests/support/fakeim/FakeImService.h"

struct HandlerCall {
    bool push = false;
    std::uint32_t type = 0;
    std::uint32_t clientNo = 0;
    std::uint32_t code = 0;
    std::string protodata;
    std::uint32_t protoencrypt = 0;
};

class ServiceHarness : public RVserviceManageOwner {
public:
    // Handled types of the tests; any other type takes the connector-error rule.
    static constexpr std::uint32_t kHandledTypes[] = {20, 23, 27, 29, 19, 126};

    ServiceHarness() {
        port = fake.start();
        eXosip_callbacks_qpr callbacks;
        callbacks.connectError = [this](int reason, const std::string&, int, int) { onConnectError(reason); };
        callbacks.receivedFrame = [this](std::vector<std::uint8_t> frame, const std::string&, int) {
            manage->OnReceiveFrame(std::move(frame));
        };
        callbacks.keepAliveRelogin = [this] { ++keepAliveRelogins; };
        callbacks.connectOk = [this](const std::string&, int, const std::string&) { ++connects; };
        manage = std::make_unique<RVserviceManage>(*this, transport);
        for (std::uint32_t type : kHandledTypes) {
            manage->SetReplyHandler(type, [this](RVserviceManage&, const MsgLiteInner& e) { record(false, e); });
            manage->SetPushHandler(type, [this](RVserviceManage&, const MsgLiteInner& e) { record(true, e); });
        }
        manage->SetServiceAddress("test-1.0", "127.0.0.1", port);
        startResult = transport.eXosip_init_qpr(callbacks);
        manage->Start();
    }

    ~ServiceHarness() override {
        manage->Stop();
        transport.eXosip_quit_qpr();
        manage.reset();
        fake.stop();
        os_set_clock(nullptr);
    }

    // RVserviceManageOwner
    int dravik_core_keep_alive(int kind) override { return transport.eXosip_keep_alive(kind); }
    void onConnectorState(std::uint32_t clientNo, std::uint32_t code) override {
        std::lock_guard lock(mutex);
        connectorStates.push_back({clientNo, code});
        changed.notify_all();
    }

    void onIncomingCallFrame(const std::uint8_t* frame, std::size_t length) override {
        std::lock_guard lock(mutex);
        callFrames.emplace_back(reinterpret_cast<const char*>(frame), length);
        changed.notify_all();
    }
    void onCallEvent(int event, const std::string& callId) override {
        // A call layer may ask the pipeline from its event: no lock of the
        // pipeline may be held here.
        std::size_t stillPending = pending();
        std::lock_guard lock(mutex);
        callEvents.push_back({event, callId});
        pendingAtCallEvents.push_back(stillPending);
        changed.notify_all();
    }

    // Queues a call frame (type 127) carrying its call id, as the call layer does.
    std::uint32_t sendCallFrame(const std::string& callId) {
        std::uint32_t number = manage->GetClientNo();
        MsgLiteInner envelope;
        envelope.set_prototype(127);
        envelope.set_protoclientno(number);
        std::string frame = fakeim::FakeImService::frame(envelope);
        ReqMessage record;
        record.clientNo = static_cast<std::int32_t>(number);
        record.type = 127;
        record.SetData(reinterpret_cast<const std::uint8_t*>(frame.data()), frame.size());
        record.SetFile(reinterpret_cast<const std::uint8_t*>(callId.data()), callId.size());
        manage->PutReqMessage(record);
        return number;
    }

    std::uint32_t send(std::uint32_t type, const std::string& payload = "\x02\x08\x01") {
        std::uint32_t number = 0;
        manage->AsynSendProtoData(number, type, reinterpret_cast<const std::uint8_t*>(payload.data()), payload.size());
        return number;
    }

    // Logs in (type 20) and waits for the service's reply.
    bool login() {
        std::uint32_t number = send(20);
        return waitFor([&] {
            for (const auto& call : calls) {
                if (call.clientNo == number && call.code == 200) return true;
            }
            return false;
        });
    }

    // Waits until the predicate holds; it is checked on every recorded
    // event and every few milliseconds for state that records nothing.
    template <typename Predicate>
    bool waitFor(Predicate predicate, int timeoutMs = 5000) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        std::unique_lock lock(mutex);
        while (!predicate()) {
            if (std::chrono::steady_clock::now() >= deadline) return false;
            changed.wait_for(lock, std::chrono::milliseconds(5));
        }
        return true;
    }
    bool waitForCalls(std::size_t count) {
        return waitFor([&] { return calls.size() >= count; });
    }
    bool waitForReport(int reason) {
        return waitFor([&] {
            for (int r : reports) {
                if (r == reason) return true;
            }
            return false;
        });
    }
    std::vector<HandlerCall> callsSnapshot() {
        std::lock_guard lock(mutex);
        return calls;
    }
    std::size_t pending() const {
        std::size_t ofType = 0;
        return manage->CountPending(0, ofType);
    }

    // A clock that moves only when told.
    void useManualClock(std::int64_t startMs = 1000000) {
        clockMs = startMs;
        os_set_clock([this] { return clockMs.load(); });
    }
    void advanceClock(std::int64_t ms) {
        clockMs += ms;
        transport.tool_1_wakeup();
    }

    fakeim::FakeImService fake;
    int port = 0;
    int startResult = -1;
    TransportBlock transport;
    std::unique_ptr<RVserviceManage> manage;
    std::atomic<bool> reloginOnConnectError{false};
    std::atomic<int> keepAliveRelogins{0};
    std::atomic<int> connects{0};
    std::atomic<std::int64_t> clockMs{0};

    std::mutex mutex;
    std::condition_variable changed;
    std::vector<HandlerCall> calls;
    std::vector<int> reports;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> connectorStates;
    std::vector<std::string> callFrames;
    std::vector<std::pair<int, std::string>> callEvents;
    std::vector<std::size_t> pendingAtCallEvents;  // requests pending when each event came
    bool holdHandlers = false;                     // handlers wait while set (under mutex)
    int handlersWaiting = 0;                       // handlers waiting for holdHandlers to clear

private:
    void record(bool push, const MsgLiteInner& e) {
        std::unique_lock lock(mutex);
        ++handlersWaiting;
        changed.notify_all();
        changed.wait(lock, [this] { return !holdHandlers; });
        --handlersWaiting;
        calls.push_back({push, e.prototype(), e.protoclientno(), e.protoerrorcode(), e.protodata(), e.protoencrypt()});
        changed.notify_all();
    }
    void onConnectError(int reason) {
        {
            std::lock_guard lock(mutex);
            reports.push_back(reason);
            changed.notify_all();
        }
        // The core answers a lost connection with a re-login, which cancels
        // the requests still waiting on the old connection.
        if (reloginOnConnectError.load()) {
            std::uint32_t number = manage->GetClientNo();
            MsgLiteInner envelope;
            envelope.set_prototype(20);
            envelope.set_protoclientno(number);
            envelope.set_protodata(std::string("\x02\x08\x01", 3));
            std::string frame = fakeim::FakeImService::frame(envelope);
            ReqMessage record;
            record.clientNo = static_cast<std::int32_t>(number);
            record.type = 20;
            record.SetData(reinterpret_cast<const std::uint8_t*>(frame.data()), frame.size());
            manage->PutReqMessageFront(record);
        }
    }
};

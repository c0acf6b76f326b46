#pragma once
// The request and response pipeline of the service core: the queue of
// request frames and the request thread that writes them to the connector
// link (what is queued together leaves in one write, in queue order), the
// table of requests waiting for their reply with its reply time-out (ordered
// by send time, so the next time-out is at its head), the queue of received
// frames and the response thread that dispatches them by type code to the
// reply and push handlers. Neither queue has a size limit.
//
// A request that was sent gets its result through its reply handler: the
// service's reply, or a locally made one (time-out, failed send, unusable
// connection, a new login, a reply of another type). A reply that comes after
// a locally made one is handled under its type too. Handlers are registered
// per type code before Start() (later registrations are refused); they run one
// at a time on the response thread, in the order the frames arrived.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/foundation/ThreadAnnotations.h"
#include "servicecore/source/MessageQueue.h"
#include "wire/MsgLiteBuffer.h"
#include "servicecore/source/ReqMessage.h"
#include "tcp/exosip/source/os_thread.h"

class MsgLiteInner;
class TransportBlock;

// What the pipeline needs of the core object that owns it.
class RVserviceManageOwner {
public:
    virtual ~RVserviceManageOwner() = default;
    // The keep-alive step: kind 1 periodic, 0 immediate. Returns the
    // milliseconds the request thread may sleep when it has no work.
    virtual int dravik_core_keep_alive(int kind) = 0;
    // Asks for a re-login (also for the service codes 580002 and 590008):
    // 0 queued or nothing to do, -1 one in progress,
    // -2 inside the minimum interval.
    virtual int dravik_core_reinit_network(int /*minimumIntervalSeconds*/) { return 0; }
    // Connector-error rule: codes 550000 to 559999 of frames without a handler.
    virtual void onConnectorState(std::uint32_t /*clientNo*/, std::uint32_t /*code*/) {}
    // A call frame without request number, on the receive thread.
    virtual void onIncomingCallFrame(const std::uint8_t* /*frame*/, std::size_t /*length*/) {}
    // Events of call frames: 30 Connector_Err, 31 Connector_Expired.
    virtual void onCallEvent(int /*event*/, const std::string& /*callId*/) {}
    // After each round of either thread: requests may have left the queue
    // or been answered.
    virtual void onPipelineProgress() {}
};

inline constexpr int kCallEventConnectorErr = 30;
inline constexpr int kCallEventConnectorExpired = 31;

// How a request's envelope is made and queued besides its type, number and
// payload.
struct EnvelopeOptions {
    bool atHead = false;             // logins, confirmations and reports go first
    std::uint32_t protoencrypt = 0;  // the plain length of a scrambled payload
    std::string token;               // prototoken, when not empty
};

class RVserviceManage {
public:
    using Handler = std::function<void(RVserviceManage&, const MsgLiteInner&)>;

    // Requests the request thread takes and writes together at the most.
    static constexpr std::size_t kSendBatch = 64;
    // Received frames the response thread takes together at the most.
    static constexpr std::size_t kResponseBatch = 256;

    RVserviceManage(RVserviceManageOwner& owner, TransportBlock& transport);
    ~RVserviceManage();  // stops and joins both threads first
    RVserviceManage(const RVserviceManage&) = delete;
    RVserviceManage& operator=(const RVserviceManage&) = delete;

    // False, and nothing registered, once Start() ran: the response thread
    // reads the handlers without a lock.
    bool SetReplyHandler(std::uint32_t type, Handler handler) EXCLUDES(threadLock_);
    bool SetPushHandler(std::uint32_t type, Handler handler) EXCLUDES(threadLock_);

    // Starts the request and response threads.
    void Start();
    // True on the response thread, and on any thread while it does not run.
    bool OnResponseThread() const;
    // Ends both threads after their current round and joins them. Nothing
    // starts them again: requests queued and frames received after the stop
    // stay queued, unanswered, until the manager goes.
    void Stop();

    // Connector address and SDK version; texts are cut to 31 characters.
    int SetServiceAddress(const std::string& sdkVersion, const std::string& host, int port);
    int SetServiceAddress(const std::string& host, int port);
    std::string SdkVersion() const;
    // The connector the next connection goes to.
    void ServiceAddress(std::string& host, int& port) const;

    // Reply time-out (30 s by default).
    void SetReplyTimeoutMs(std::int64_t milliseconds) { replyTimeoutMs_ = milliseconds; }
    std::int64_t ReplyTimeoutMs() const { return replyTimeoutMs_.load(); }

    // Requests. A put at the tail or at the head (the core's own logins,
    // confirmations and reports) always succeeds: 0.
    std::uint32_t GetClientNo();
    int PutReqMessage(const ReqMessage& record);
    int PutReqMessageFront(const ReqMessage& record);
    // The head of the request queue, removed: 0, or 171131 when it is empty.
    int GetReqMessage(ReqMessage& record);
    std::size_t ReqQueueLength() const;
    // Pending requests of all types; of the given type in countOfType.
    std::size_t CountPending(std::uint32_t type, std::size_t& countOfType) const;
    // Queues a keep-alive order, unless one is queued already.
    int AsynKeepAliveNOW();
    // The one send step of every request: takes a number when clientNo is 0
    // (written back) and queues the payload with PutProtoData. 0 or 171132.
    int AsynSendProtoData(std::uint32_t& clientNo, std::uint32_t type, const std::uint8_t* payload, std::size_t length,
                          const EnvelopeOptions& options = {});
    // Wraps the codec output of an inner message (or its scrambled form) in an
    // envelope with the number as given and queues it, at the tail unless the
    // options say otherwise. 0 or 171132.
    int PutProtoData(std::uint32_t clientNo, std::uint32_t type, const std::uint8_t* payload, std::size_t length,
                     const EnvelopeOptions& options = {});
    // Queues the frame of a complete envelope (its type and number already
    // set) at the tail, or at the head: 0, or 171132 when it cannot be
    // serialised.
    int PutEnvelope(const MsgLiteInner& envelope, bool atHead);
    // Waits until the request thread has handed the request with this number
    // to the transport (or failed it): false when the time ran out first.
    bool WaitUntilSent(std::uint32_t clientNo, int timeoutMs);

    // Replies. Only what routes a received frame is read here, the response
    // thread reads the rest.
    void OnReceiveFrame(std::vector<std::uint8_t> frame);
    // Queues the record and wakes the response thread. A response thread
    // that ended with the stop is not started again: it would run the
    // handlers on a core that is going.
    void PutResMessage(const ReqMessage& record);
    // The head of the response queue, removed: 0, or 171131 when it is empty.
    int GetResMessage(ReqMessage& record);
    std::size_t ResQueueLength() const;
    // Answers the pending requests that waited longer than the time-out
    // (call frames with Connector_Expired); the others stay in the table,
    // timed out, until their locally made reply is handled.
    void TimeOutCheck();
    // Milliseconds the response thread waits: until the oldest pending entry,
    // timed-out ones included, times out; a second once that has passed;
    // 86,400 seconds when nothing is pending.
    std::int64_t NextTimeOut() const EXCLUDES(pendingLock_);

    // One round of each thread; the threads run them in a loop. A round of
    // the response thread hands out everything queued (up to kResponseBatch
    // frames), or waits when nothing is; it checks the time-outs only once
    // the oldest pending request may have run out.
    void ReqMessageProcess();
    void ProcessResponse();

private:
    // States of a pending entry: written, and answered by the time-out.
    static constexpr int kPendingSent = 0;
    static constexpr int kPendingTimedOut = 4;

    struct _RvTimeOutCheckInfo {
        std::uint32_t type = 0;
        int state = kPendingSent;
        std::int64_t sendTimeMs = 0;
        std::string callId;  // of a call frame, at most 64 characters
    };

    // The bodies of the request and response threads.
    void DoReqProc_RVserviceManage();
    void DoResProc_RVserviceManage();

    void putLocalReply(std::uint32_t type, std::uint32_t clientNo, std::uint32_t code);
    // Answers every pending request with the code (call frames with
    // Connector_Err) and forgets them.
    void flushPending(std::uint32_t code) EXCLUDES(pendingLock_);
    void failRequest(const ReqMessage& record, std::uint32_t code);
    // The pending table and its order by send time, kept together.
    void addPending(std::uint32_t number, _RvTimeOutCheckInfo info) REQUIRES(pendingLock_);
    void erasePending(std::map<std::uint32_t, _RvTimeOutCheckInfo>::iterator it) REQUIRES(pendingLock_);
    std::int64_t nextTimeOut(std::int64_t now) const REQUIRES(pendingLock_);
    // NextTimeOut for the response thread's wait; it is kept, so that a
    // request sent meanwhile wakes the thread only when it times out earlier.
    std::int64_t planResponseWait() EXCLUDES(pendingLock_);
    // Hands out one received or locally made frame.
    void handleResponse(const ReqMessage& record);
    void connectorErrorRule(const MsgLiteInner& envelope);
    void dispatch(const std::map<std::uint32_t, Handler>& handlers, const MsgLiteInner& envelope);
    bool takeRequests(std::vector<ReqMessage>& batch) EXCLUDES(roundLock_, pendingLock_);
    void requestsHandled() EXCLUDES(roundLock_);
    void sendRequests(const std::vector<ReqMessage>& batch);
    // Writes the requests together (a login alone); those that cannot be
    // written are answered locally. Empties the run.
    void writeRun(std::vector<const ReqMessage*>& run);
    // Pending entries of the requests about to be written.
    void trackPending(const std::vector<const ReqMessage*>& run) EXCLUDES(pendingLock_);

    RVserviceManageOwner& owner_;
    TransportBlock& transport_;

    MessageQueue reqQueue_;
    MessageQueue resQueue_;
    std::atomic<bool> keepAliveQueued_{false};

    mutable platform::Mutex pendingLock_;
    std::map<std::uint32_t, _RvTimeOutCheckInfo> pending_ GUARDED_BY(pendingLock_);
    // (send time, number) of every pending entry, oldest first.
    std::set<std::pair<std::int64_t, std::uint32_t>> sendOrder_ GUARDED_BY(pendingLock_);
    // When the response thread next checks the time-outs (os_get_time_ms):
    // the end of its current wait, or earlier when a request sent meanwhile
    // times out earlier. Lowered under the pending lock; read without it
    // after every round.
    std::atomic<std::int64_t> timeOutCheckAtMs_{0};

    mutable platform::Mutex addressLock_;
    std::string sdkVersion_ GUARDED_BY(addressLock_);
    std::string host_ GUARDED_BY(addressLock_);
    int port_ GUARDED_BY(addressLock_) = 0;

    // The requests the request thread is working on, for WaitUntilSent.
    platform::Mutex roundLock_;
    std::condition_variable roundDone_;
    std::vector<std::uint32_t> handling_ GUARDED_BY(roundLock_);

    std::atomic<std::uint32_t> clientNoCounter_{0};
    std::atomic<std::int64_t> replyTimeoutMs_{30000};
    // Filled before Start() under the thread lock, read only by the response
    // thread after it.
    std::map<std::uint32_t, Handler> replyHandlers_;
    std::map<std::uint32_t, Handler> pushHandlers_;

    platform::Mutex threadLock_;                          // start and stop
    bool handlersFixed_ GUARDED_BY(threadLock_) = false;  // from the first Start() on
    bool started_ GUARDED_BY(threadLock_) = false;
    bool stopping_ GUARDED_BY(threadLock_) = false;
    std::atomic<int> reqState_{1};  // 1 running, 0 asked to stop, 2 ended
    std::atomic<int> resState_{1};
    RVThread reqThread_ GUARDED_BY(threadLock_);
    RVThread resThread_ GUARDED_BY(threadLock_);
    std::atomic<std::thread::id> responseThread_{};  // while it runs
};

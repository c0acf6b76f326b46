#pragma once
// The request and response pipeline of the service core: the queue of
// request frames and the request thread that writes them to the connector
// link, the table of requests waiting for their reply with its reply
// time-out, the queue of received frames and the response thread that
// dispatches them by type code to the reply and push handlers.
//
// Handlers are registered per type code before Start(); they run one at a
// time on the response thread, in the order the frames arrived.

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <unordered_set>

#include "servicecore/source/MsgLiteBuffer.h"
#include "servicecore/source/ReqMessage.h"
#include "tcp/exosip/source/os_thread.h"

class MsgLiteInner;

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
};

inline constexpr int kCallEventConnectorErr = 30;
inline constexpr int kCallEventConnectorExpired = 31;

class RVserviceManage {
public:
    using Handler = std::function<void(RVserviceManage&, const MsgLiteInner&)>;

    explicit RVserviceManage(RVserviceManageOwner& owner);
    ~RVserviceManage();  // stops and joins both threads first
    RVserviceManage(const RVserviceManage&) = delete;
    RVserviceManage& operator=(const RVserviceManage&) = delete;

    void SetReplyHandler(std::uint32_t type, Handler handler);
    void SetPushHandler(std::uint32_t type, Handler handler);

    // Starts the request and response threads.
    void Start();
    // Ends both threads after their current round and joins them. Nothing
    // starts them again.
    void Stop();

    // Connector address and SDK version; texts are cut to 31 characters.
    int SetServiceAddress(const std::string& sdkVersion, const std::string& host, int port);
    int SetServiceAddress(const std::string& host, int port);
    std::string SdkVersion() const;

    // Reply time-out (30 s by default).
    void SetReplyTimeoutMs(std::int64_t milliseconds) { replyTimeoutMs_ = milliseconds; }
    std::int64_t ReplyTimeoutMs() const { return replyTimeoutMs_.load(); }

    // Requests.
    std::uint32_t GetClientNo();
    void PutReqMessage(const ReqMessage& record);
    void PutReqMessageFront(const ReqMessage& record);
    int GetReqMessage(ReqMessage& record);
    std::size_t ReqQueueLength() const;
    // Pending requests of all types; of the given type in countOfType.
    std::size_t CountPending(std::uint32_t type, std::size_t& countOfType) const;
    int AsynKeepAliveNOW();
    // Takes a number when clientNo is 0 (written back), wraps the codec
    // output of an inner message in an envelope and queues it at the tail.
    int AsynSendProtoData(std::uint32_t& clientNo, std::uint32_t type, const std::uint8_t* payload, std::size_t length);
    // Queues the frame of a complete envelope (its type and number already
    // set) at the tail, or at the head: 0, or 171132 when it cannot be
    // serialised.
    int PutEnvelope(const MsgLiteInner& envelope, bool atHead);

    // Replies.
    void OnReceiveFrame(const std::uint8_t* frame, std::size_t length);
    void PutResMessage(const ReqMessage& record);
    int GetResMessage(ReqMessage& record);
    // Answers the pending requests that waited longer than the time-out.
    void TimeOutCheck();
    // Milliseconds until the oldest pending request times out.
    std::int64_t NextTimeOut() const;

    // One round of each thread; the threads run them in a loop.
    void ReqMessageProcess();
    void ProcessResponse();

private:
    struct _RvTimeOutCheckInfo {
        std::uint32_t type = 0;
        std::int64_t sendTimeMs = 0;
        std::string callId;
    };

    void putLocalReply(std::uint32_t type, std::uint32_t clientNo, std::uint32_t code);
    void flushPending();
    void failRequest(const ReqMessage& record, std::uint32_t code);
    void rememberAnsweredLocally(std::uint32_t clientNo);
    bool answeredLocally(std::uint32_t clientNo);
    void connectorErrorRule(const MsgLiteInner& envelope);
    void dispatch(const std::map<std::uint32_t, Handler>& handlers, const MsgLiteInner& envelope);

    RVserviceManageOwner& owner_;

    mutable std::mutex reqLock_;
    std::deque<ReqMessage> reqQueue_;
    mutable std::mutex resLock_;
    std::deque<ReqMessage> resQueue_;
    mutable std::mutex pendingLock_;
    std::map<std::uint32_t, _RvTimeOutCheckInfo> pending_;
    // Numbers answered locally (time-out, login flush) whose late replies
    // are dropped; bounded, oldest forgotten first.
    std::deque<std::uint32_t> answeredOrder_;
    std::unordered_set<std::uint32_t> answered_;
    mutable std::mutex addressLock_;
    std::string sdkVersion_;
    std::string host_;
    int port_ = 0;

    std::atomic<std::uint32_t> clientNoCounter_{0};
    std::atomic<std::int64_t> replyTimeoutMs_{30000};
    std::map<std::uint32_t, Handler> replyHandlers_;
    std::map<std::uint32_t, Handler> pushHandlers_;

    std::mutex threadLock_;  // start and stop
    bool started_ = false;
    bool stopping_ = false;
    std::atomic<int> reqState_{1};  // 1 running, 0 asked to stop, 2 ended
    std::atomic<int> resState_{1};
    RVThread reqThread_;
    RVThread resThread_;
};

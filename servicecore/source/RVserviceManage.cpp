/*
 * Carries requests to the connector and brings replies and pushes to their handlers, with one
 * thread for each direction. A request is queued as a finished frame; the request thread enters it
 * in the pending table and writes it, and the response thread matches the reply by client number
 * or times it out. Failures, cancellations and time-outs of requests become locally made reply
 * frames in the response queue, so handlers meet them like the service's own replies; calls are
 * reported to the owner instead. Handlers have to be set before Start.
 */
#include "servicecore/source/RVserviceManage.h"

#include <algorithm>
#include <chrono>
#include <vector>

#include "MsgLite.pb.h"
#include "servicecore/source/RVErrorCode.h"
#include "servicecore/source/dravikinterface.h"
#include "tcp/exosip/source/os_time.h"
#include "tcp/exosip/source/transport_qpr.h"
#include "wire/EnvelopePayload.h"

namespace {
// One attempt and one repeat.
constexpr int kSendTries = 2;
// The response thread's wait while nothing is pending.
constexpr std::int64_t kIdleResponseWaitMs = 86400000;
// Its wait while a timed-out entry is still in the table.
constexpr std::int64_t kTimedOutResponseWaitMs = 1000;

// Waits on a worker's wake-up; a failed wait backs off for 100 ms.
template <typename Wait>
void waitFor(Wait wait, std::int64_t milliseconds) {
    if (milliseconds < 0) milliseconds = 0;
    // Split into seconds and microseconds: 1500 ms become 1 and 500000. The pause after a failure
    // keeps the calling loop from spinning.
    if (wait(static_cast<long>(milliseconds / 1000), static_cast<long>(milliseconds % 1000) * 1000) < 0) {
        os_usleep(100000);
    }
}
}  // namespace

RVserviceManage::RVserviceManage(RVserviceManageOwner& owner, TransportBlock& transport)
    : owner_(owner), transport_(transport) {}

RVserviceManage::~RVserviceManage() { Stop(); }

bool RVserviceManage::SetReplyHandler(std::uint32_t type, Handler handler) {
    platform::MutexLock lock(threadLock_);
    // dispatch reads the handler maps without a lock, which holds only because they no longer
    // change once the threads run.
    if (handlersFixed_) {
        RV_TRACE("SetReplyHandler refused once the threads run,prototype=%u", type);
        return false;
    }
    replyHandlers_[type] = std::move(handler);
    return true;
}

bool RVserviceManage::SetPushHandler(std::uint32_t type, Handler handler) {
    platform::MutexLock lock(threadLock_);
    if (handlersFixed_) {
        RV_TRACE("SetPushHandler refused once the threads run,prototype=%u", type);
        return false;
    }
    pushHandlers_[type] = std::move(handler);
    return true;
}

bool RVserviceManage::OnResponseThread() const {
    const std::thread::id running = responseThread_.load();
    // The default id means that no response thread is running, and then any thread passes.
    return running == std::thread::id() || running == std::this_thread::get_id();
}

void RVserviceManage::Start() {
    platform::MutexLock lock(threadLock_);
    // Starting a second time, or after Stop, does nothing.
    if (started_ || stopping_) return;
    started_ = true;
    // Set before the threads are created, under the lock that the setters take, so no handler can
    // be added once they read the maps.
    handlersFixed_ = true;
    reqThread_ = CreateRVThread([this] { DoReqProc_RVserviceManage(); }, 0);
    resThread_ = CreateRVThread([this] { DoResProc_RVserviceManage(); }, 0);
}

void RVserviceManage::DoReqProc_RVserviceManage() {
    while (reqState_.load() != 0) ReqMessageProcess();
    reqState_ = 2;
    RV_TRACE("DoReqProc_RVserviceManage IsReqProcessing=PROCESS_STATUS_OVER");
}

void RVserviceManage::DoResProc_RVserviceManage() {
    // Stored by the thread itself before its first round, so handlers already pass
    // OnResponseThread.
    responseThread_ = std::this_thread::get_id();
    while (resState_.load() != 0) ProcessResponse();
    responseThread_ = std::thread::id();
    resState_ = 2;
    RV_TRACE("DoResProc_RVserviceManage IsResProcessing=PROCESS_STATUS_OVER");
}

void RVserviceManage::Stop() {
    platform::MutexLock lock(threadLock_);
    stopping_ = true;
    // The states are cleared before the wake-ups, so a woken thread finds 0 at its loop test; the
    // other order could send it back into a long wait. A round already begun is finished first.
    // threadLock_ stays held during the joins, so code on the two threads must not wait for it.
    reqState_ = 0;
    resState_ = 0;
    transport_.tool_wakeup();
    transport_.tool_1_wakeup();
    reqThread_.join();
    resThread_.join();
}

int RVserviceManage::SetServiceAddress(const std::string& sdkVersion, const std::string& host, int port) {
    platform::MutexLock lock(addressLock_);
    sdkVersion_ = sdkVersion.substr(0, 31);
    // Cut to 31 characters, the limit that the address list states for a host; a longer one is
    // shortened without an error.
    host_ = host.substr(0, 31);
    port_ = port;
    return 0;
}

int RVserviceManage::SetServiceAddress(const std::string& host, int port) {
    platform::MutexLock lock(addressLock_);
    host_ = host.substr(0, 31);
    port_ = port;
    return 0;
}

void RVserviceManage::ServiceAddress(std::string& host, int& port) const {
    // Both are copied under one lock, so the host and port belong to the same setting.
    platform::MutexLock lock(addressLock_);
    host = host_;
    port = port_;
}

std::string RVserviceManage::SdkVersion() const {
    platform::MutexLock lock(addressLock_);
    return sdkVersion_;
}

// fetch_add returns the value before the addition, so a counter at 7 gives this caller 8, and two
// threads cannot get the same number.
std::uint32_t RVserviceManage::GetClientNo() { return clientNoCounter_.fetch_add(1) + 1; }

int RVserviceManage::PutReqMessage(const ReqMessage& record) {
    reqQueue_.put(record, false);
    // The record is in the queue before the wake-up, so the woken request thread finds it.
    transport_.tool_wakeup();
    return 0;
}

int RVserviceManage::PutReqMessageFront(const ReqMessage& record) {
    reqQueue_.put(record, true);
    transport_.tool_wakeup();
    return 0;
}

int RVserviceManage::GetReqMessage(ReqMessage& record) {
    if (reqQueue_.take(record)) return 0;
    RV_TRACE("GetReqMessage empty");
    return rvcode::result(rvcode::QUEUE_EMPTY);
}

std::size_t RVserviceManage::ReqQueueLength() const { return reqQueue_.length(); }

std::size_t RVserviceManage::CountPending(std::uint32_t type, std::size_t& countOfType) const {
    platform::MutexLock lock(pendingLock_);
    // Timed-out entries count too until their local reply is handled. The return value is the size
    // of the whole table, not of this type.
    countOfType = 0;
    for (const auto& [number, info] : pending_) {
        if (info.type == type) ++countOfType;
    }
    return pending_.size();
}

int RVserviceManage::AsynKeepAliveNOW() {
    // Several orders collapse into one: while one is queued the exchange returns true and nothing
    // is added. sendRequests clears the flag.
    if (keepAliveQueued_.exchange(true)) return 0;
    ReqMessage record;
    // The order carries no frame and is not entered as pending; its type alone makes sendRequests
    // call the owner.
    record.clientNo = 0;
    record.type = kKeepAliveOrderType;
    RV_TRACE("AsynKeepAliveNOW,clientno=0,type=%u", record.type);
    reqQueue_.put(record, false);
    transport_.tool_wakeup();
    return 0;
}

int RVserviceManage::PutEnvelope(const MsgLiteInner& envelope, bool atHead) {
    MsgLiteBuffer frame;
    if (MsgLiteBuffer::Serialize(&frame, &envelope) != 0) return rvcode::result(rvcode::MESSAGE_CODEC_ERROR);
    ReqMessage record;
    // Number and type are repeated beside the frame, so the request thread can sort and track it
    // without parsing.
    record.clientNo = static_cast<std::int32_t>(envelope.protoclientno());
    record.type = envelope.prototype();
    record.SetData(frame.data(), frame.size());
    return atHead ? PutReqMessageFront(record) : PutReqMessage(record);
}

int RVserviceManage::AsynSendProtoData(std::uint32_t& clientNo, std::uint32_t type, const std::uint8_t* payload,
                                       std::size_t length, const EnvelopeOptions& options) {
    // A number given by the caller is kept. A new one is written back before the request is
    // queued, so the caller's variable holds it before a reply can arrive.
    if (clientNo == 0) clientNo = GetClientNo();
    RV_TRACE("AsynSendProtoData,type=%u,clientno=%u,len=%zu", type, clientNo, length);
    return PutProtoData(clientNo, type, payload, length, options);
}

int RVserviceManage::PutProtoData(std::uint32_t clientNo, std::uint32_t type, const std::uint8_t* payload,
                                  std::size_t length, const EnvelopeOptions& options) {
    MsgLiteInner envelope;
    envelope.set_prototype(type);
    // A null payload leaves the field absent, while an empty one that is not null sets it empty.
    if (payload) envelope.set_protodata(payload, length);
    envelope.set_protoclientno(clientNo);
    if (options.protoencrypt != 0) envelope.set_protoencrypt(options.protoencrypt);
    if (!options.token.empty()) envelope.set_prototoken(options.token);
    return PutEnvelope(envelope, options.atHead);
}

bool RVserviceManage::WaitUntilSent(std::uint32_t clientNo, int timeoutMs) {
    // Fixed once, so repeated wake-ups do not extend the wait.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    const auto number = static_cast<std::int32_t>(clientNo);
    platform::UniqueLock lock(roundLock_);
    // A request is either queued or in handling_, and takeRequests moves it from one to the other
    // under roundLock_, so it cannot slip between the two tests. True means that the request was
    // handled, also when its sending failed, or that the number was not there at all.
    while (std::find(handling_.begin(), handling_.end(), clientNo) != handling_.end() ||
           reqQueue_.any([number](const ReqMessage& r) { return r.clientNo == number; })) {
        if (roundDone_.wait_until(lock.native(), deadline) == std::cv_status::timeout) return false;
    }
    return true;
}

// Builds a frame shaped like a reply of the service and queues it, so the handler runs on the
// response thread whichever thread failed the request.
void RVserviceManage::putLocalReply(std::uint32_t type, std::uint32_t clientNo, std::uint32_t code) {
    MsgLiteInner envelope;
    envelope.set_prototype(type);
    envelope.set_protoclientno(clientNo);
    envelope.set_protoerrorcode(code);
    MsgLiteBuffer frame;
    if (MsgLiteBuffer::Serialize(&frame, &envelope) != 0) return;
    ReqMessage record;
    record.clientNo = static_cast<std::int32_t>(clientNo);
    record.type = type;
    record.SetData(frame.data(), frame.size());
    PutResMessage(record);
}

void RVserviceManage::flushPending(std::uint32_t code) {
    std::vector<std::string> failedCalls;
    {
        platform::MutexLock lock(pendingLock_);
        for (const auto& [number, info] : pending_) {
            if (info.type == kCallType) {
                // Calls have no reply handler to answer to; they are collected here and reported
                // by call id after the lock is released.
                failedCalls.push_back(info.callId);
            } else {
                putLocalReply(info.type, number, code);
            }
        }
        // The local replies are already queued, but the response thread needs this lock to look up
        // their numbers, so it finds the table emptied.
        pending_.clear();
        sendOrder_.clear();
    }
    // The owner hears of them without the pending lock held.
    for (const std::string& callId : failedCalls) owner_.onCallEvent(kCallEventConnectorErr, callId);
}

void RVserviceManage::failRequest(const ReqMessage& record, std::uint32_t code) {
    if (record.type == kCallType) {
        owner_.onCallEvent(kCallEventConnectorErr, record.callId());
    } else {
        putLocalReply(record.type, static_cast<std::uint32_t>(record.clientNo), code);
    }
}

void RVserviceManage::addPending(std::uint32_t number, _RvTimeOutCheckInfo info) {
    auto [it, added] = pending_.try_emplace(number);
    // A number that is already pending gets a new send time. Its old row has to go while
    // it->second still holds the old time, or sendOrder_ would keep a row that matches no entry.
    if (!added) sendOrder_.erase({it->second.sendTimeMs, number});
    sendOrder_.insert({info.sendTimeMs, number});
    it->second = std::move(info);
}

void RVserviceManage::erasePending(std::map<std::uint32_t, _RvTimeOutCheckInfo>::iterator it) {
    // First the order row, since its key is read through the iterator that the next line
    // invalidates.
    sendOrder_.erase({it->second.sendTimeMs, it->first});
    pending_.erase(it);
}

bool RVserviceManage::takeRequests(std::vector<ReqMessage>& batch) {
    // Held over both the taking and the noting in handling_, which WaitUntilSent relies on.
    platform::MutexLock lock(roundLock_);
    if (reqQueue_.takeFront(batch, kSendBatch) == 0) {
        RV_TRACE("GetReqMessage empty");
        return false;
    }
    for (const ReqMessage& record : batch) handling_.push_back(static_cast<std::uint32_t>(record.clientNo));
    return !batch.empty();
}

void RVserviceManage::requestsHandled() {
    {
        platform::MutexLock lock(roundLock_);
        handling_.clear();
        roundDone_.notify_all();
    }
    // Called after the lock is released, so the owner may itself ask about the queue.
    owner_.onPipelineProgress();
}

void RVserviceManage::ReqMessageProcess() {
    std::vector<ReqMessage> batch;
    if (!takeRequests(batch)) {
        // With nothing queued, the owner's keep-alive result is the length of the wait in
        // milliseconds; a new request ends it early.
        waitFor([this](long s, long us) { return transport_.tool_select(s, us); }, owner_.dravik_core_keep_alive(1));
        return;
    }
    sendRequests(batch);
    requestsHandled();
}

// Requests taken together leave in one write; a login or a keep-alive order
// among them ends the run before it, so everything leaves in queue order.
void RVserviceManage::sendRequests(const std::vector<ReqMessage>& batch) {
    // With A, login, B in the queue, A is written and then cancelled with 171141, the login goes
    // out alone, and B follows in a run of its own.
    std::vector<const ReqMessage*> run;
    for (const ReqMessage& record : batch) {
        RV_TRACE("prototype=%u,protoclientno=%d", record.type, record.clientNo);
        if (record.type == kKeepAliveOrderType) {
            writeRun(run);
            // Cleared before the beat, so an order placed while it is being sent is queued again
            // and not lost.
            keepAliveQueued_ = false;
            owner_.dravik_core_keep_alive(0);
        } else if (record.type == kLoginType) {
            writeRun(run);
            // Tells the login's handler that the attempt has begun; being "in progress", it does
            // not remove the login's entry.
            putLocalReply(kLoginType, static_cast<std::uint32_t>(record.clientNo), rvcode::IN_PROGRESS);
            // Comes before the login is tracked, otherwise the login would cancel itself.
            flushPending(rvcode::CANCELLED_BY_LOGIN);
            run.push_back(&record);
            // Written at once and alone, because writeRun takes the mode for the whole run from
            // its first record.
            writeRun(run);
        } else {
            run.push_back(&record);
        }
    }
    writeRun(run);
}

void RVserviceManage::trackPending(const std::vector<const ReqMessage*>& run) {
    bool wakeResponse;
    {
        platform::MutexLock lock(pendingLock_);
        const std::int64_t now = os_get_time_ms();
        for (const ReqMessage* record : run) {
            // The call id is kept for calls alone, cut to 64 characters, to name the call when it
            // fails or expires.
            addPending(
                static_cast<std::uint32_t>(record->clientNo),
                {record->type, kPendingSent, now, record->type == kCallType ? record->callId().substr(0, 64) : ""});
        }
        // The response thread's wait already ends before these time out
        // unless the time-out was shortened meanwhile.
        const std::int64_t due = now + replyTimeoutMs_.load() + 1;
        // An idle wait planned at 1000 ms puts the check at 86401000. With a time-out of 30000, a
        // request at 2000 is due at 32001, which is earlier, so the thread is woken to plan a
        // shorter wait.
        wakeResponse = due < timeOutCheckAtMs_.load();
        // Moving the planned time forward spares a second wake-up for later runs that are due no
        // earlier.
        if (wakeResponse) timeOutCheckAtMs_ = due;
    }
    // Sent after the lock is released, since the woken thread takes it to plan its wait.
    if (wakeResponse) transport_.tool_1_wakeup();
}

void RVserviceManage::writeRun(std::vector<const ReqMessage*>& run) {
    if (run.empty()) return;
    const bool login = run.front()->type == kLoginType;
    // Copied out, so that addressLock_ is not held during the network write.
    std::string host;
    int port;
    {
        platform::MutexLock lock(addressLock_);
        host = host_;
        port = port_;
    }
    // The entries are made before the frames are written: a reply may arrive
    // before the write returns.
    trackPending(run);
    std::vector<OutFrame> frames;
    frames.reserve(run.size());
    for (const ReqMessage* record : run) frames.push_back({record->data(), record->dataLength()});
    // A login may open the connection; other requests need one that already exists.
    const int mode = login ? kSendConnectIfNeeded : kSendExistingOnly;
    int result = 1;
    // Starts at 1 to enter the loop. A positive result is tried once more, while 0 or a negative
    // one ends it; a repeated login first closes the connections so that it gets a new one.
    for (int attempt = 0; attempt < kSendTries && result > 0; ++attempt) {
        if (attempt > 0 && login) transport_.eXosip_close_all_qpr();
        result = transport_.send_messages_qpr(frames, host, port, mode);
        RV_TRACE("ReqMessageProcess(),send_message_qpr,ret=%d", result);
    }
    if (result != 0) {
        {
            // The entries go first, so that they cannot time out and be answered a second time.
            // One may be gone already, hence the test.
            platform::MutexLock lock(pendingLock_);
            for (const ReqMessage* record : run) {
                auto it = pending_.find(static_cast<std::uint32_t>(record->clientNo));
                if (it != pending_.end()) erasePending(it);
            }
        }
        for (const ReqMessage* record : run) {
            // A negative result becomes 171139, one still positive after the repeat 171140.
            failRequest(*record, result < 0 ? rvcode::SEND_FAILED : rvcode::CONNECTION_NOT_USABLE);
        }
        owner_.dravik_core_keep_alive(login ? 1 : 0);
    }
    // Emptied for sendRequests, which goes on filling the same vector.
    run.clear();
}

void RVserviceManage::OnReceiveFrame(std::vector<std::uint8_t> frame) {
    const std::optional<wire::EnvelopeRoute> route = wire::routeOf(frame.data(), frame.size());
    // A frame without a readable route is dropped.
    if (!route) return;
    // A call frame without a client number answers no request, so it goes to the owner at once on
    // the receiving thread, past the response queue.
    if (route->type == kCallType && !route->clientNo) {
        owner_.onIncomingCallFrame(frame.data(), frame.size());
        return;
    }
    ReqMessage record;
    // The 0 for a missing number does not make a push look like a reply: handleResponse tests the
    // envelope itself for the field.
    record.clientNo = static_cast<std::int32_t>(route->clientNo.value_or(0));
    record.type = route->type;
    record.SetData(std::move(frame));
    resQueue_.put(std::move(record), false);
    transport_.tool_1_wakeup();
}

void RVserviceManage::PutResMessage(const ReqMessage& record) {
    resQueue_.put(record, false);
    transport_.tool_1_wakeup();
}

int RVserviceManage::GetResMessage(ReqMessage& record) {
    if (resQueue_.take(record)) return 0;
    RV_TRACE("GetResMessage empty");
    return rvcode::result(rvcode::QUEUE_EMPTY);
}

std::size_t RVserviceManage::ResQueueLength() const { return resQueue_.length(); }

std::int64_t RVserviceManage::nextTimeOut(std::int64_t now) const {
    if (sendOrder_.empty()) return kIdleResponseWaitMs;
    // Sent at 10000 with a time-out of 5000 and now 12000, the wait is 3001. The added 1 matches
    // TimeOutCheck, which needs more than the time-out to have passed. A negative result means
    // that an overdue entry is still in the table; the fixed wait then avoids a busy loop.
    const std::int64_t wait = sendOrder_.begin()->first + replyTimeoutMs_.load() - now + 1;
    return wait < 0 ? kTimedOutResponseWaitMs : wait;
}

std::int64_t RVserviceManage::NextTimeOut() const {
    platform::MutexLock lock(pendingLock_);
    return nextTimeOut(os_get_time_ms());
}

std::int64_t RVserviceManage::planResponseWait() {
    platform::MutexLock lock(pendingLock_);
    const std::int64_t now = os_get_time_ms();
    const std::int64_t wait = nextTimeOut(now);
    // Noted under pendingLock_ so that trackPending can judge whether a new request is due before
    // this wait ends.
    timeOutCheckAtMs_ = now + wait;
    return wait;
}

void RVserviceManage::TimeOutCheck() {
    std::vector<std::string> expiredCalls;
    bool probe = false;
    {
        platform::MutexLock lock(pendingLock_);
        std::int64_t now = os_get_time_ms();
        std::int64_t timeout = replyTimeoutMs_.load();
        // Oldest first: the scan ends at the first entry still in time.
        for (auto order = sendOrder_.begin(); order != sendOrder_.end() && now - order->first > timeout;) {
            // The order iterator moves on before erasePending can delete the row it stood on.
            auto it = pending_.find((order++)->second);
            _RvTimeOutCheckInfo& info = it->second;
            // Already answered by a local reply that is still queued; a second one would reach the
            // handler twice.
            if (info.state == kPendingTimedOut) continue;
            if (info.type == kCallType) {
                expiredCalls.push_back(info.callId);
                erasePending(it);
                continue;
            }
            // The entry leaves the table when its locally made reply is handled.
            putLocalReply(info.type, it->first, rvcode::TIME_OUT_RESPONSE);
            info.state = kPendingTimedOut;
            // A login that timed out does not by itself cause a probe.
            if (info.type != kLoginType) probe = true;
        }
        // The next check is planned from the entries left, for the test in ProcessResponse.
        timeOutCheckAtMs_ = now + nextTimeOut(now);
    }
    // The owner and the trace hear of them without the pending lock held.
    for (const std::string& callId : expiredCalls) owner_.onCallEvent(kCallEventConnectorExpired, callId);
    // However many time out together, the connection is probed with one
    // keep-alive, and not while one is still waiting for its answer: only
    // beats that stay unanswered over real silence close the link.
    if (probe && !transport_.eXosip_beat_outstanding_qpr()) {
        RV_TRACE("TimeOutCheck(),ERR_RV_SERVICE_MANAGE_TIME_OUT_RESPONSE, AsynKeepAliveNOW");
        AsynKeepAliveNOW();
    }
}

void RVserviceManage::connectorErrorRule(const MsgLiteInner& envelope) {
    std::uint32_t code = envelope.protoerrorcode();
    // Both ends count: 550000 and 559999 are reported to the owner, 560000 is not.
    if (code < 550000 || code > 559999) return;
    RV_TRACE("setonReloginConnector,errcode=%u,protoclientno=%u", code, envelope.protoclientno());
    owner_.onConnectorState(envelope.protoclientno(), code);
}

void RVserviceManage::dispatch(const std::map<std::uint32_t, Handler>& handlers, const MsgLiteInner& envelope) {
    auto it = handlers.find(envelope.prototype());
    // The connector rule is the fallback for types without a handler; a handler that is found gets
    // the envelope, error code included, and the rule is not applied.
    if (it == handlers.end()) {
        connectorErrorRule(envelope);
        return;
    }
    it->second(*this, envelope);
}

void RVserviceManage::ProcessResponse() {
    std::vector<ReqMessage> batch;
    if (resQueue_.takeFront(batch, kResponseBatch) == 0) {
        RV_TRACE("GetResMessage empty");
        waitFor([this](long s, long us) { return transport_.tool_1_select(s, us); }, planResponseWait());
        // Run after every wait, whether it ended by a wake-up or by time.
        TimeOutCheck();
        owner_.onPipelineProgress();
        return;
    }
    for (const ReqMessage& record : batch) handleResponse(record);
    // Under steady traffic the queue may not run empty, so the branch above would not come up; the
    // planned time is therefore tested after each batch as well.
    if (os_get_time_ms() >= timeOutCheckAtMs_.load()) TimeOutCheck();
    owner_.onPipelineProgress();
}

void RVserviceManage::handleResponse(const ReqMessage& record) {
    MsgLiteInner envelope;
    // An unreadable frame is dropped, and a request it may have answered stays pending until its
    // time-out.
    if (MsgLiteBuffer::Parse(&envelope, record.data(), record.dataLength()) != 0) return;

    // Without a type there is no handler to choose; the connector rule alone applies, and a
    // pending entry is left as it is.
    if (!envelope.has_prototype()) {
        RV_TRACE("prototype err,protoerrorcode=%u,protoclientno=%u", envelope.protoerrorcode(),
                 envelope.protoclientno());
        connectorErrorRule(envelope);
    } else if (envelope.has_protoclientno()) {
        const std::uint32_t number = envelope.protoclientno();
        const std::uint32_t code = envelope.protoerrorcode();
        RV_TRACE("prototype=%u,protoerrorcode=%u,protoclientno=%u", envelope.prototype(), code, number);
        // For these two codes the owner sets up the network again first; the reply is then handled
        // as usual.
        if (code == 580002 || code == 590008) {
            RV_TRACE("dravik_core_reinit_network()");
            owner_.dravik_core_reinit_network(0);
        }
        {
            platform::MutexLock lock(pendingLock_);
            auto it = pending_.find(number);
            if (it != pending_.end() && it->second.type != envelope.prototype()) {
                // The request is answered with the mismatch; the reply is
                // still handled under its own type.
                RV_TRACE("verifyType err, ret=%u,localtype=%u,servicetype=%u,protoclientno=%u", rvcode::TYPE_MISMATCH,
                         it->second.type, envelope.prototype(), number);
                // With a final code the entry is removed below, and this local reply reaches the
                // handler of the requested type. With "in progress" the entry stays, and the local
                // reply removes it, since its type matches.
                putLocalReply(it->second.type, number, rvcode::TYPE_MISMATCH);
            }
            // An acknowledgement ends here: the entry stays pending and no handler is called.
            if (code == rvcode::CONNECT_ACK) {
                RV_TRACE("RV_SERVICE_MANAGE_CONNECT_ACK");
                return;
            }
            // "Still in progress" keeps the request waiting for its final
            // reply or its time-out.
            if (code != rvcode::IN_PROGRESS && it != pending_.end()) erasePending(it);
        }
        // Outside the lock, so a handler may queue requests or count the pending ones. A
        // speed-test reply has cleared its entry above but goes to no handler.
        if (envelope.prototype() != kSpeedResultType) dispatch(replyHandlers_, envelope);
    } else {
        // A type without a client number marks a push, which has no pending entry to look up.
        dispatch(pushHandlers_, envelope);
    }
}

#include "servicecore/source/servicecore.h"

#include <ctime>

#include "platform/foundation/Settings.h"
#include "servicecore/source/AuthStateRules.h"
#include "servicecore/source/CoreEncryption.h"
#include "servicecore/source/CustomerServiceRequests.h"
#include "servicecore/source/GroupRequests.h"
#include "servicecore/source/LoginRequests.h"
#include "servicecore/source/MeetingRequests.h"
#include "servicecore/source/MessageRequests.h"
#include "servicecore/source/ProfileRequests.h"
#include "servicecore/source/RVErrorCode.h"
#include "servicecore/source/RVprotobuf/PayloadScrambler.h"
#include "servicecore/source/call/RVCallStateMachine.h"
#include "servicecore/source/dravikinterface.h"
#include "tcp/exosip/source/transport_qpr.h"

namespace {
constexpr int kDefaultKeepAliveMs[7] = {86400000, 180000, 60000, 60000, 45000, 180000, 45000};
// Type 0 has no connect time-out of its own: the value in force stays.
constexpr int kDefaultConnectTimeoutMs[7] = {0, 5000, 3000, 10000, 20000, 1000, 10000};

std::int64_t nowSeconds() { return static_cast<std::int64_t>(std::time(nullptr)); }
bool validType(int type) { return type >= 0 && type <= 6; }
bool fixedNetwork(int type) { return type == NETWORK_WIFI || type == NETWORK_LAN; }
bool mobileNetwork(int type) { return type == NETWORK_4G || type == NETWORK_3G || type == NETWORK_2G; }
}  // namespace

DravikCore::DravikCore(DravikCoreCallbacks callbacks, CallEnvironment calls, const NetworkSettings& network,
                       FileClientLimits fileLimits)
    : m_callbacks(std::move(callbacks)),
      m_transport(std::make_unique<TransportBlock>()),
      m_serviceManage(std::make_unique<RVserviceManage>(*this, *m_transport)),
      m_callAction(std::make_unique<RVCallStateMachine>(*this, std::move(calls.media), std::move(calls.clock))),
      m_fileClient(std::make_unique<FileClient>(*this, fileLimits)) {
    m_callAction->setCellularNetwork(mobileNetwork(network.type));
    {
        platform::MutexLock lock(stateLock_);
        state_.network = network;
        for (int type = 0; type < 7; ++type) {
            keepAliveMs_[type] = kDefaultKeepAliveMs[type];
            connectTimeoutMs_[type] = kDefaultConnectTimeoutMs[type];
        }
        m_transport->eXosip_set_keep_alive_interval_qpr(state_.keepAliveIntervalMs);
    }
    set_payload_key(platform::Settings::shared().string("IM_PAYLOAD_KEY", std::string(kDefaultPayloadKey)));
    register_login_handlers(*m_serviceManage, m_loginSession, *this);
    register_message_handlers(*m_serviceManage, *this);
    register_customer_service_handlers(*m_serviceManage, *this);
    register_profile_handlers(*m_serviceManage, *this);
    register_server_order_handlers(*m_serviceManage, *this);
    register_group_handlers(*m_serviceManage, *this);
    register_meeting_handlers(*m_serviceManage, *this);
}

DravikCore::~DravikCore() {
    // The transfers report through the core: they end first.
    m_stopping = true;
    m_fileClient->Shutdown();
    APICall();
}

int DravikCore::Start() {
    eXosip_callbacks_qpr transport;
    transport.connectError = [this](int reason, const std::string& address, int port, int authType) {
        on_server_core_ConnectErr(reason, address, port, authType);
    };
    transport.receivedFrame = [this](const std::uint8_t* frame, std::size_t length, const std::string&, int) {
        m_serviceManage->OnReceiveFrame(frame, length);
    };
    transport.logLine = [](const char* file, int line, const std::string& text) {
        trace_printf(file, line, "%s", text.c_str());
    };
    transport.keepAliveRelogin = [this] { on_server_core_keep_alive_relogin(); };
    transport.connectOk = [this](const std::string& remoteIp, int remotePort, const std::string& localIp) {
        on_server_core_ConnectOK(remoteIp, remotePort, localIp);
    };
    int result = m_transport->eXosip_init_qpr(std::move(transport));
    if (result != 0) return result;
    m_transportStarted = true;
    dravik_core_set_tcp_connect_timeout(-1, 0);
    m_serviceManage->Start();
    return 0;
}

void DravikCore::APICall() {
    // The call event thread and the worker threads sleep on the transport's
    // wake-up signals and use the pipeline and the transport: they end before
    // those stop, the call layer first, as it queues into the pipeline.
    m_callAction->Stop();
    m_serviceManage->Stop();
    if (!m_transportStarted) return;
    m_transport->eXosip_quit_qpr();
    m_transportStarted = false;
    RV_TRACE("Release Finish \n");
}

int DravikCore::setServiceAddress(const std::string& sdkVersion, const std::string& host, int port,
                                  const std::string& fileHost, int filePort) {
    m_serviceManage->SetServiceAddress(sdkVersion, host, port);
    _service_core_proxyAddr connector;
    connector.type = kServerConnector;
    connector.host = host.substr(0, 31);
    connector.port = static_cast<std::uint32_t>(port);
    m_ServiceCoreProxyAddrMap.insert(proxy_addr_key(connector.host, connector.port), connector);
    if (!fileHost.empty()) {
        m_fileClient->SetFileServer(fileHost, filePort);
        _service_core_proxyAddr fileServer;
        fileServer.type = kServerFile;
        fileServer.host = fileHost.substr(0, 31);
        fileServer.port = static_cast<std::uint32_t>(filePort);
        m_ServiceCoreProxyAddrMap.insert(proxy_addr_key(fileServer.host, fileServer.port), fileServer);
    }
    return 0;
}

int DravikCore::login(std::uint32_t& clientNo, const char* userName, const char* secret, const char* appId,
                      int authType, std::uint32_t deviceKind, const char* deviceId, int networkType, int mode,
                      const char* timestamp) {
    // In progress before the request is queued: its reply may be handled
    // before Asynlogin returns.
    int previous;
    {
        platform::MutexLock lock(stateLock_);
        previous = state_.regState;
        state_.regState = 1;
    }
    int result = Asynlogin(*m_serviceManage, m_loginSession, *this, clientNo, userName, secret, appId, authType,
                           deviceKind, true, deviceId, networkType, mode, timestamp);
    if (result != 0) {
        platform::MutexLock lock(stateLock_);
        if (state_.regState == 1) state_.regState = previous;
    }
    return result;
}

int DravikCore::logout(std::uint32_t& clientNo) { return Asynlogout(*m_serviceManage, m_loginSession, clientNo); }

int DravikCore::sendTextMessage(std::uint32_t& clientNo, std::uint32_t msgType, const char* receiver,
                                const char* content, const char* userData, const char* fileName) {
    return AsyncSendMessage(*m_serviceManage, clientNo, msgType, content, receiver, userData, fileName,
                            m_encryptEnabled);
}

int DravikCore::syncMessage(std::uint32_t& clientNo, const char* versions) {
    return AsynSyncMessage(*m_serviceManage, clientNo, versions);
}

ConnectionState DravikCore::connectionState() const {
    platform::MutexLock lock(stateLock_);
    return state_;
}

void DravikCore::dravik_core_set_login_requested(bool value) {
    platform::MutexLock lock(stateLock_);
    state_.loginRequested = value;
}

void DravikCore::dravik_core_set_auth_state(bool value) {
    platform::MutexLock lock(stateLock_);
    state_.authenticated = value;
}

void DravikCore::dravik_core_set_reg_state(int value) {
    platform::MutexLock lock(stateLock_);
    state_.regState = value;
}

int DravikCore::dravik_core_reinit_network(int minimumIntervalSeconds) {
    enum { kStarted, kNotWanted, kInProgress, kTooSoon } outcome;
    std::uint32_t clientNo = 0;
    int networkType = 0;
    ChosenServer pending;
    {
        platform::MutexLock lock(stateLock_);
        const std::int64_t now = nowSeconds();
        if (!state_.loginRequested || !state_.authenticated) {
            outcome = kNotWanted;
        } else if (state_.regState == 1) {
            outcome = kInProgress;
        } else if (state_.reloginStartSeconds != 0 && now - state_.reloginStartSeconds < minimumIntervalSeconds) {
            outcome = kTooSoon;
        } else {
            // One re-login at a time; each takes its own number, known before
            // the frame can leave, so its reply is never taken for that of an
            // earlier one.
            outcome = kStarted;
            state_.regState = 1;
            state_.reloginStartSeconds = now;
            setKeepAliveInterval(g_reloginKeepAliveMs);
            clientNo = m_serviceManage->GetClientNo();
            state_.reloginClientNo = clientNo;
            networkType = state_.network.type;
            pending = state_.pendingConnector;
            state_.pendingConnector = {};
        }
    }
    switch (outcome) {
    case kNotWanted: return 0;
    case kInProgress: RV_TRACE("dravik_core_reinit_network(),m_regState=1,registration in progress,return"); return -1;
    case kTooSoon:
        RV_TRACE("dravik_core_reinit_network(),time(NULL)-reloginStartTimeSecondLatest<%d,return",
                 minimumIntervalSeconds);
        return -2;
    case kStarted: break;
    }
    m_transport->eXosip_close_all_qpr();
    if (!pending.host.empty() && pending.port >= 1) {
        m_loginSession.clearToken();
        m_serviceManage->SetServiceAddress(pending.host, pending.port);
    }
    RV_TRACE("dravik_core_reinit_network()");
    AsynRelogin(*m_serviceManage, m_loginSession, clientNo, networkType);
    return 0;
}

void DravikCore::dravik_core_pause_network() {
    {
        platform::MutexLock lock(stateLock_);
        if (state_.loginRequested && state_.authenticated) return;
        state_.regState = 0;
        setKeepAliveInterval(keepAliveMs_[NETWORK_NONE]);
    }
    RV_TRACE("dravik_core_pause_network()");
    m_loginSession.clearToken();
    m_transport->eXosip_close_all_qpr();
}

void DravikCore::dravik_core_send_keep_alive() {
    RV_TRACE("dravik_core_send_keep_alive() \n");
    m_serviceManage->AsynKeepAliveNOW();
}

int DravikCore::dravik_core_keep_alive(int kind) {
    bool authenticated;
    int interval;
    {
        platform::MutexLock lock(stateLock_);
        authenticated = state_.authenticated;
        interval = state_.keepAliveIntervalMs;
    }
    RV_TRACE("dravik_core_keep_alive;g_bAuthState=%d,if true,send heartpaket;type=%d \n", authenticated ? 1 : 0, kind);
    runLogDeadline();
    runDeferredLogUpload();
    runSpeedResultUpload();
    return authenticated ? m_transport->eXosip_keep_alive(kind) : interval;
}

void DravikCore::dravik_core_iphoneFrontToBack() {
    RV_TRACE("dravik_core_iphoneFrontToBack");
    {
        platform::MutexLock lock(stateLock_);
        state_.loginRequested = false;
        state_.regState = 3;
    }
    m_transport->eXosip_close_all_qpr();
}

void DravikCore::setKeepAliveInterval(int milliseconds) {
    state_.keepAliveIntervalMs = milliseconds;
    m_transport->eXosip_set_keep_alive_interval_qpr(milliseconds);
}

void DravikCore::applyKeepAlive() {
    if (validType(state_.network.type)) state_.keepAliveIntervalMs = keepAliveMs_[state_.network.type];
    m_transport->eXosip_set_keep_alive_interval_qpr(state_.keepAliveIntervalMs);
}

void DravikCore::applyConnectTimeout() {
    if (state_.network.type >= 1 && state_.network.type <= 6)
        state_.tcpConnectTimeoutMs = connectTimeoutMs_[state_.network.type];
    m_transport->eXosip_set_connect_timeout_qpr(state_.tcpConnectTimeoutMs);
}

void DravikCore::dravik_core_set_keepalive_interval(int type, int seconds) {
    int current;
    int interval;
    {
        platform::MutexLock lock(stateLock_);
        if (validType(type)) keepAliveMs_[type] = seconds * 1000;
        applyKeepAlive();
        current = state_.network.type;
        interval = state_.keepAliveIntervalMs;
    }
    RV_TRACE("networktype=%d,g_NetworkType(%d) Adjust KeepAlive interval to (%d ms)\n", type, current, interval);
}

void DravikCore::dravik_core_set_tcp_connect_timeout(int type, int milliseconds) {
    int current;
    int timeout;
    {
        platform::MutexLock lock(stateLock_);
        if (type >= 1 && type <= 6) connectTimeoutMs_[type] = milliseconds;
        applyConnectTimeout();
        current = state_.network.type;
        timeout = state_.tcpConnectTimeoutMs;
    }
    RV_TRACE("networktype=%d,g_NetworkType(%d) Adjust set_tcp_connect_time_out (%d ms)\n", type, current, timeout);
}

void DravikCore::dravik_core_set_network_type(int type, int subType, const char* localIp, const char* netId,
                                              bool force) {
    const NetworkIdentity now{localIp ? localIp : "", netId ? netId : ""};
    const int given = type;
    if (type == NETWORK_NONE) type = NETWORK_OTHER;
    enum { kNothing, kKeepAlive, kRelogin } next = kNothing;
    bool networkChanged = false;
    int oldType;
    NetworkIdentity old;
    {
        platform::MutexLock lock(stateLock_);
        oldType = state_.network.type;
        old = state_.network.identity;
        state_.network.identity = now;
        if (type != oldType) {
            state_.network.type = type;
            applyKeepAlive();
            applyConnectTimeout();
            networkChanged = true;
        }
        if (force || validType(type)) {
            state_.loginRequested = true;
            // On the same kind of network with the same address and network
            // id, a keep-alive shows whether the connection still works.
            bool sameFamily =
                (fixedNetwork(type) && fixedNetwork(oldType)) || (mobileNetwork(type) && mobileNetwork(oldType));
            bool same = !force && type != NETWORK_OTHER && sameFamily && old.ip == now.ip && old.netId == now.netId;
            next = same ? kKeepAlive : kRelogin;
        }
    }
    RV_TRACE("g_NetworkType(%d),networktype(%d),subtype(%d)\n", oldType, given, subType);
    RV_TRACE("g_NetIP(%s),ip(%s)\n", old.ip.c_str(), now.ip.c_str());
    RV_TRACE("g_NetId(%s),netId(%s)\n", old.netId.c_str(), now.netId.c_str());
    if (given == NETWORK_NONE) RV_TRACE("apple force NETWORK_NONE to NETWORK_OTHER\n");
    // The media traffic of calls is counted on the network in use.
    if (networkChanged) m_callAction->setCellularNetwork(mobileNetwork(type));
    if (next == kKeepAlive) dravik_core_send_keep_alive();
    if (next == kRelogin) dravik_core_reinit_network(0);
    m_ServiceCoreProxyAddrMap.ProxyAddrMapSetSelect(kServerAnyKind);
}

bool DravikCore::dravik_core_process_auth_state(std::uint32_t clientNo, std::uint32_t reason, int authState,
                                                const char* json) {
    RV_TRACE("dravik_core_process_auth_state,clientNo=%u,reason=%u,jsonString=%s,authState=%d", clientNo, reason,
             json ? json : "", authState);
    if (reason == rvcode::SEND_FAILED || reason == rvcode::CONNECTION_NOT_USABLE) dravik_core_connector_failover();
    const bool modeOne = m_loginSession.mode() == 1;
    AuthStep step;
    {
        platform::MutexLock lock(stateLock_);
        const bool ofRelogin = clientNo != 0 && clientNo == state_.reloginClientNo;
        step = authStepFor(ofRelogin, modeOne, reason, authState);
        if (step.authenticated) state_.authenticated = *step.authenticated;
        if (step.regState) state_.regState = *step.regState;
        if (step.applyKeepAlive) applyKeepAlive();
    }
    if (authState == 2) {
        ChosenServer chosen;
        if (m_ServiceCoreProxyAddrMap.ProxyAddrMapPrioritySelect(chosen, kServerConnector) == 0) {
            platform::MutexLock lock(stateLock_);
            state_.pendingConnector = chosen;
        }
    }
    if (authState == 3) dravik_core_set_ServerArr_policy(1, kServerConnector);
    if (step.clearToken) m_loginSession.clearToken();
    if (step.closeAll) m_transport->eXosip_close_all_qpr();
    if (step.pause) dravik_core_pause_network();
    if (step.reloginInterval) dravik_core_reinit_network(*step.reloginInterval);
    return step.deliver;
}

int DravikCore::dravik_core_confirm_message_version() {
    int count = ++m_msgVersionCount;
    if (m_callbacks.onGetMessageVersion) m_callbacks.onGetMessageVersion(&m_msgVersion);
    if (count < m_msgVersionConfirmEvery) return 0;
    std::uint32_t clientNo = 0;
    int result = AsynConfirmPushMessageVer(*m_serviceManage, clientNo, m_msgVersion);
    if (result == 0) m_msgVersionCount = 0;
    return result;
}

void DravikCore::on_server_core_ConnectErr(int reason, const std::string& address, int port, int authType) {
    RV_TRACE("on_server_core_ConnectErr,reason=%d,address=%s,port=%d,authtype=%d", reason, address.c_str(), port,
             authType);
    dravik_core_reinit_network(0);
}

void DravikCore::on_server_core_ConnectOK(const std::string& remoteIp, int remotePort, const std::string& localIp) {
    RV_TRACE("on_server_core_ConnectOK,remoteIp=%s,remotePort=%d,localIp=%s", remoteIp.c_str(), remotePort,
             localIp.c_str());
    m_callAction->setLocalAddress(localIp);
}

void DravikCore::on_server_core_keep_alive_relogin() {
    RV_TRACE("on_server_core_keep_alive_relogin()");
    dravik_core_reinit_network_resulst_process();
}

void DravikCore::dravik_core_reinit_network_resulst_process() {
    if (m_regState() != 3) return;
    RV_TRACE("dravik_core_reinit_network_resulst_process()");
    dravik_core_reinit_network(0);
}

void DravikCore::onConnectorState(std::uint32_t clientNo, std::uint32_t code) { onConnect(clientNo, code, 0, nullptr); }

void DravikCore::onIncomingCallFrame(const std::uint8_t* frame, std::size_t length) {
    m_callAction->TcpProtolBufEventReport(frame, length);
}

void DravikCore::onCallEvent(int event, const std::string& callId) { m_callAction->PostCallEvent(callId, event); }

void DravikCore::onConnect(std::uint32_t clientNo, std::uint32_t reason, int authState, const char* json) {
    if (!dravik_core_process_auth_state(clientNo, reason, authState, json)) return;
    if (!m_callbacks.onConnect) return;
    if (!g_bLoginRequested()) {
        dravik_core_pause_network();
        reason = rvcode::NO_LOGIN_WANTED;
    }
    m_callbacks.onConnect(clientNo, reason, json);
}

void DravikCore::onLogOut(std::uint32_t clientNo, std::uint32_t reason) {
    dravik_core_set_auth_state(false);
    dravik_core_pause_network();
    if (m_callbacks.onLogOut) m_callbacks.onLogOut(clientNo, reason);
}

void DravikCore::onSendMessage(std::uint32_t clientNo, std::uint32_t reason) {
    if (m_callbacks.onSendMessage) m_callbacks.onSendMessage(clientNo, reason);
}

void DravikCore::onSyncMessage(std::uint32_t clientNo, std::uint32_t reason, const char* json) {
    if (m_callbacks.onSyncMessage) m_callbacks.onSyncMessage(clientNo, reason, json);
}

void DravikCore::onReceiveMessage(std::uint64_t version, const char* json) {
    dravik_core_confirm_message_version();
    if (m_callbacks.onReceiveMessage) m_callbacks.onReceiveMessage(version, json);
}

void DravikCore::onReceiveMessageVersion(std::uint64_t version) {
    dravik_core_confirm_message_version();
    if (m_callbacks.onReceiveMessageVersion) m_callbacks.onReceiveMessageVersion(version);
}

void DravikCore::onReceiveServerEnableTrace(const wire::TraceOrder& order) {
    if (m_callbacks.onReceiveServerEnableTrace) {
        m_callbacks.onReceiveServerEnableTrace(order.enable ? 1 : 0, static_cast<std::int32_t>(order.level),
                                               static_cast<std::int32_t>(order.policy), order.deadline);
    }
    dravik_core_compressAndUploadLogfile(order.enable, order.level, order.policy, order.deadline);
}

void DravikCore::onConfirmEvery(int lots) { m_msgVersionConfirmEvery = lots; }

void DravikCore::onLocalAccount(const std::string& userName) {
    m_callAction->setAccount(userName);
    m_callAction->setDisplayNumber(userName);
}

std::uint32_t DravikCore::GetClientNo() { return m_serviceManage->GetClientNo(); }

int DravikCore::PutReqMessage(const ReqMessage& record) { return m_serviceManage->PutReqMessage(record); }

int DravikCore::tool_call_select(long seconds, long microseconds) {
    return m_transport->tool_call_select(seconds, microseconds);
}

void DravikCore::tool_call_wakeup() { m_transport->tool_call_wakeup(); }

void DravikCore::onIncomingCallReceived(int callType, const std::string& callId, const std::string& caller) {
    RV_TRACE("onIncomingCallReceived,callType=%d,callid=%s,caller=%s", callType, callId.c_str(), caller.c_str());
    if (m_callbacks.onIncomingCallReceived)
        m_callbacks.onIncomingCallReceived(callType, callId.c_str(), caller.c_str());
}

void DravikCore::onCallProceeding(const std::string& callId) {
    RV_TRACE("onCallProceeding,callid=%s", callId.c_str());
    if (m_callbacks.onCallProceeding) m_callbacks.onCallProceeding(callId.c_str());
}

void DravikCore::onCallAlerting(const std::string& callId) {
    RV_TRACE("onCallAlerting,callid=%s", callId.c_str());
    if (m_callbacks.onCallAlerting) m_callbacks.onCallAlerting(callId.c_str());
}

void DravikCore::onCallAnswered(const std::string& callId) {
    RV_TRACE("onCallAnswered,callid=%s", callId.c_str());
    if (m_callbacks.onCallAnswered) m_callbacks.onCallAnswered(callId.c_str());
}

void DravikCore::onCallReleased(const std::string& callId, std::uint32_t reason) {
    RV_TRACE("onCallReleased,callid=%s,reason=%u", callId.c_str(), reason);
    if (m_callbacks.onCallReleased) m_callbacks.onCallReleased(callId.c_str(), reason);
}

void DravikCore::onDtmfReceived(const std::string& callId, char digit) {
    RV_TRACE("call_dtmfReceived,callid=%s,dtmf=%d", callId.c_str(), digit);
    if (m_callbacks.onDtmfReceived) m_callbacks.onDtmfReceived(callId.c_str(), digit);
}

void DravikCore::onResult(ResultSlot slot, std::uint32_t clientNo, std::uint32_t reason) {
    if (const auto& slotFunction = m_callbacks.results[slotIndex(slot)]) slotFunction(clientNo, reason);
}

void DravikCore::onTextResult(TextResultSlot slot, std::uint32_t clientNo, std::uint32_t reason, const char* text) {
    if (const auto& slotFunction = m_callbacks.textResults[slotIndex(slot)]) slotFunction(clientNo, reason, text);
}

void DravikCore::onSetPersonInfo(std::uint32_t clientNo, std::uint32_t reason, std::uint64_t version) {
    if (m_callbacks.onSetPersonInfo) m_callbacks.onSetPersonInfo(clientNo, reason, version);
}

void DravikCore::onReceiveZkqMessage(std::uint64_t version, const char* json) {
    if (m_callbacks.onReceiveZkqMessage) m_callbacks.onReceiveZkqMessage(version, json);
}

void DravikCore::onReceiveZkqCmdMessage(std::uint32_t event, const char* json) {
    if (m_callbacks.onReceiveZkqCmdMessage) m_callbacks.onReceiveZkqCmdMessage(event, json);
}

void DravikCore::onReceiveMultimediaMeetingMessage(std::uint32_t kind, const char* json) {
    if (m_callbacks.onReceiveMultimediaMeetingMessage) m_callbacks.onReceiveMultimediaMeetingMessage(kind, json);
}

void DravikCore::onTransferOrder(const TransferOrder& order) {
    dravik_core_chang_connetcted_tcp(order.host, static_cast<int>(order.port), static_cast<int>(order.policy),
                                     static_cast<int>(order.kind));
}

void DravikCore::onSpeedTestOrder(const SpeedTestOrder& order) {
    dravik_core_ping_server(order.policy, order.uploadPolicy, order.clientIp,
                            order.host ? order.host->c_str() : nullptr, order.port, order.testType, order.count,
                            order.timeoutMs, order.intervalMs);
}

void DravikCore::onAddressFileOrder(const wire::AddressFileNotice& notice) {
    dravik_core_download_serverfile(notice.version, notice.url ? notice.url->c_str() : nullptr,
                                    static_cast<int>(notice.policy));
}

void DravikCore::onTransferAddress(const std::string& host, std::uint32_t port, std::uint32_t kind) {
    dravik_core_change_auth_ip(host, static_cast<int>(port), static_cast<int>(kind));
}

void DravikCore::onTransferAddressesDone() { dravik_core_write_serverxml_with_backup(); }

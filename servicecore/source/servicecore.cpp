/*
 * Builds the client library's core object, starts and stops it, and routes events between its
 * parts and the application. Requests come in through the flat entries and are queued into the
 * request manager; results come back through the event overrides, which first update the
 * connection, address book or transfers and then call the application's slot. Login results and
 * pushed auth states meet in onConnect, which lets dravik_core_process_auth_state decide on
 * failover, pausing and re-login before the application hears of them. Construction wires the
 * objects and handlers, Start() brings up the transport and then the worker threads, and teardown
 * runs the other way, with the file transfers ending first.
 */
#include "servicecore/source/servicecore.h"

#include "platform/foundation/Settings.h"
#include "servicecore/source/CoreEncryption.h"
#include "servicecore/source/CustomerServiceRequests.h"
#include "servicecore/source/GroupRequests.h"
#include "servicecore/source/LoginRequests.h"
#include "servicecore/source/MeetingRequests.h"
#include "servicecore/source/MessageRequests.h"
#include "servicecore/source/ProfileRequests.h"
#include "servicecore/source/RVErrorCode.h"
#include "wire/PayloadScrambler.h"
#include "servicecore/source/call/RVCallStateMachine.h"
#include "servicecore/source/dravikinterface.h"
#include "tcp/exosip/source/transport_qpr.h"

// Members are built in the order the header declares them, not in the order of this list, so
// moving a declaration there can break this constructor. m_callbacks comes first because later
// members take single slots out of it, and by then the parameter has been moved from. m_changes,
// m_loginSession and m_credentials are missing from the list but are declared ahead of the objects
// that receive them.
DravikCore::DravikCore(DravikCoreCallbacks callbacks, CallEnvironment calls, const NetworkSettings& network,
                       FileClientLimits fileLimits)
    : m_callbacks(std::move(callbacks)),
      m_transport(std::make_unique<TransportBlock>()),
      m_serviceManage(std::make_unique<RVserviceManage>(*this, *m_transport)),
      m_callLink(m_callbacks, *m_serviceManage, *m_transport),
      m_callAction(std::make_unique<RVCallStateMachine>(m_callLink, std::move(calls.media), std::move(calls.clock))),
      m_connection(*m_transport, *m_serviceManage, m_loginSession, m_changes, network),
      m_fileClient(std::make_unique<FileClient>(*this, fileLimits)),
      m_addresses(*m_serviceManage, *m_fileClient, m_connection, m_loginSession, m_credentials, m_changes,
                  m_callbacks.onChoiceLvsIP),
      m_transfers(*m_fileClient, m_addresses, m_connection, *m_serviceManage, m_loginSession, m_credentials,
                  m_callbacks.onGetPosition),
      m_confirmation(*m_serviceManage, m_callbacks.onGetMessageVersion) {
    // Later the call layer hears of the network only when its type changes, so the starting type
    // has to be given here.
    m_callAction->setCellularNetwork(isMobileNetwork(network.type));
    set_payload_key(platform::Settings::shared().string("IM_PAYLOAD_KEY", std::string(kDefaultPayloadKey)));
    // The handlers are registered before Start() can run the worker threads, so the first frame
    // received already finds its handler. They keep reporting to this core through its
    // ServiceEvents side.
    register_login_handlers(*m_serviceManage, m_loginSession, *this);
    register_message_handlers(*m_serviceManage, *this);
    register_customer_service_handlers(*m_serviceManage, *this);
    register_profile_handlers(*m_serviceManage, *this);
    register_server_order_handlers(*m_serviceManage, *this);
    register_group_handlers(*m_serviceManage, *this);
    register_meeting_handlers(*m_serviceManage, *this);
}

// When Start() fails, the core is destroyed on return. Its destructor then runs the full stop
// sequence, which copes with a transport that was not started.
std::unique_ptr<DravikCore> dravik_core_new(DravikCoreCallbacks callbacks, CallEnvironment calls,
                                            const NetworkSettings& network) {
    auto core = std::make_unique<DravikCore>(std::move(callbacks), std::move(calls), network);
    trace_printf("dravikinterface", 242, "dravik_core_new\n");
    if (core->Start() != 0) return nullptr;
    return core;
}

// The core is reset explicitly, before the trace file closes, because its destructor still writes
// trace lines. Left to the parameter's own end of life, it would go after the close. A null core
// is fine here: only the file is closed.
void dravik_core_free(std::unique_ptr<DravikCore> core) {
    core.reset();
    trace_file_close();
}

// The stopping is done in this body, while every member is still alive. Leaving it to the member
// destructors would be too late: m_transfers and m_addresses are declared after m_fileClient and
// so are destroyed before it, although its threads report into both.
DravikCore::~DravikCore() {
    // The transfers report through the core: they end first, and a step of
    // theirs that waits ends its wait.
    m_changes.stop();
    m_fileClient->Shutdown();
    // Harmless if the owner has already called it, since a second call finds the transport flag
    // cleared.
    APICall();
}

// The callbacks are filled in before the transport is initialised, as it may report from its
// receive thread from then on. They capture this, so the transport must have quit before the core
// is gone; APICall() sees to that.
int DravikCore::Start() {
    eXosip_callbacks_qpr transport;
    transport.connectError = [this](int reason, const std::string& address, int port, int authType) {
        on_server_core_ConnectErr(reason, address, port, authType);
    };
    // The frame's bytes are moved on to the request manager without a copy; the sender's address
    // and port are not used.
    transport.receivedFrame = [this](std::vector<std::uint8_t> frame, const std::string&, int) {
        m_serviceManage->OnReceiveFrame(std::move(frame));
    };
    transport.logLine = [](const char* file, int line, const std::string& text) {
        trace_printf(file, line, "%s\n", text.c_str());
    };
    transport_set_log_gate(&trace_enabled);
    transport.keepAliveRelogin = [this] {
        RV_TRACE("on_server_core_keep_alive_relogin()");
        m_connection.dravik_core_reinit_network_resulst_process();
    };
    transport.connectOk = [this](const std::string& remoteIp, int remotePort, const std::string& localIp) {
        on_server_core_ConnectOK(remoteIp, remotePort, localIp);
    };
    int result = m_transport->eXosip_init_qpr(std::move(transport));
    // A failure leaves m_transportStarted false and the worker threads unstarted, so a later
    // APICall() does not quit a transport that never came up.
    if (result != 0) return result;
    m_transportStarted = true;
    m_connection.dravik_core_set_tcp_connect_timeout(-1, 0);
    // Last, because the worker threads use the transport as soon as they run.
    m_serviceManage->Start();
    return 0;
}

void DravikCore::APICall() {
    // The call event thread and the worker threads sleep on the transport's
    // wake-up signals and use the pipeline and the transport: they end before
    // those stop, the call layer first, as it queues into the pipeline.
    m_callAction->Stop();
    m_serviceManage->Stop();
    // The flag guards only the transport. The two stops above run on every call, also after a
    // failed Start(), and must therefore bear being repeated.
    if (!m_transportStarted) return;
    m_transport->eXosip_quit_qpr();
    m_transportStarted = false;
    RV_TRACE("Release Finish \n");
}

// The connector address goes to two places that must agree: the request manager, for the logins,
// and the address book, which also takes the file server. The result is 0 whatever is passed in.
int DravikCore::setServiceAddress(const std::string& sdkVersion, const std::string& host, int port,
                                  const std::string& fileHost, int filePort) {
    m_serviceManage->SetServiceAddress(sdkVersion, host, port);
    m_addresses.addServiceAddress(host, port, fileHost, filePort);
    return 0;
}

int DravikCore::login(std::uint32_t& clientNo, const char* userName, const char* secret, const char* appId,
                      int authType, std::uint32_t deviceKind, const char* deviceId, int networkType, int mode,
                      const char* timestamp) {
    // In progress before the request is queued: its reply may be handled
    // before Asynlogin returns.
    const int previous = m_connection.loginStarting();
    int result = Asynlogin(*m_serviceManage, m_loginSession, *this, clientNo, userName, secret, appId, authType,
                           deviceKind, true, deviceId, networkType, mode, timestamp);
    // A request that was not queued will get no reply, so the state saved by loginStarting is
    // handed back; otherwise the connection would go on counting a login as in progress.
    if (result != 0) m_connection.loginNotQueued(previous);
    return result;
}

// Only queues the request. The auth state is cleared and the network paused in onLogOut, when the
// result is reported.
int DravikCore::logout(std::uint32_t& clientNo) { return Asynlogout(*m_serviceManage, m_loginSession, clientNo); }

int DravikCore::sendTextMessage(std::uint32_t& clientNo, std::uint32_t msgType, const char* receiver,
                                const char* content, const char* userData, const char* fileName) {
    // Content comes before receiver here, the reverse of this method's own parameters; both are
    // plain text pointers, so the compiler would not notice a swap. The encryption flag is read at
    // each send, so changing it affects later messages only.
    return AsyncSendMessage(*m_serviceManage, clientNo, msgType, content, receiver, userData, fileName,
                            m_encryptEnabled);
}

int DravikCore::syncMessage(std::uint32_t& clientNo, const char* versions) {
    return AsynSyncMessage(*m_serviceManage, clientNo, versions);
}

void DravikCore::dravik_core_set_network_type(int type, int subType, const char* localIp, const char* netId,
                                              bool force) {
    const NetworkChange change = m_connection.changeNetwork(type, subType, localIp, netId, force);
    // The media traffic of calls is counted on the network in use.
    if (change.typeChanged) m_callAction->setCellularNetwork(isMobileNetwork(change.type));
    // Runs after the call layer has been told of the new network. This step and the new server
    // choice below happen on every call, even when the type stayed the same.
    m_connection.follow(change);
    m_addresses.proxyAddrMap().ProxyAddrMapSetSelect(kServerAnyKind);
}

// The connection decides, and this method carries the decision out on the other objects. For
// example, a connector state of SEND_FAILED arrives with auth state 0 and null json: the connector
// fails over, the branches for states 2 and 3 are skipped, and the returned step then says what to
// clear, close, pause or repeat.
bool DravikCore::dravik_core_process_auth_state(std::uint32_t clientNo, std::uint32_t reason, int authState,
                                                const char* json) {
    RV_TRACE("dravik_core_process_auth_state,clientNo=%u,reason=%u,jsonString=%s,authState=%d", clientNo, reason,
             json ? json : "", authState);
    // The failover precedes the step, so a re-login requested at the end comes after the change of
    // connector.
    if (reason == rvcode::SEND_FAILED || reason == rvcode::CONNECTION_NOT_USABLE) {
        m_addresses.dravik_core_connector_failover();
    }
    const AuthStep step = m_connection.applyAuthStep(clientNo, reason, authState, m_loginSession.mode() == 1);
    if (authState == 2) m_addresses.choosePendingConnector();
    if (authState == 3) m_addresses.dravik_core_set_ServerArr_policy(1, kServerConnector);
    if (step.clearToken) m_loginSession.clearToken();
    if (step.closeAll) m_transport->eXosip_close_all_qpr();
    if (step.pause) m_connection.dravik_core_pause_network();
    // Tests whether an interval is present, not its value: an interval of 0 still starts a
    // re-login. It stands last so that the token is cleared and the old connections are closed
    // before the new attempt.
    if (step.reloginInterval) m_connection.dravik_core_reinit_network(*step.reloginInterval);
    return step.deliver;
}

int DravikCore::dravik_core_keep_alive(int kind) {
    // One snapshot supplies both the auth flag and the interval, so the two belong to the same
    // moment.
    const ConnectionState state = m_connection.connectionState();
    RV_TRACE("dravik_core_keep_alive;g_bAuthState=%d,if true,send heartpaket;type=%d \n", state.authenticated ? 1 : 0,
             kind);
    // The transfer timers have no thread of their own here; they advance with this step, whether
    // or not the session is authenticated.
    m_transfers.runTimers();
    // Without an authenticated session nothing is sent, and the stored interval is returned in
    // place of the transport's answer.
    return state.authenticated ? m_transport->eXosip_keep_alive(kind) : state.keepAliveIntervalMs;
}

int DravikCore::dravik_core_reinit_network(int minimumIntervalSeconds) {
    return m_connection.dravik_core_reinit_network(minimumIntervalSeconds);
}

void DravikCore::on_server_core_ConnectErr(int reason, const std::string& address, int port, int authType) {
    RV_TRACE("on_server_core_ConnectErr,reason=%d,address=%s,port=%d,authtype=%d", reason, address.c_str(), port,
             authType);
    // Asks for the re-login with a minimum interval of 0 seconds. The reason and address of the
    // failure go no further than the trace.
    m_connection.dravik_core_reinit_network(0);
}

void DravikCore::on_server_core_ConnectOK(const std::string& remoteIp, int remotePort, const std::string& localIp) {
    RV_TRACE("on_server_core_ConnectOK,remoteIp=%s,remotePort=%d,localIp=%s", remoteIp.c_str(), remotePort,
             localIp.c_str());
    // The call layer needs the local address of the connection that was actually made; the remote
    // end is only traced.
    m_callAction->setLocalAddress(localIp);
}

// Connector states take the same path as login results, with auth state 0 and no json, so failover
// and re-login are decided in one place.
void DravikCore::onConnectorState(std::uint32_t clientNo, std::uint32_t code) { onConnect(clientNo, code, 0, nullptr); }

void DravikCore::onIncomingCallFrame(const std::uint8_t* frame, std::size_t length) {
    m_callAction->TcpProtolBufEventReport(frame, length);
}

void DravikCore::onCallEvent(int event, const std::string& callId) { m_callAction->PostCallEvent(callId, event); }

// Wakes the steps waiting on m_changes, the signal shared with the connection and the address
// book.
void DravikCore::onPipelineProgress() { m_changes.notify(); }

void DravikCore::onConnect(std::uint32_t clientNo, std::uint32_t reason, int authState, const char* json) {
    if (!dravik_core_process_auth_state(clientNo, reason, authState, json)) return;
    if (!m_callbacks.onConnect) return;
    // A result can arrive after the application has stopped wanting a login. The network is then
    // paused and the reason replaced, so even a successful login is reported as NO_LOGIN_WANTED,
    // with its json unchanged.
    if (!m_connection.g_bLoginRequested()) {
        m_connection.dravik_core_pause_network();
        reason = rvcode::NO_LOGIN_WANTED;
    }
    m_callbacks.onConnect(clientNo, reason, json);
}

// The session is ended whatever the reason says. The application is called last, so a login it
// starts from its callback is not paused again by this method.
void DravikCore::onLogOut(std::uint32_t clientNo, std::uint32_t reason) {
    m_connection.dravik_core_set_auth_state(false);
    m_connection.dravik_core_pause_network();
    if (m_callbacks.onLogOut) m_callbacks.onLogOut(clientNo, reason);
}

// The application may leave slots empty, hence the test here and in the events below. The table is
// const after construction, so testing and calling a slot needs no lock.
void DravikCore::onSendMessage(std::uint32_t clientNo, std::uint32_t reason) {
    if (m_callbacks.onSendMessage) m_callbacks.onSendMessage(clientNo, reason);
}

void DravikCore::onSyncMessage(std::uint32_t clientNo, std::uint32_t reason, const char* json) {
    if (m_callbacks.onSyncMessage) m_callbacks.onSyncMessage(clientNo, reason, json);
}

void DravikCore::onReceiveMessage(std::uint64_t version, const char* json) {
    // Counted before and regardless of the application's slot, so confirming pushes does not
    // depend on it. Pushes that carry only a version count in the same way.
    m_confirmation.countPush();
    if (m_callbacks.onReceiveMessage) m_callbacks.onReceiveMessage(version, json);
}

void DravikCore::onReceiveMessageVersion(std::uint64_t version) {
    m_confirmation.countPush();
    if (m_callbacks.onReceiveMessageVersion) m_callbacks.onReceiveMessageVersion(version);
}

void DravikCore::onReceiveServerEnableTrace(const wire::TraceOrder& order) {
    if (m_callbacks.onReceiveServerEnableTrace) {
        m_callbacks.onReceiveServerEnableTrace(order.enable ? 1 : 0, static_cast<std::int32_t>(order.level),
                                               static_cast<std::int32_t>(order.policy), order.deadline);
    }
    // Runs after the application was told, and also when the order switches tracing off; the
    // enable flag is passed along for the coordinator to act on.
    m_transfers.dravik_core_compressAndUploadLogfile(order.enable, order.level, order.policy, order.deadline);
}

void DravikCore::onConfirmEvery(int lots) { m_confirmation.setEvery(lots); }

void DravikCore::onLocalAccount(const std::string& userName) {
    m_callAction->setAccount(userName);
    m_callAction->setDisplayNumber(userName);
}

void DravikCore::onResult(ResultSlot slot, std::uint32_t clientNo, std::uint32_t reason) {
    // Bound by reference, so the stored function is not copied for each result. An empty slot
    // drops the result silently.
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
    // Policy goes before kind. Both are cast to int, so a swap would still compile.
    m_addresses.dravik_core_chang_connetcted_tcp(order.host, static_cast<int>(order.port),
                                                 static_cast<int>(order.policy), static_cast<int>(order.kind));
}

void DravikCore::onSpeedTestOrder(const SpeedTestOrder& order) {
    // A missing host is passed as null, which keeps it distinct from an empty one. The pointer
    // refers into the order and is valid only while the order lives.
    m_transfers.dravik_core_ping_server(order.policy, order.uploadPolicy, order.clientIp,
                                        order.host ? order.host->c_str() : nullptr, order.port, order.testType,
                                        order.count, order.timeoutMs, order.intervalMs);
}

void DravikCore::onAddressFileOrder(const wire::AddressFileNotice& notice) {
    // Set before the download starts, so each new order begins with 3 retries whatever an earlier
    // one left over.
    m_addresses.dravik_core_set_file_retries(3);
    m_addresses.dravik_core_download_serverfile(notice.version, notice.url ? notice.url->c_str() : nullptr,
                                                static_cast<int>(notice.policy));
}

void DravikCore::onTransferAddress(const std::string& host, std::uint32_t port, std::uint32_t kind) {
    m_addresses.dravik_core_change_auth_ip(host, static_cast<int>(port), static_cast<int>(kind));
}

void DravikCore::onTransferAddressesDone() { m_addresses.dravik_core_write_serverxml_with_backup(); }

// File transfers draw their numbers from the request manager's own source, so the application can
// tell both kinds of result apart by number.
std::uint32_t DravikCore::fileClientNo() { return m_serviceManage->GetClientNo(); }

FileAccount DravikCore::fileAccount() {
    // Copied once, so the four fields come from one state of the session even if a login changes
    // it meanwhile.
    const LoginData data = m_loginSession.data();
    return {data.userName, data.appId, data.deviceId, static_cast<int>(data.deviceKind)};
}

void DravikCore::onUploadFileResult(std::uint32_t clientNo, int reason, std::uint32_t offset,
                                    const _MediaThreadInfo& record) {
    // The address book judges the file server first, then the coordinator handles the upload, and
    // the application hears last. The reason is cast to unsigned for it: a reason of -1 would
    // arrive as 4294967295.
    m_addresses.dravik_core_process_fileserver_state(clientNo, reason);
    m_transfers.dravik_process_onupload_file(clientNo, reason, offset, record);
    if (m_callbacks.onUploadFile) m_callbacks.onUploadFile(clientNo, static_cast<std::uint32_t>(reason), offset);
}

void DravikCore::onUploadLogFileResult(std::uint32_t clientNo, int reason) {
    m_addresses.dravik_core_process_fileserver_state(clientNo, reason);
    if (m_callbacks.onUploadLogFile) m_callbacks.onUploadLogFile(clientNo, static_cast<std::uint32_t>(reason));
}

void DravikCore::onDownloadFileResult(std::uint32_t clientNo, int reason, std::uint32_t offset,
                                      const _MediaThreadInfo& record) {
    // Only a failed connect is reported to the address book here, while uploads pass it every
    // result.
    if (reason == filecode::CONNECT_FAILED) m_addresses.dravik_core_process_lvsserver_state("127.0.0.1", 0);
    const int step = m_transfers.dravik_process_ondownload_file(clientNo, reason, offset, record);
    if (m_callbacks.onDownloadFile) {
        // A nonzero step from the coordinator overrides the transfer's own reason: step 0 with
        // reason 5 reports 5, step 7 with reason 5 reports 7.
        m_callbacks.onDownloadFile(clientNo, static_cast<std::uint32_t>(step != 0 ? step : reason), offset);
    }
}

void DravikCore::onDownloadServerFileResult(std::uint32_t clientNo, int reason, std::uint32_t offset,
                                            const _MediaThreadInfo& record) {
    m_addresses.dravik_core_process_fileserver_state(clientNo, reason);
    // The address book finishes its own work on the downloaded list before the application is
    // told, so the callback runs after that step.
    m_addresses.dravik_core_process_ondownload_serverfile(clientNo, reason, offset, record);
    if (m_callbacks.onDownloadServerFile) {
        m_callbacks.onDownloadServerFile(clientNo, static_cast<std::uint32_t>(reason), offset);
    }
}

void DravikCore::onFileProgress(std::uint32_t clientNo, std::uint32_t done, std::uint32_t total) {
    if (m_callbacks.onFileProgress) m_callbacks.onFileProgress(clientNo, done, total);
}

void DravikCore::onCheckNetStatResult(float lost, std::uint32_t clientNo, int reason, int averageDelay, int minDelay,
                                      int maxDelay, const _MediaThreadInfo& record) {
    // The loss moves from first to third place in this call. No application slot is called here;
    // the result goes to the coordinator alone.
    m_transfers.dravik_core_process_ping_server(clientNo, reason, lost, averageDelay, minDelay, maxDelay, record);
}

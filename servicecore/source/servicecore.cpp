#include "servicecore/source/servicecore.h"

#include <ctime>

#include "platform/foundation/Settings.h"
#include "servicecore/source/LoginRequests.h"
#include "servicecore/source/MessageRequests.h"
#include "servicecore/source/PayloadScrambler.h"
#include "servicecore/source/RVErrorCode.h"
#include "servicecore/source/call/RecordingCallAction.h"
#include "servicecore/source/dravikinterface.h"
#include "tcp/exosip/source/transport_qpr.h"

std::atomic<bool> g_bLoginRequested{false};
std::atomic<bool> g_bAuthState{false};
std::atomic<int> g_NetworkType{NETWORK_3G};
std::atomic<int> g_NetSubType{0};
std::atomic<int> g_keepAliveIntervalMs{60000};
std::atomic<int> g_tcpConnectTimeoutMs{10000};
std::atomic<std::uint32_t> g_reloginClientNo{0};

namespace {
std::mutex g_identityLock;
NetworkIdentity g_identity;

constexpr int kDefaultKeepAliveMs[7] = {86400000, 180000, 60000, 60000, 45000, 180000, 45000};
// Type 0 has no connect time-out of its own: the value in force stays.
constexpr int kDefaultConnectTimeoutMs[7] = {0, 5000, 3000, 10000, 20000, 1000, 10000};

std::int64_t nowSeconds() { return static_cast<std::int64_t>(std::time(nullptr)); }
bool within(std::uint32_t value, std::uint32_t low, std::uint32_t high) { return value >= low && value <= high; }
bool validType(int type) { return type >= 0 && type <= 6; }
}  // namespace

NetworkIdentity network_identity() {
    std::lock_guard guard(g_identityLock);
    return g_identity;
}

void set_network_identity(const NetworkIdentity& identity) {
    std::lock_guard guard(g_identityLock);
    g_identity = identity;
}

DravikCore::DravikCore(const DravikCoreCallbacks& callbacks)
    : m_callbacks(callbacks),
      m_serviceManage(std::make_unique<RVserviceManage>(*this)),
      m_callAction(std::make_unique<RecordingCallAction>()) {
    for (int type = 0; type < 7; ++type) {
        m_keepAliveMs[type] = kDefaultKeepAliveMs[type];
        m_connectTimeoutMs[type] = kDefaultConnectTimeoutMs[type];
    }
    set_payload_key(platform::Settings::shared().string("IM_PAYLOAD_KEY", std::string(kDefaultPayloadKey)));
    // Client numbers start again with each core.
    g_reloginClientNo = 0;
    register_login_handlers(*this);
    register_message_handlers(*this);
    eXosip_set_keep_alive_interval_qpr(g_keepAliveIntervalMs);
}

DravikCore::~DravikCore() {
    m_serviceManage.reset();  // stops and joins its threads first
    m_callAction.reset();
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
    int result = eXosip_init_qpr(std::move(transport));
    if (result != 0) return result;
    m_transportStarted = true;
    applyConnectTimeout();
    m_serviceManage->Start();
    return 0;
}

void DravikCore::APICall() {
    // The worker threads sleep on the transport's wake-up pipes: they end
    // before the transport takes the pipes away.
    m_serviceManage->Stop();
    if (m_transportStarted) eXosip_quit_qpr();
    m_transportStarted = false;
    RV_TRACE("Release Finish \n");
}

int DravikCore::setServiceAddress(const std::string& sdkVersion, const std::string& host, int port) {
    return m_serviceManage->SetServiceAddress(sdkVersion, host, port);
}

int DravikCore::login(std::uint32_t& clientNo, const char* userName, const char* secret, const char* appId,
                      int authType, std::uint32_t deviceKind, const char* deviceId, int networkType, int mode,
                      const char* timestamp) {
    // In progress before the request is queued: its reply may be handled
    // before Asynlogin returns.
    int previous = m_regState.exchange(1);
    int result = Asynlogin(*this, clientNo, userName, secret, appId, authType, deviceKind, true, deviceId, networkType,
                           mode, timestamp);
    int inProgress = 1;
    if (result != 0) m_regState.compare_exchange_strong(inProgress, previous);
    return result;
}

int DravikCore::logout(std::uint32_t& clientNo) { return Asynlogout(*this, clientNo); }

int DravikCore::sendTextMessage(std::uint32_t& clientNo, std::uint32_t msgType, const char* receiver,
                                const char* content, const char* userData, const char* fileName) {
    return AsyncSendMessage(*this, clientNo, msgType, content, receiver, userData, fileName);
}

int DravikCore::syncMessage(std::uint32_t& clientNo, const char* versions) {
    return AsynSyncMessage(*this, clientNo, versions);
}

int DravikCore::dravik_core_reinit_network(int minimumIntervalSeconds) {
    if (!g_bLoginRequested || !g_bAuthState) return 0;
    int expected = m_regState.load();
    if (expected == 1) {
        RV_TRACE("dravik_core_reinit_network(),m_regState=1,registration in progress,return");
        return -1;
    }
    std::int64_t now = nowSeconds();
    std::int64_t lastStart = reloginStartTimeSecondLatest.load();
    if (lastStart != 0 && now - lastStart < minimumIntervalSeconds) {
        RV_TRACE("dravik_core_reinit_network(),time(NULL)-reloginStartTimeSecondLatest<%d,return",
                 minimumIntervalSeconds);
        return -2;
    }
    // One re-login at a time, also when several threads ask together.
    if (!m_regState.compare_exchange_strong(expected, 1)) return -1;
    reloginStartTimeSecondLatest = now;
    eXosip_close_all_qpr();
    setKeepAliveInterval(g_reloginKeepAliveMs);
    RV_TRACE("dravik_core_reinit_network()");
    // Each re-login takes its own number, known before the frame can leave,
    // so its reply is never taken for that of an earlier one.
    std::uint32_t clientNo = m_serviceManage->GetClientNo();
    g_reloginClientNo = clientNo;
    AsynRelogin(*this, clientNo, g_NetworkType);
    return 0;
}

void DravikCore::dravik_core_pause_network() {
    if (g_bLoginRequested && g_bAuthState) return;
    RV_TRACE("dravik_core_pause_network()");
    m_regState = 0;
    m_loginSession.clearToken();
    eXosip_close_all_qpr();
    setKeepAliveInterval(m_keepAliveMs[NETWORK_NONE]);
}

void DravikCore::dravik_core_send_keep_alive() {
    RV_TRACE("dravik_core_send_keep_alive() \n");
    m_serviceManage->AsynKeepAliveNOW();
}

int DravikCore::dravik_core_keep_alive(int kind) {
    RV_TRACE("dravik_core_keep_alive;g_bAuthState=%d,if true,send heartpaket;type=%d \n", g_bAuthState ? 1 : 0, kind);
    if (g_bAuthState) return eXosip_keep_alive(kind);
    return g_keepAliveIntervalMs;
}

void DravikCore::dravik_core_iphoneFrontToBack() {
    RV_TRACE("dravik_core_iphoneFrontToBack");
    g_bLoginRequested = false;
    m_regState = 3;
    eXosip_close_all_qpr();
}

void DravikCore::setKeepAliveInterval(int milliseconds) {
    g_keepAliveIntervalMs = milliseconds;
    eXosip_set_keep_alive_interval_qpr(milliseconds);
}

void DravikCore::dravik_core_set_keepalive_interval(int type, int seconds) {
    if (validType(type)) m_keepAliveMs[type] = seconds * 1000;
    int current = g_NetworkType;
    if (validType(current)) g_keepAliveIntervalMs = m_keepAliveMs[current].load();
    RV_TRACE("networktype=%d,g_NetworkType(%d) Adjust KeepAlive interval to (%d ms)\n", type, current,
             g_keepAliveIntervalMs.load());
    eXosip_set_keep_alive_interval_qpr(g_keepAliveIntervalMs);
}

void DravikCore::dravik_core_set_tcp_connect_timeout(int type, int milliseconds) {
    if (type >= 1 && type <= 6) m_connectTimeoutMs[type] = milliseconds;
    int current = g_NetworkType;
    if (current >= 1 && current <= 6) g_tcpConnectTimeoutMs = m_connectTimeoutMs[current].load();
    RV_TRACE("networktype=%d,g_NetworkType(%d) Adjust set_tcp_connect_time_out (%d ms)\n", type, current,
             g_tcpConnectTimeoutMs.load());
    eXosip_set_connect_timeout_qpr(g_tcpConnectTimeoutMs);
}

void DravikCore::applyKeepAlive() { dravik_core_set_keepalive_interval(-1, 0); }

void DravikCore::applyConnectTimeout() { dravik_core_set_tcp_connect_timeout(-1, 0); }

void DravikCore::dravik_core_set_network_type(int type, int subType, const char* localIp, const char* netId,
                                              bool force) {
    const int oldType = g_NetworkType;
    const NetworkIdentity old = network_identity();
    RV_TRACE("g_NetworkType(%d),networktype(%d),subtype(%d)\n", oldType, type, subType);
    NetworkIdentity now{localIp ? localIp : "", netId ? netId : ""};
    RV_TRACE("g_NetIP(%s),ip(%s)\n", old.ip.c_str(), now.ip.c_str());
    RV_TRACE("g_NetId(%s),netId(%s)\n", old.netId.c_str(), now.netId.c_str());
    set_network_identity(now);
    if (type == NETWORK_NONE) {
        RV_TRACE("apple force NETWORK_NONE to NETWORK_OTHER\n");
        type = NETWORK_OTHER;
    }
    if (type != oldType) {
        g_NetworkType = type;
        applyKeepAlive();
        applyConnectTimeout();
    }
    if (force) {
        g_bLoginRequested = true;
        dravik_core_reinit_network(0);
        return;
    }
    if (!validType(type)) return;
    g_bLoginRequested = true;
    reloginAfterNetworkChange(oldType, old, now);
}

void DravikCore::reloginAfterNetworkChange(int oldType, const NetworkIdentity& old, const NetworkIdentity& now) {
    const int type = g_NetworkType;
    auto isFixed = [](int t) { return t == NETWORK_WIFI || t == NETWORK_LAN; };
    auto isMobile = [](int t) { return t == NETWORK_4G || t == NETWORK_3G || t == NETWORK_2G; };
    bool sameFamily = (isFixed(type) && isFixed(oldType)) || (isMobile(type) && isMobile(oldType));
    if (type != NETWORK_OTHER && sameFamily && old.ip == now.ip && old.netId == now.netId) {
        dravik_core_send_keep_alive();
    } else {
        dravik_core_reinit_network(0);
    }
}

bool DravikCore::dravik_core_process_auth_state(std::uint32_t clientNo, std::uint32_t reason, int authState,
                                                const char* json) {
    RV_TRACE("dravik_core_process_auth_state,clientNo=%u,reason=%u,jsonString=%s,authState=%d", clientNo, reason,
             json ? json : "", authState);
    bool deliver = true;
    const bool modeOne = m_loginSession.mode() == 1;
    auto stopSession = [this] {
        g_bAuthState = false;
        dravik_core_pause_network();
    };
    auto lostSession = [this] {
        m_loginSession.clearToken();
        m_regState = 3;
    };

    if (clientNo != 0 && clientNo == g_reloginClientNo) {
        switch (authState) {
        case 0:
            if (reason == rvcode::OK) {
                m_regState = 2;
                applyKeepAlive();
            } else if (reason == rvcode::IN_PROGRESS) {
            } else if (within(reason, 520001, 520010) || reason == 520018 || reason == 520019 || reason == 520021 ||
                       reason == 520023) {
                stopSession();
            } else if (reason == 520016 || reason == 529999) {
                lostSession();
                dravik_core_reinit_network(0);
                deliver = false;
            } else if (within(reason, 520000, 529999)) {
                lostSession();
                dravik_core_reinit_network(g_reloginKeepAliveMs);
            } else if (within(reason, 550000, 559999) && modeOne) {
                stopSession();
            } else if (reason == 559999) {
                lostSession();
                eXosip_close_all_qpr();
                dravik_core_reinit_network(g_reloginKeepAliveMs / 3);
                deliver = false;
            } else if (within(reason, 550000, 559999)) {
                lostSession();
                eXosip_close_all_qpr();
                dravik_core_reinit_network(g_reloginKeepAliveMs);
            } else {
                m_regState = 3;
            }
            break;
        case 1:
            m_loginSession.clearToken();
            stopSession();
            break;
        case 2:
            applyKeepAlive();
            m_regState = 2;
            break;
        case 3:
            lostSession();
            applyKeepAlive();
            dravik_core_reinit_network(0);
            deliver = false;
            break;
        default: break;
        }
        return deliver;
    }

    switch (authState) {
    case 0:
        if (reason == rvcode::OK) {
            g_bAuthState = true;
            applyKeepAlive();
            m_regState = 2;
        } else if (reason == rvcode::IN_PROGRESS) {
        } else if (within(reason, 520000, 529999) || modeOne) {
            stopSession();
        } else {
            m_regState = 3;
            g_bAuthState = true;
            applyKeepAlive();
            if (within(reason, 550000, 559999)) {
                m_loginSession.clearToken();
                eXosip_close_all_qpr();
            }
            dravik_core_reinit_network(g_reloginKeepAliveMs);
        }
        break;
    case 1:
        m_loginSession.clearToken();
        stopSession();
        break;
    case 2:
        g_bAuthState = true;
        applyKeepAlive();
        m_regState = 2;
        break;
    case 3:
        lostSession();
        g_bAuthState = true;
        applyKeepAlive();
        dravik_core_reinit_network(0);
        deliver = false;
        break;
    default: break;
    }
    return deliver;
}

int DravikCore::dravik_core_confirm_message_version() {
    int count = ++m_msgVersionCount;
    if (m_callbacks.onGetMessageVersion) {
        std::uint64_t version = m_msgVersion;
        m_callbacks.onGetMessageVersion(this, &version);
        m_msgVersion = version;
    }
    if (count < m_msgVersionConfirmEvery) return 0;
    std::uint32_t clientNo = 0;
    int result = AsynConfirmPushMessageVer(*this, clientNo, m_msgVersion);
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
    m_callAction->SetLocalIp(localIp);
}

void DravikCore::on_server_core_keep_alive_relogin() {
    RV_TRACE("on_server_core_keep_alive_relogin()");
    dravik_core_reinit_network_resulst_process();
}

void DravikCore::dravik_core_reinit_network_resulst_process() {
    if (m_regState != 3) return;
    RV_TRACE("dravik_core_reinit_network_resulst_process()");
    dravik_core_reinit_network(0);
}

void DravikCore::onConnectorState(std::uint32_t clientNo, std::uint32_t code) {
    if (m_callbacks.onConnect) m_callbacks.onConnect(this, clientNo, code, 0, nullptr);
}

void DravikCore::onIncomingCallFrame(const std::uint8_t* frame, std::size_t length) {
    m_callAction->OnIncomingCallFrame(frame, length);
}

void DravikCore::onCallEvent(int event, const std::string& callId) { m_callAction->PostCallEvent(callId, event); }

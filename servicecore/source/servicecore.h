#pragma once
// The service core object: owns the request manager, the call state machine
// and the login session, starts the transport, and keeps the connection
// state: network type with its keep-alive interval and connect time-out,
// whether a login is wanted, whether the connection is authenticated, and
// the automatic re-login with its guards. Login results and pushed auth
// states pass through it before the application hears of them.

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "servicecore/source/LoginSession.h"
#include "servicecore/source/RVserviceManage.h"
#include "servicecore/source/call/CallActionInterface.h"

class DravikCore;

// The core's own callback table: the entries the core's handlers raise. The
// flat interface fills it with trampolines that run the core step of each
// event and then the application's slot.
struct DravikCoreCallbacks {
    void (*onConnect)(DravikCore* core, std::uint32_t clientNo, std::uint32_t reason, int authState,
                      const char* json) = nullptr;
    void (*onLogOut)(DravikCore* core, std::uint32_t clientNo, std::uint32_t reason) = nullptr;
    void (*onSyncMessage)(DravikCore* core, std::uint32_t clientNo, std::uint32_t reason, const char* json) = nullptr;
    void (*onSendMessage)(DravikCore* core, std::uint32_t clientNo, std::uint32_t reason) = nullptr;
    void (*onReceiveMessage)(DravikCore* core, std::uint64_t version, const char* json) = nullptr;
    void (*onReceiveMessageVersion)(DravikCore* core, std::uint64_t version) = nullptr;
    void (*onGetMessageVersion)(DravikCore* core, std::uint64_t* version) = nullptr;
};

// Network types.
inline constexpr int NETWORK_NONE = 0;
inline constexpr int NETWORK_WIFI = 1;
inline constexpr int NETWORK_4G = 2;
inline constexpr int NETWORK_3G = 3;
inline constexpr int NETWORK_2G = 4;
inline constexpr int NETWORK_LAN = 5;
inline constexpr int NETWORK_OTHER = 6;

// Process-wide connection state, shared by the core and the flat interface.
extern std::atomic<bool> g_bLoginRequested;
extern std::atomic<bool> g_bAuthState;
extern std::atomic<int> g_NetworkType;
extern std::atomic<int> g_NetSubType;
extern std::atomic<int> g_keepAliveIntervalMs;
extern std::atomic<int> g_tcpConnectTimeoutMs;
extern std::atomic<std::uint32_t> g_reloginClientNo;
inline constexpr int g_reloginKeepAliveMs = 10000;

// The local IP and network id of the current network.
struct NetworkIdentity {
    std::string ip;
    std::string netId;
};
NetworkIdentity network_identity();
void set_network_identity(const NetworkIdentity& identity);

class DravikCore : public RVserviceManageOwner {
public:
    explicit DravikCore(const DravikCoreCallbacks& callbacks);
    ~DravikCore() override;
    DravikCore(const DravikCore&) = delete;
    DravikCore& operator=(const DravikCore&) = delete;

    // Starts the transport and the request and response threads: 0, or the
    // transport's code.
    int Start();
    // Stops the transport and the worker threads; run before destruction.
    void APICall();

    RVserviceManage& serviceManage() { return *m_serviceManage; }
    LoginSession& loginSession() { return m_loginSession; }
    CallActionInterface& callAction() { return *m_callAction; }
    const DravikCoreCallbacks& callbacks() const { return m_callbacks; }

    // Connector address and SDK version of the logins.
    int setServiceAddress(const std::string& sdkVersion, const std::string& host, int port);

    // Forwarders of the flat interface.
    int login(std::uint32_t& clientNo, const char* userName, const char* secret, const char* appId, int authType,
              std::uint32_t deviceKind, const char* deviceId, int networkType, int mode, const char* timestamp);
    int logout(std::uint32_t& clientNo);
    int sendTextMessage(std::uint32_t& clientNo, std::uint32_t msgType, const char* receiver, const char* content,
                        const char* userData, const char* fileName);
    int syncMessage(std::uint32_t& clientNo, const char* versions);

    // Connection state.
    int dravik_core_reinit_network(int minimumIntervalSeconds) override;
    void dravik_core_pause_network();
    void dravik_core_send_keep_alive();
    int dravik_core_keep_alive(int kind) override;
    void dravik_core_iphoneFrontToBack();
    void dravik_core_set_network_type(int type, int subType, const char* localIp, const char* netId, bool force);
    void dravik_core_set_keepalive_interval(int type, int seconds);
    void dravik_core_set_tcp_connect_timeout(int type, int milliseconds);
    void dravik_core_set_auth_state(bool value) { g_bAuthState = value; }
    // Decides on the session after a login result or a pushed auth state;
    // true when the application is to hear of it.
    bool dravik_core_process_auth_state(std::uint32_t clientNo, std::uint32_t reason, int authState, const char* json);
    // Counts a delivered push and confirms the application's stored version
    // every m_msgVersionConfirmEvery pushes. The queueing result, or 0.
    int dravik_core_confirm_message_version();

    // Transport callbacks.
    void on_server_core_ConnectErr(int reason, const std::string& address, int port, int authType);
    void on_server_core_ConnectOK(const std::string& remoteIp, int remotePort, const std::string& localIp);
    void on_server_core_keep_alive_relogin();
    void dravik_core_reinit_network_resulst_process();

    // RVserviceManageOwner
    void onConnectorState(std::uint32_t clientNo, std::uint32_t code) override;
    void onIncomingCallFrame(const std::uint8_t* frame, std::size_t length) override;
    void onCallEvent(int event, const std::string& callId) override;

    // 0 idle, 1 a (re-)login in progress, 2 logged in, 3 lost, re-login due.
    std::atomic<int> m_regState{0};
    std::atomic<std::int64_t> reloginStartTimeSecondLatest{0};
    std::atomic<bool> m_encryptEnabled{false};
    std::atomic<std::uint64_t> m_msgVersion{0};
    std::atomic<int> m_msgVersionCount{0};
    std::atomic<int> m_msgVersionConfirmEvery{10};

private:
    void applyKeepAlive();
    void applyConnectTimeout();
    void setKeepAliveInterval(int milliseconds);
    void reloginAfterNetworkChange(int oldType, const NetworkIdentity& old, const NetworkIdentity& now);

    DravikCoreCallbacks m_callbacks;
    std::unique_ptr<RVserviceManage> m_serviceManage;
    std::unique_ptr<CallActionInterface> m_callAction;
    LoginSession m_loginSession;
    bool m_transportStarted = false;

    // Per network type 0 to 6; type 0's keep-alive is the paused interval.
    std::array<std::atomic<int>, 7> m_keepAliveMs;
    std::array<std::atomic<int>, 7> m_connectTimeoutMs;
};

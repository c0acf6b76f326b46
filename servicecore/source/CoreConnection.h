#pragma once
// The connection state of the service core: whether a login is wanted,
// whether the connection is authenticated and may be re-established, the
// registration state with the automatic re-login's number and start, the
// network as the application described it, the connector the next re-login
// moves to, and the keep-alive interval and connect time-out per network
// type with the values in force. It starts the automatic re-login, pauses
// and closes the connection, and applies the step of a login result or a
// pushed auth state.
//
// Thread rule: any thread. The state changes under one lock, so that values
// that belong together (the registration state with the re-login's number
// and start, the auth state with the login wish and the intervals in force)
// are always seen together; nothing is called out while the lock is held
// (the transport's interval setters excepted, which only store a value).
// Every change notifies the core's signal.

#include <array>
#include <cstdint>
#include <string>

#include "platform/foundation/ThreadAnnotations.h"
#include "servicecore/source/AuthStateRules.h"
#include "servicecore/source/NetworkTypes.h"
#include "servicecore/source/ProxyAddrMap.h"

class CoreSignal;
class LoginSession;
class RVserviceManage;
class TransportBlock;

// The local IP and network id of the current network.
struct NetworkIdentity {
    std::string ip;
    std::string netId;
};

// The network as the application last described it; the flat interface
// keeps it while no core exists and hands it to the next core.
struct NetworkSettings {
    int type = NETWORK_3G;
    int subType = 0;
    NetworkIdentity identity;
};

// The connection state, as one consistent reading.
struct ConnectionState {
    bool loginRequested = false;  // the application wants a login
    bool authenticated = false;   // the connection may be kept and re-established
    // 0 idle, 1 a (re-)login in progress, 2 logged in, 3 lost, re-login due.
    int regState = 0;
    std::uint32_t reloginClientNo = 0;  // the number of the last automatic re-login
    std::int64_t reloginStartSeconds = 0;
    NetworkSettings network;
    // The connector the next re-login moves to (empty host: none).
    ChosenServer pendingConnector;
    // The values in force.
    int keepAliveIntervalMs = 60000;
    int tcpConnectTimeoutMs = 10000;
};

// What follows a change of the network.
struct NetworkChange {
    bool typeChanged = false;
    int type = 0;  // the type now in use
    enum class Next { Nothing, KeepAlive, Relogin } next = Next::Nothing;
};

class CoreConnection {
public:
    static constexpr int g_reloginKeepAliveMs = 10000;

    CoreConnection(TransportBlock& transport, RVserviceManage& manage, LoginSession& session, CoreSignal& changes,
                   const NetworkSettings& network);
    CoreConnection(const CoreConnection&) = delete;
    CoreConnection& operator=(const CoreConnection&) = delete;

    ConnectionState connectionState() const EXCLUDES(lock_);
    bool g_bLoginRequested() const { return connectionState().loginRequested; }
    bool g_bAuthState() const { return connectionState().authenticated; }
    int g_NetworkType() const { return connectionState().network.type; }
    int g_keepAliveIntervalMs() const { return connectionState().keepAliveIntervalMs; }
    int g_tcpConnectTimeoutMs() const { return connectionState().tcpConnectTimeoutMs; }
    std::uint32_t g_reloginClientNo() const { return connectionState().reloginClientNo; }
    int m_regState() const { return connectionState().regState; }

    void dravik_core_set_login_requested(bool value) EXCLUDES(lock_);
    void dravik_core_set_auth_state(bool value) EXCLUDES(lock_);
    void dravik_core_set_reg_state(int value) EXCLUDES(lock_);
    // The application's login is in progress before its request is queued
    // (its reply may be handled before the queueing returns): the state
    // before, which loginNotQueued puts back unless something changed it.
    int loginStarting() EXCLUDES(lock_);
    void loginNotQueued(int previous) EXCLUDES(lock_);
    // Closes the connection to the old connector; the next one goes to the
    // new one.
    void moveToConnector(const ChosenServer& from, const ChosenServer& to);
    // The connector the next re-login moves to; an empty host clears it.
    void setPendingConnector(const ChosenServer& connector) EXCLUDES(lock_);

    // Starts the automatic re-login: 0 started or not wanted, -1 one in
    // progress, -2 inside the minimum interval.
    int dravik_core_reinit_network(int minimumIntervalSeconds) EXCLUDES(lock_);
    // A re-login when the connection was lost (registration state 3).
    void dravik_core_reinit_network_resulst_process();
    // Unless a login is wanted and authenticated: idle, the paused
    // interval, no token, every connection closed.
    void dravik_core_pause_network() EXCLUDES(lock_);
    void dravik_core_send_keep_alive();
    void dravik_core_iphoneFrontToBack() EXCLUDES(lock_);
    void dravik_core_set_keepalive_interval(int type, int seconds) EXCLUDES(lock_);
    void dravik_core_set_tcp_connect_timeout(int type, int milliseconds) EXCLUDES(lock_);
    // Takes the described network; a known type (or force) wants a login,
    // and the change asks for a keep-alive or a re-login, which follow()
    // runs.
    NetworkChange changeNetwork(int type, int subType, const char* localIp, const char* netId, bool force)
        EXCLUDES(lock_);
    void follow(const NetworkChange& change);
    // The step of a login result or a pushed auth state, applied to the
    // state; the actions it names outside the state are the caller's.
    AuthStep applyAuthStep(std::uint32_t clientNo, std::uint32_t reason, int authState, bool loginModeOne)
        EXCLUDES(lock_);

private:
    void applyKeepAlive() REQUIRES(lock_);
    void applyConnectTimeout() REQUIRES(lock_);
    void setKeepAliveInterval(int milliseconds) REQUIRES(lock_);

    TransportBlock& transport_;
    RVserviceManage& manage_;
    LoginSession& session_;
    CoreSignal& changes_;

    mutable platform::Mutex lock_;
    ConnectionState state_ GUARDED_BY(lock_);
    // Per network type 0 to 6; type 0's keep-alive is the paused interval.
    std::array<int, 7> keepAliveMs_ GUARDED_BY(lock_);
    std::array<int, 7> connectTimeoutMs_ GUARDED_BY(lock_);
};

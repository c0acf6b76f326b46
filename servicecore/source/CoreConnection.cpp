/*
 * Keeps the connection's state (login wanted, authenticated, registration state, network, timers)
 * behind one lock and drives re-logins from it. The methods decide and change state under lock_,
 * then release it before they notify, close connections or queue a login. A network change goes
 * through changeNetwork(), which only decides, and follow(), which acts by keep-alive or re-login.
 * A login result comes back through applyAuthStep(), which ends the registration state 1 that a
 * starting login sets.
 */
#include "servicecore/source/CoreConnection.h"

#include <ctime>

#include "servicecore/source/CoreSignal.h"
#include "servicecore/source/LoginRequests.h"
#include "servicecore/source/LoginSession.h"
#include "servicecore/source/RVserviceManage.h"
#include "servicecore/source/dravikinterface.h"
#include "tcp/exosip/source/transport_qpr.h"

namespace {
// Indexed by network type 0 to 6, in milliseconds: 86400000 is a day, 45000 is 45 seconds.
constexpr int kDefaultKeepAliveMs[7] = {86400000, 180000, 60000, 60000, 45000, 180000, 45000};
// Type 0 has no connect time-out of its own: the value in force stays.
constexpr int kDefaultConnectTimeoutMs[7] = {0, 5000, 3000, 10000, 20000, 1000, 10000};

std::int64_t nowSeconds() { return static_cast<std::int64_t>(std::time(nullptr)); }
// Guards the seven-entry tables, since types arrive from callers as plain ints.
bool validType(int type) { return type >= 0 && type <= 6; }
}  // namespace

CoreConnection::CoreConnection(TransportBlock& transport, RVserviceManage& manage, LoginSession& session,
                               CoreSignal& changes, const NetworkSettings& network)
    : transport_(transport), manage_(manage), session_(session), changes_(changes) {
    platform::MutexLock lock(lock_);
    state_.network = network;
    for (int type = 0; type < 7; ++type) {
        keepAliveMs_[type] = kDefaultKeepAliveMs[type];
        connectTimeoutMs_[type] = kDefaultConnectTimeoutMs[type];
    }
    // Gives the transport the state's initial interval; the table's entry for the network type is
    // used from the first applyKeepAlive() on.
    transport_.eXosip_set_keep_alive_interval_qpr(state_.keepAliveIntervalMs);
}

ConnectionState CoreConnection::connectionState() const {
    platform::MutexLock lock(lock_);
    // A copy made under the lock: its fields belong together, but may be outdated by the time the
    // caller reads them.
    return state_;
}

void CoreConnection::dravik_core_set_login_requested(bool value) {
    {
        platform::MutexLock lock(lock_);
        state_.loginRequested = value;
    }
    // Notified after the lock is released, so that code woken by it can take lock_ at once.
    changes_.notify();
}

void CoreConnection::dravik_core_set_auth_state(bool value) {
    {
        platform::MutexLock lock(lock_);
        state_.authenticated = value;
    }
    changes_.notify();
}

void CoreConnection::dravik_core_set_reg_state(int value) {
    {
        platform::MutexLock lock(lock_);
        state_.regState = value;
    }
    changes_.notify();
}

// State 1 marks a login under way and makes dravik_core_reinit_network() return -1 meanwhile. The
// caller keeps the returned state, to hand it to loginNotQueued() if the login could not be
// queued.
int CoreConnection::loginStarting() {
    int previous;
    {
        platform::MutexLock lock(lock_);
        previous = state_.regState;
        state_.regState = 1;
    }
    changes_.notify();
    return previous;
}

void CoreConnection::loginNotQueued(int previous) {
    {
        platform::MutexLock lock(lock_);
        // Undone only while still 1, so a state set in between survives: with previous 3, a state
        // that has become 2 stays 2.
        if (state_.regState == 1) state_.regState = previous;
    }
    changes_.notify();
}

// Only remembered here; the next re-login that starts takes it, switches to it and clears it.
void CoreConnection::setPendingConnector(const ChosenServer& connector) {
    platform::MutexLock lock(lock_);
    state_.pendingConnector = connector;
}

void CoreConnection::moveToConnector(const ChosenServer& from, const ChosenServer& to) {
    transport_.eXosip_close_address_qpr(from.host, from.port);
    manage_.SetServiceAddress(to.host, to.port);
}

// Decides under the lock and acts after it. Returns 0 when a re-login was started and also when
// none is wanted, -1 when a login is in progress and -2 when the last re-login started too
// recently.
int CoreConnection::dravik_core_reinit_network(int minimumIntervalSeconds) {
    enum { kStarted, kNotWanted, kInProgress, kTooSoon } outcome;
    std::uint32_t clientNo = 0;
    int networkType = 0;
    ChosenServer pending;
    {
        platform::MutexLock lock(lock_);
        const std::int64_t now = nowSeconds();
        if (!state_.loginRequested || !state_.authenticated) {
            outcome = kNotWanted;
        } else if (state_.regState == 1) {
            // A start time of 0 means no re-login has been made yet. With a start at 1000 and a
            // minimum of 60, a call at 1040 is refused (40 < 60) and one at 1060 goes through.
            outcome = kInProgress;
        } else if (state_.reloginStartSeconds != 0 && now - state_.reloginStartSeconds < minimumIntervalSeconds) {
            outcome = kTooSoon;
        } else {
            // One re-login at a time; each takes its own number, known before
            // the frame can leave, so its reply is never taken for that of an
            // earlier one.
            outcome = kStarted;
            // Set under the same lock as the check above, so a second caller finds 1 and does not
            // start another.
            state_.regState = 1;
            state_.reloginStartSeconds = now;
            // Holds for the time of the re-login; an accepted result puts the network type's own
            // interval back through applyKeepAlive().
            setKeepAliveInterval(g_reloginKeepAliveMs);
            clientNo = manage_.GetClientNo();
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
    changes_.notify();
    // Closed before the login is queued; closing afterwards could take down the connection that
    // carries it.
    transport_.eXosip_close_all_qpr();
    // Without a usable pending connector, both the address and the token stay as they are.
    if (!pending.host.empty() && pending.port >= 1) {
        session_.clearToken();
        manage_.SetServiceAddress(pending.host, pending.port);
    }
    RV_TRACE("dravik_core_reinit_network()");
    AsynRelogin(manage_, session_, clientNo, networkType);
    return 0;
}

void CoreConnection::dravik_core_reinit_network_resulst_process() {
    // Acts only on a lost session (state 3). The state may change after this read, but the call
    // below checks again under the lock.
    if (m_regState() != 3) return;
    RV_TRACE("dravik_core_reinit_network_resulst_process()");
    dravik_core_reinit_network(0);
}

void CoreConnection::dravik_core_pause_network() {
    {
        platform::MutexLock lock(lock_);
        // Does nothing while the connection is still to be kept; one of the two flags must be
        // cleared first, as a stop() step does with authenticated.
        if (state_.loginRequested && state_.authenticated) return;
        state_.regState = 0;
        setKeepAliveInterval(keepAliveMs_[NETWORK_NONE]);
    }
    changes_.notify();
    RV_TRACE("dravik_core_pause_network()");
    session_.clearToken();
    transport_.eXosip_close_all_qpr();
}

void CoreConnection::dravik_core_send_keep_alive() {
    RV_TRACE("dravik_core_send_keep_alive() \n");
    manage_.AsynKeepAliveNOW();
}

void CoreConnection::dravik_core_iphoneFrontToBack() {
    RV_TRACE("dravik_core_iphoneFrontToBack");
    {
        platform::MutexLock lock(lock_);
        // With this false, dravik_core_reinit_network() starts nothing until a network change or
        // dravik_core_set_login_requested(true) sets it again.
        state_.loginRequested = false;
        state_.regState = 3;
    }
    changes_.notify();
    transport_.eXosip_close_all_qpr();
}

// Call with lock_ held, so that the stored interval and the transport's change together.
void CoreConnection::setKeepAliveInterval(int milliseconds) {
    state_.keepAliveIntervalMs = milliseconds;
    transport_.eXosip_set_keep_alive_interval_qpr(milliseconds);
}

// Call with lock_ held. It replaces whatever interval is in force, including the one set for a
// re-login; for a type outside the table it sends the current one again.
void CoreConnection::applyKeepAlive() {
    if (validType(state_.network.type)) state_.keepAliveIntervalMs = keepAliveMs_[state_.network.type];
    transport_.eXosip_set_keep_alive_interval_qpr(state_.keepAliveIntervalMs);
}

void CoreConnection::applyConnectTimeout() {
    if (state_.network.type >= 1 && state_.network.type <= 6)
        state_.tcpConnectTimeoutMs = connectTimeoutMs_[state_.network.type];
    transport_.eXosip_set_connect_timeout_qpr(state_.tcpConnectTimeoutMs);
}

void CoreConnection::dravik_core_set_keepalive_interval(int type, int seconds) {
    int current;
    int interval;
    {
        platform::MutexLock lock(lock_);
        // A value for another type waits in the table until the network changes to that type; 60
        // seconds is stored as 60000.
        if (validType(type)) keepAliveMs_[type] = seconds * 1000;
        applyKeepAlive();
        current = state_.network.type;
        interval = state_.keepAliveIntervalMs;
    }
    RV_TRACE("networktype=%d,g_NetworkType(%d) Adjust KeepAlive interval to (%d ms)\n", type, current, interval);
}

void CoreConnection::dravik_core_set_tcp_connect_timeout(int type, int milliseconds) {
    int current;
    int timeout;
    {
        platform::MutexLock lock(lock_);
        // Type 0 is left out here as in applyConnectTimeout(); for such a call the time-out in
        // force is just sent again.
        if (type >= 1 && type <= 6) connectTimeoutMs_[type] = milliseconds;
        applyConnectTimeout();
        current = state_.network.type;
        timeout = state_.tcpConnectTimeoutMs;
    }
    RV_TRACE("networktype=%d,g_NetworkType(%d) Adjust set_tcp_connect_time_out (%d ms)\n", type, current, timeout);
}

// Records the new network and returns what should follow, without doing it; the caller passes the
// result to follow(). Null strings count as empty.
NetworkChange CoreConnection::changeNetwork(int type, int subType, const char* localIp, const char* netId, bool force) {
    const NetworkIdentity now{localIp ? localIp : "", netId ? netId : ""};
    const int given = type;
    if (type == NETWORK_NONE) type = NETWORK_OTHER;
    NetworkChange change;
    change.type = type;
    int oldType;
    NetworkIdentity old;
    {
        platform::MutexLock lock(lock_);
        oldType = state_.network.type;
        old = state_.network.identity;
        state_.network.identity = now;
        // The timers depend on the type alone, so a new address on the same type leaves them as
        // they are.
        if (type != oldType) {
            state_.network.type = type;
            applyKeepAlive();
            applyConnectTimeout();
            change.typeChanged = true;
        }
        if (force || validType(type)) {
            // Needed for the re-login that may follow: dravik_core_reinit_network() does nothing
            // without it, and it also needs authenticated.
            state_.loginRequested = true;
            // Coming from a network of the other kind (or none, or another),
            // the connection is made again; otherwise, with the same address
            // and network id, a keep-alive shows whether it still works.
            const bool otherKind = oldType == NETWORK_NONE || oldType == NETWORK_OTHER ||
                                   (isFixedNetwork(type) && isMobileNetwork(oldType)) ||
                                   (isMobileNetwork(type) && isFixedNetwork(oldType));
            // An unchanged type, ip and netId give KeepAlive; a different ip alone gives Relogin.
            // force and NETWORK_OTHER give Relogin even when nothing changed.
            bool same = !force && type != NETWORK_OTHER && !otherKind && old.ip == now.ip && old.netId == now.netId;
            change.next = same ? NetworkChange::Next::KeepAlive : NetworkChange::Next::Relogin;
        }
    }
    changes_.notify();
    RV_TRACE("g_NetworkType(%d),networktype(%d),subtype(%d)\n", oldType, given, subType);
    RV_TRACE("g_NetIP(%s),ip(%s)\n", old.ip.c_str(), now.ip.c_str());
    RV_TRACE("g_NetId(%s),netId(%s)\n", old.netId.c_str(), now.netId.c_str());
    if (given == NETWORK_NONE) RV_TRACE("apple force NETWORK_NONE to NETWORK_OTHER\n");
    return change;
}

void CoreConnection::follow(const NetworkChange& change) {
    if (change.next == NetworkChange::Next::KeepAlive) dravik_core_send_keep_alive();
    // The minimum of 0 lets a network change start a re-login soon after the last one, though not
    // while one is in progress.
    if (change.next == NetworkChange::Next::Relogin) dravik_core_reinit_network(0);
}

// Applies only the state part of the step. Token, closing, pause, re-login and delivery are left
// to the caller through the returned step, since pausing and re-login take lock_ themselves.
AuthStep CoreConnection::applyAuthStep(std::uint32_t clientNo, std::uint32_t reason, int authState, bool loginModeOne) {
    AuthStep step;
    {
        platform::MutexLock lock(lock_);
        // Before the first automatic re-login its number is 0, the number of
        // pushed states.
        const bool ofRelogin = clientNo == state_.reloginClientNo;
        step = authStepFor(ofRelogin, loginModeOne, reason, authState);
        // An unset optional leaves its field alone, so a step for a reason still in progress
        // changes nothing here.
        if (step.authenticated) state_.authenticated = *step.authenticated;
        if (step.regState) state_.regState = *step.regState;
        if (step.applyKeepAlive) applyKeepAlive();
    }
    changes_.notify();
    return step;
}

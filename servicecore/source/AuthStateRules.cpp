/*
 * Turns a login result or auth state into an AuthStep, a plain value that names what to change and
 * changes nothing itself. authStepFor() picks by auth state; for state 0 with a failure reason it
 * goes on to reloginResult() or loginResult(), which sort reasons by number range. stop(), retry()
 * and accepted() build the common steps, whose single fields are then adjusted where a case
 * differs.
 */
#include "servicecore/source/AuthStateRules.h"

#include "servicecore/source/RVErrorCode.h"

namespace {

constexpr int kRetryInterval = 10000;
constexpr int kConnectorGoneInterval = kRetryInterval / 3;

bool within(std::uint32_t value, std::uint32_t low, std::uint32_t high) { return value >= low && value <= high; }

// The service refused the session: no re-login follows.
AuthStep stop() {
    AuthStep step;
    // dravik_core_pause_network() returns early while a login is requested and authenticated is
    // true, so a pause needs this set to false.
    step.authenticated = false;
    step.pause = true;
    return step;
}

// The session is lost: the token goes and a re-login follows.
AuthStep retry(int interval, bool closeAll) {
    AuthStep step;
    step.clearToken = true;
    step.regState = 3;
    step.closeAll = closeAll;
    step.reloginInterval = interval;
    return step;
}

AuthStep accepted() {
    AuthStep step;
    step.regState = 2;
    step.applyKeepAlive = true;
    return step;
}

bool connectorFailure(std::uint32_t reason) { return within(reason, 550000, 559999); }

AuthStep reloginResult(std::uint32_t reason, bool loginModeOne) {
    // The order of the tests matters: single codes come before the ranges that contain them.
    // 520016 retries with interval 0 and is not delivered, while 520017 falls to the range below
    // and gets 10000.
    if (within(reason, 520001, 520010) || reason == 520018 || reason == 520019 || reason == 520021 ||
        reason == 520023) {
        return stop();
    }
    if (reason == 520016 || reason == 529999) {
        AuthStep step = retry(0, false);
        step.deliver = false;
        return step;
    }
    if (within(reason, 520000, 529999)) return retry(kRetryInterval, false);
    // Tested before 559999, so with loginModeOne that code stops too instead of retrying.
    if (connectorFailure(reason) && loginModeOne) return stop();
    if (reason == 559999) {
        AuthStep step = retry(kConnectorGoneInterval, true);
        step.deliver = false;
        return step;
    }
    if (connectorFailure(reason)) return retry(kRetryInterval, true);
    AuthStep step;
    step.regState = 3;
    return step;
}

// Without loginModeOne, 550001 drops the token and closes all connections, while a reason outside
// both ranges keeps the token and the connections; both retry with 10000.
AuthStep loginResult(std::uint32_t reason, bool loginModeOne) {
    if (within(reason, 520000, 529999) || loginModeOne) return stop();
    AuthStep step = retry(kRetryInterval, connectorFailure(reason));
    step.clearToken = connectorFailure(reason);
    step.applyKeepAlive = true;
    return step;
}

}  // namespace

AuthStep authStepFor(bool ofRelogin, bool loginModeOne, std::uint32_t reason, int authState) {
    AuthStep step;
    switch (authState) {
    case 0:
        if (reason == rvcode::OK) {
            step = accepted();
        } else if (reason != rvcode::IN_PROGRESS) {
            step = ofRelogin ? reloginResult(reason, loginModeOne) : loginResult(reason, loginModeOne);
        }
        break;
    case 1:
        step = stop();
        step.clearToken = true;
        break;
    case 2: step = accepted(); break;
    case 3:
        step = retry(0, false);
        step.applyKeepAlive = true;
        step.deliver = false;
        break;
    default: break;
    }
    // A result that keeps the session, of a login the application started or
    // of a pushed state, also makes the connection one that may be kept.
    if (!ofRelogin && (step.regState == 2 || step.regState == 3)) step.authenticated = true;
    return step;
}

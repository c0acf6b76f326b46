/*
 * Guards one login's data, token and connector id with a single mutex. Getters return copies, so a
 * caller may work without the lock but must wipe any credential it fetched. A login enters through
 * keep, the reply moves the mode on and sets the token, and wiping ends it.
 */
#include "servicecore/source/LoginSession.h"

#include <cstring>

namespace {
std::string cut(const std::string& text, std::size_t limit) { return text.substr(0, limit); }
}  // namespace

void wipe_text(std::string& text) {
    // Must come before clear(), which sets the size to 0. Unlike a plain memset, explicit_bzero is
    // not optimised away.
    explicit_bzero(text.data(), text.size());
    text.clear();
}

LoginSession::~LoginSession() { wipeCredentials(); }

void LoginSession::keep(const LoginData& data) {
    platform::MutexLock guard(lock_);
    // Assigning alone could leave old bytes behind, in a released buffer or past the end of a
    // shorter text.
    wipe_text(data_.secret);
    wipe_text(data_.timestamp);
    data_.userName = cut(data.userName, 127);
    // A secret of 130 characters is kept as its first 127.
    data_.secret = cut(data.secret, 127);
    data_.timestamp = cut(data.timestamp, 15);
    data_.appId = cut(data.appId, 32);
    data_.deviceId = cut(data.deviceId, 19);
    data_.deviceKind = data.deviceKind;
    data_.authType = data.authType;
    data_.mode = data.mode;
}

LoginData LoginSession::data() const {
    platform::MutexLock guard(lock_);
    return data_;
}

SessionAccount LoginSession::account() const {
    platform::MutexLock guard(lock_);
    return {data_.userName, data_.deviceId, data_.deviceKind};
}

int LoginSession::mode() const {
    platform::MutexLock guard(lock_);
    return data_.mode;
}

void LoginSession::sessionEstablished() {
    platform::MutexLock guard(lock_);
    // Later re-logins then send mode 2, as continuing a session; other modes stay untouched.
    if (data_.mode == 1) data_.mode = 2;
}

void LoginSession::setToken(const std::string& token) {
    platform::MutexLock guard(lock_);
    wipe_text(token_);
    token_ = token;
}

std::string LoginSession::token() const {
    platform::MutexLock guard(lock_);
    return token_;
}

bool LoginSession::holdsToken() const {
    platform::MutexLock guard(lock_);
    return !token_.empty();
}

void LoginSession::clearToken() {
    platform::MutexLock guard(lock_);
    wipe_text(token_);
}

void LoginSession::setConnectorId(const std::string& connectorId) {
    platform::MutexLock guard(lock_);
    connectorId_ = connectorId;
}

std::string LoginSession::connectorId() const {
    platform::MutexLock guard(lock_);
    return connectorId_;
}

void LoginSession::wipeCredentials() {
    platform::MutexLock guard(lock_);
    wipe_text(data_.secret);
    wipe_text(data_.timestamp);
    wipe_text(token_);
}

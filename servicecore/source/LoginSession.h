#pragma once
// The login data kept from the last login the application started, and the
// session state of the connector: the held authentication token and the
// connector id. Shared by the caller's thread (login, logout), the response
// thread (login reply) and the re-login, so every access takes the lock.
// The login data stay after a logout until the next login replaces them;
// credentials (secret, caller-made timestamp, token) are wiped when the
// session object goes.

#include <cstdint>
#include <string>

#include "platform/foundation/ThreadAnnotations.h"

struct LoginData {
    std::string userName;   // at most 127 characters
    std::string secret;     // token (auth type 1), password (3) or signature (4); at most 127
    std::string timestamp;  // of a type-4 login, at most 15
    std::string appId;      // at most 32
    std::string deviceId;   // at most 19
    std::uint32_t deviceKind = 0;
    int authType = 1;
    int mode = 2;
};

// Who the kept login is, without its credentials: the acting account of the
// group requests and the device of the device report.
struct SessionAccount {
    std::string userName;
    std::string deviceId;
    std::uint32_t deviceKind = 0;
};

class LoginSession {
public:
    ~LoginSession();

    // Keeps a copy, texts cut to their limits.
    void keep(const LoginData& data);
    LoginData data() const;
    SessionAccount account() const;
    int mode() const;
    // A login reply with code 200 and a payload: mode 1 becomes 2.
    void sessionEstablished();

    void setToken(const std::string& token);
    std::string token() const;
    bool holdsToken() const;
    void clearToken();
    void setConnectorId(const std::string& connectorId);
    std::string connectorId() const;

    // Overwrites the secret, the caller-made timestamp and the token.
    void wipeCredentials();

private:
    mutable platform::Mutex lock_;
    LoginData data_ GUARDED_BY(lock_);
    std::string token_ GUARDED_BY(lock_);
    std::string connectorId_ GUARDED_BY(lock_);
};

// Overwrites the text's bytes before emptying it.
void wipe_text(std::string& text);

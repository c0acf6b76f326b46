#pragma once
// The session with the connector: the login the application starts, the
// automatic re-login, the login reply, the logout and its reply.

#include <cstdint>
#include <string>

class DravikCore;
class MsgLiteInner;

// 0 queued; 171130 a missing user name, secret, application id or device
// identifier (or timestamp for auth type 4); 171143 another user-started
// login still waiting; 171133 no signature; 171132 not serialisable.
int Asynlogin(DravikCore& core, std::uint32_t& clientNo, const char* userName, const char* secret, const char* appId,
              int authType, std::uint32_t deviceKind, bool store, const char* deviceId, int networkType, int mode,
              const char* timestamp);
// The login signature: the local time as yyyyMMddHHmmss and the upper-case
// MD5 of application id, user name, timestamp and token. 0 or 171130.
int MakeLoginSig(const std::string& userName, const std::string& token, const std::string& appId,
                 std::string& timestamp, std::string& signature);
// The timestamp of a login signature at the given time.
std::string login_timestamp(std::int64_t secondsSinceEpoch);
// A re-login from the kept login data, or with the held token: 0, 171133 or 171132.
int AsynRelogin(DravikCore& core, std::uint32_t& clientNo, int networkType);
// 0 or 171132. The kept credentials are wiped once the logout is queued.
int Asynlogout(DravikCore& core, std::uint32_t& clientNo);

int onAsynlogin(DravikCore& core, const MsgLiteInner& envelope);
int onAsynloginout(DravikCore& core, const MsgLiteInner& envelope);

void register_login_handlers(DravikCore& core);

inline constexpr std::uint32_t kLogoutType = 21;

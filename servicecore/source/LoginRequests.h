#pragma once
// The session with the connector: the login the application starts, the
// automatic re-login, the login reply, the logout and its reply, and the
// service's pushed auth state and log order. Builders take the request
// manager and the login session; handlers hand their results to the events.

#include <cstdint>
#include <string>

class LoginSession;
class MsgLiteInner;
class RVserviceManage;
class ServiceEvents;

inline constexpr std::uint32_t kLogoutType = 21;
inline constexpr std::uint32_t kPushAuthStateType = 6;
inline constexpr std::uint32_t kPushLogUploadType = 7;

// 0 queued; 171130 a missing user name, secret, application id or device
// identifier (or timestamp for auth type 4); 171143 another user-started
// login still waiting; 171133 no signature; 171132 not serialisable. With
// store, the login data are kept and the account goes to the events.
int Asynlogin(RVserviceManage& manage, LoginSession& session, ServiceEvents& events, std::uint32_t& clientNo,
              const char* userName, const char* secret, const char* appId, int authType, std::uint32_t deviceKind,
              bool store, const char* deviceId, int networkType, int mode, const char* timestamp);
// The login signature: the local time as yyyyMMddHHmmss (os_timestamp_string)
// and the upper-case MD5 of application id, user name, timestamp and token.
// 0 or 171130.
int MakeLoginSig(const std::string& userName, const std::string& token, const std::string& appId,
                 std::string& timestamp, std::string& signature);
// A re-login from the kept login data, or with the held token: 0, 171133 or 171132.
int AsynRelogin(RVserviceManage& manage, LoginSession& session, std::uint32_t& clientNo, int networkType);
// 0 or 171132. The login data stay for the next login to replace.
int Asynlogout(RVserviceManage& manage, LoginSession& session, std::uint32_t& clientNo);

int onAsynlogin(LoginSession& session, ServiceEvents& events, const MsgLiteInner& envelope);
int onAsynloginout(ServiceEvents& events, const MsgLiteInner& envelope);
// Push 6: the auth state (and its text) reaches the core's auth-state step
// with client number 0 and reason 200.
int onPushAuthState(ServiceEvents& events, const MsgLiteInner& envelope);
// Push 7: the service's log order.
int onPushLogUpload(ServiceEvents& events, const MsgLiteInner& envelope);

void register_login_handlers(RVserviceManage& manage, LoginSession& session, ServiceEvents& events);

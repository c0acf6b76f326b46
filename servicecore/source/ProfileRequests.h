#pragma once
// The own profile and another user's profile, the device report, the
// push-token report and the speed-test result report, with their replies.
// None of them is scrambled; the speed-test result goes to the head of the
// request queue, the others to its tail.

#include <cstdint>

class LoginSession;
class MsgLiteInner;
class RVserviceManage;
class ServiceEvents;

namespace wire {
struct SpeedTestResult;
}

inline constexpr std::uint32_t kSpeedResultReportType = 5;
inline constexpr std::uint32_t kDeviceTokenType = 16;
inline constexpr std::uint32_t kDeviceDetailType = 22;
inline constexpr std::uint32_t kSetPersonInfoType = 23;
inline constexpr std::uint32_t kGetPersonInfoType = 24;

// Each text is sent when given (an empty one too), sex when 0 or more.
// 0 queued; 171130 nothing given; 171132.
int AsynSetPersonInfo(RVserviceManage& manage, std::uint32_t& clientNo, const char* nickname, int sex,
                      const char* birth, const char* sign);
// 0; 171130 no account; 171132.
int AsynGetPersonInfo(RVserviceManage& manage, std::uint32_t& clientNo, const char* account);
// The report names the device of the kept login; each text is sent when
// given, a position (thousandths of a degree) when 0 or more. 0; 171130
// nothing given; 171132.
int AsynReportDeviceInfo(RVserviceManage& manage, const LoginSession& session, std::uint32_t& clientNo,
                         const char* agent, const char* macAddress, const char* imsi, const char* phoneNumber,
                         const char* deviceToken, int latitude, int longitude);
// 0; 171130 no token; 171132. Its reply reaches no slot.
int AsynReportDeviceToken(RVserviceManage& manage, std::uint32_t& clientNo, const char* token);
// One speed test's result, at the head of the queue. 0 or 171132. Its reply
// reaches no slot.
int AsynIpSpeedResult(RVserviceManage& manage, std::uint32_t& clientNo, const wire::SpeedTestResult& result);

// The version of a decoded reply goes with the result (0 when it has none).
int onAsynSetPersonInfo(ServiceEvents& events, const MsgLiteInner& envelope);

void register_profile_handlers(RVserviceManage& manage, ServiceEvents& events);

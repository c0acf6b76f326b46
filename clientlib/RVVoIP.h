#pragma once
// The call models of the facade: a call event, a call-back request, the
// cameras with their capture formats, and a call's traffic figures.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Call types of makeCallWithType:andCalled:.
namespace rvcalltype {
inline constexpr std::uint32_t kVoice = 0;
inline constexpr std::uint32_t kVideo = 1;
inline constexpr std::uint32_t kTelephone = 2;
}  // namespace rvcalltype

// Statuses of a call event.
namespace rvcallstatus {
inline constexpr std::uint32_t kProceeding = 0;
inline constexpr std::uint32_t kAlerting = 1;
inline constexpr std::uint32_t kFailed = 2;
inline constexpr std::uint32_t kIncoming = 3;
inline constexpr std::uint32_t kAnswered = 4;
inline constexpr std::uint32_t kReleased = 11;
}  // namespace rvcallstatus

struct VoIPCall {
    std::string callID;
    std::string caller;
    std::string callee;
    std::uint32_t callDirect = 0;  // 0 outgoing, 1 incoming
    std::uint32_t callType = rvcalltype::kVoice;
    std::uint32_t callStatus = rvcallstatus::kProceeding;
    std::int64_t reason = 0;  // the failure code of status 2
};

struct RVCallBackEntity {
    std::string src;
    std::string dest;
    std::optional<std::string> srcSerNum;
    std::optional<std::string> destSerNum;
};

struct CameraCapabilityInfo {
    std::int64_t width = 0;
    std::int64_t height = 0;
    std::int64_t maxfps = 0;
};

struct CameraDeviceInfo {
    std::int64_t index = 0;
    std::string name;
    // Nothing when the camera reports no format.
    std::optional<std::vector<CameraCapabilityInfo>> capabilityArray;
};

struct NetworkStatistic {
    std::int64_t duration = 0;
    std::int64_t txBytes_sim = 0;
    std::int64_t rxBytes_sim = 0;
    std::int64_t txBytes_wifi = 0;
    std::int64_t rxBytes_wifi = 0;
};

#pragma once
// The transport's reasons for a lost or unusable connection: the 1713xx group
// of the core's error codes. The transport reports them through its
// connect-error callback; the core passes them on unchanged.

#include <cstdint>

namespace rvcode {

inline constexpr std::uint32_t TCP_KEEPALIVE_UNANSWERED = 171300;
inline constexpr std::uint32_t TCP_KEEPALIVE_SOCKET_ERROR = 171301;
inline constexpr std::uint32_t TCP_KEEPALIVE_SEND_FAILED = 171302;
inline constexpr std::uint32_t TCP_KEEPALIVE_NO_CONNECTION = 171303;
inline constexpr std::uint32_t TCP_SEND_NO_CONNECTION = 171305;
inline constexpr std::uint32_t TCP_SEND_FAILED = 171306;
inline constexpr std::uint32_t TCP_RECEIVE_FAILED = 171307;
inline constexpr std::uint32_t TCP_WAIT_FAILED = 171308;
inline constexpr std::uint32_t TCP_FRAME_TOO_LONG = 171309;
inline constexpr std::uint32_t TCP_UNSENT_AFTER_KEEPALIVE = 171310;

}  // namespace rvcode

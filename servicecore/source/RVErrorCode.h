#pragma once
// Error codes of the service core. Six digits: 1710xx interface and core,
// 1711xx codec and request manager, 1712xx file transfer, 1713xx transport.
// The service's own codes (200 success, 100 in progress, 202 connect
// acknowledgement and the others) pass through unchanged. The transport's
// own group, 1713xx, is declared by the transport, and the codes of the
// wire code by the wire library.

#include <cstdint>

#include "wire/WireErrorCode.h"
#include "tcp/exosip/source/TransportErrorCode.h"

namespace rvcode {

inline constexpr std::uint32_t OK = 200;
inline constexpr std::uint32_t IN_PROGRESS = 100;
inline constexpr std::uint32_t CONNECT_ACK = 202;

inline constexpr std::uint32_t ALREADY_INITIALIZED = 171000;
inline constexpr std::uint32_t CORE_NOT_CREATED = 171001;
inline constexpr std::uint32_t NO_CALLBACK_TABLE = 171002;
inline constexpr std::uint32_t NOT_INITIALIZED = 171003;
inline constexpr std::uint32_t NO_LOGIN_WANTED = 171004;
inline constexpr std::uint32_t MISSING_ARGUMENT = 171030;

inline constexpr std::uint32_t REQUEST_BAD_ARGUMENT = 171130;
inline constexpr std::uint32_t QUEUE_EMPTY = 171131;
inline constexpr std::uint32_t LOGIN_SIGNATURE_FAILED = 171133;
inline constexpr std::uint32_t PENDING_STORE_FAILED = 171134;
inline constexpr std::uint32_t NO_PENDING_ENTRY = 171135;
inline constexpr std::uint32_t TIME_OUT_RESPONSE = 171137;
inline constexpr std::uint32_t TYPE_MISMATCH = 171138;
inline constexpr std::uint32_t SEND_FAILED = 171139;
inline constexpr std::uint32_t CONNECTION_NOT_USABLE = 171140;
inline constexpr std::uint32_t CANCELLED_BY_LOGIN = 171141;
inline constexpr std::uint32_t SYNC_BODY_UNCOMPRESS_FAILED = 171142;
inline constexpr std::uint32_t LOGIN_ALREADY_WAITING = 171143;

// A code as the int result of a function of the core: the one way the
// core's functions return one.
constexpr int result(std::uint32_t code) { return static_cast<int>(code); }

}  // namespace rvcode

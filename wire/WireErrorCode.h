#pragma once
// Error codes of the wire code: the frame codec's, and the one for a message
// or payload that cannot be written or read. The service core reports them
// with its own (RVErrorCode.h).

#include <cstdint>

namespace rvcode {

inline constexpr std::uint32_t CODEC_NO_INPUT = 171100;
inline constexpr std::uint32_t CODEC_SERIALIZE_FAILED = 171101;
inline constexpr std::uint32_t CODEC_NO_LENGTH = 171102;
inline constexpr std::uint32_t CODEC_PARSE_FAILED = 171103;
inline constexpr std::uint32_t CODEC_SHORT_MESSAGE = 171104;

inline constexpr std::uint32_t MESSAGE_CODEC_ERROR = 171132;

}  // namespace rvcode

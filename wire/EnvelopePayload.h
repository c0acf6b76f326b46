#pragma once
// The envelope and its payload as both ends of the connector link write and
// read them: the frame of a message, a payload scrambled under the payload
// key, and the inner message of a received envelope, unscrambled when its
// protoencrypt says so.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "MsgLite.pb.h"

namespace wire {

// The frame of a message: its varint32 length and the message; empty when the
// message cannot be serialised.
std::string frameOf(const google::protobuf::MessageLite& message);

// Sets protodata to the payload (the frame of an inner message) scrambled
// under the key, and protoencrypt to the payload's plain length.
void setScrambledPayload(MsgLiteInner& envelope, const std::string& payload, std::string_view key);

// The plain payload of a received envelope: protodata, unscrambled under the
// key when protoencrypt is present and not 0; nothing when protoencrypt
// claims more than the data holds.
std::optional<std::string> plainPayload(const MsgLiteInner& envelope, std::string_view key);

// Reads the inner message of a received envelope: 0, or 171132 when it
// cannot be unscrambled or parsed.
int readPayload(const MsgLiteInner& envelope, google::protobuf::MessageLite& inner, std::string_view key);

// What routes a received envelope: its type and request number, read from
// its frame without its payload.
struct EnvelopeRoute {
    std::uint32_t type = 0;
    std::optional<std::uint32_t> clientNo;
};
// The route of the envelope frame; nothing when MsgLiteBuffer::Parse would
// refuse the frame.
std::optional<EnvelopeRoute> routeOf(const std::uint8_t* frame, std::size_t length);

}  // namespace wire

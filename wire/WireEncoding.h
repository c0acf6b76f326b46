#pragma once

#include <optional>
#include <string>

namespace google::protobuf {
class MessageLite;
}

namespace wire {

// The encoded message, or nothing when a required field is missing at any
// depth: only complete messages go on the wire (the runtime itself aborts on
// an incomplete one).
std::optional<std::string> encodeComplete(const google::protobuf::MessageLite& message);

}  // namespace wire

/*
 * Serializes a protobuf message once its required fields are known to be set.
 */
#include "wire/WireEncoding.h"

#include <google/protobuf/message_lite.h>

namespace wire {

std::optional<std::string> encodeComplete(const google::protobuf::MessageLite& message) {
    if (!message.IsInitialized()) {
        return std::nullopt;
    }
    std::string bytes;
    // Can still fail, for example beyond protobuf's 2 GB limit.
    if (!message.SerializeToString(&bytes)) {
        return std::nullopt;
    }
    return bytes;
}

}  // namespace wire

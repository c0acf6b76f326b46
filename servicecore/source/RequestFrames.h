#pragma once
// The common steps of every request builder: the inner message through the
// frame codec (optionally scrambled), a client number, the envelope, and the
// request queue.

#include <cstdint>
#include <string>

#include "servicecore/source/RVserviceManage.h"

namespace google::protobuf {
class MessageLite;
}

struct RequestFrame {
    std::uint32_t type = 0;
    bool atHead = false;         // logins and confirmations go before the others
    bool scramble = false;       // payload scrambled under the payload key
    std::string token;           // prototoken, when not empty
    const char* traceName = "";  // operation named in the trace lines
};

// 0 when queued; 171132 when the inner message or the envelope cannot be
// serialised (a number taken from the counter stays written back).
int queue_request(RVserviceManage& manage, std::uint32_t& clientNo, const google::protobuf::MessageLite& inner,
                  const RequestFrame& frame);

// The inner message of a received envelope, unscrambled when protoencrypt
// says so: 0, or 171132 when it cannot be read.
int read_payload(const MsgLiteInner& envelope, google::protobuf::MessageLite& inner, const char* traceName);

#pragma once
// The common steps of every request builder and reply handler: the inner
// message through the frame codec (optionally scrambled) and on to the
// manager's send step; and the reading of a reply's or push's payload.

#include <cstdint>
#include <string>

#include "servicecore/source/RVserviceManage.h"

namespace google::protobuf {
class MessageLite;
}

struct RequestFrame {
    std::uint32_t type = 0;
    bool atHead = false;         // logins, confirmations and reports go before the others
    bool scramble = false;       // payload scrambled under the payload key
    std::string token;           // prototoken, when not empty
    const char* traceName = "";  // operation named in the trace lines
};

// 0 when queued; 171132 when the inner message or the envelope cannot be
// serialised (a number taken from the counter stays written back).
int queue_request(RVserviceManage& manage, std::uint32_t& clientNo, const google::protobuf::MessageLite& inner,
                  const RequestFrame& frame);

// queue_request for a plain request at the tail (or the head), with the
// trace line of the operation and its result.
int send_request(RVserviceManage& manage, std::uint32_t& clientNo, const google::protobuf::MessageLite& inner,
                 std::uint32_t type, const char* traceName, bool atHead = false);

// The inner message of a received envelope, unscrambled when protoencrypt
// says so: 0, or 171132 when it cannot be read.
int read_payload(const MsgLiteInner& envelope, google::protobuf::MessageLite& inner, const char* traceName);

// The inner message of a push that is read as it came (never unscrambled):
// 0, the envelope's code when it is not 200 or carries no payload, or 171132
// when the payload does not decode.
int read_plain_payload(const MsgLiteInner& envelope, google::protobuf::MessageLite& inner);

// The outcome of a reply whose message is read as it came: the envelope's
// code, or 171132 when a payload came with 200 and does not decode; decoded
// says whether the message was read.
struct ReplyOutcome {
    std::uint32_t code = 0;
    bool decoded = false;
};
ReplyOutcome read_reply(const MsgLiteInner& envelope, google::protobuf::MessageLite& reply);

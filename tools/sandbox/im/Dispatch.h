#pragma once
// One request to the IM service as its handler sees it, and the table of
// handlers by type code. Each family of requests adds its handlers in a file
// of its own (Handlers.h).

#include <cstdint>
#include <functional>
#include <map>

#include "MsgLite.pb.h"
#include "tools/sandbox/im/Connection.h"
#include "tools/sandbox/im/Hub.h"

namespace sandbox::im {

class ImRequest {
public:
    ImRequest(Hub& hub, Connection& connection, const MsgLiteInner& envelope);

    Hub& hub;
    Connection& connection;
    const MsgLiteInner& envelope;

    // The account signed in on the connection (empty before a login).
    const std::string& account() const { return connection.account; }
    // Reads the request's inner message, unscrambled when it came scrambled.
    // A payload that does not decode ends the connection: false.
    bool read(google::protobuf::MessageLite& inner);
    // Answers with the code and no payload, or with 200 and the message
    // (scrambled under the payload key when asked and the service scrambles).
    void reply(std::uint32_t code);
    void reply(const google::protobuf::MessageLite& inner, bool scramble = false);
    bool answered() const { return answered_; }

private:
    void answer(MsgLiteInner& envelope);
    bool answered_ = false;
};

using Handler = std::function<void(ImRequest&)>;

class Dispatch {
public:
    struct Route {
        Handler handler;
        bool beforeLogin = false;  // may come from a connection that is not signed in
    };
    void add(std::uint32_t type, Handler handler, bool beforeLogin = false);
    const Route* find(std::uint32_t type) const;
    // Runs the handler of the request's type, or answers with the code of an
    // unknown request or of one that needs a login; a handler that throws is
    // logged and, unless it answered, answered as an unknown request.
    void handle(Hub& hub, Connection& connection, const MsgLiteInner& envelope) const;

private:
    std::map<std::uint32_t, Route> routes_;
};

}  // namespace sandbox::im

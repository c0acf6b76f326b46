#pragma once
// What a failed REST request tells the object that asked for it: the request
// never got a reply (no connection, time-out, a status other than 2xx), or
// its reply was refused by the envelope check. The toast that goes with it
// has been shown by then.

#include <cstdint>
#include <string>

struct ReplyFailure {
    enum class Kind { Network, Refused };

    Kind kind = Kind::Network;
    // The path of the request as its engine stated it ("/users/loginInfo").
    std::string path;
    // Refused: the reply's "error" (0 when it has none).
    std::int64_t code = 0;
    // Network: the transport's description; Refused: the reply's "msg".
    std::string message;

    bool operator==(const ReplyFailure&) const = default;
};

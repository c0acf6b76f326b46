#pragma once
// What a finished request hands to its completion or failure handler.

#include "platform/net/HTTPRequest.h"

#include <string>

namespace platform {

struct HTTPResponse {
    long statusCode = 0;
    HTTPHeaders headers;  // names as the server sent them
    std::string body;     // the reply's bytes
    // True when the reply came from the response cache, not the network.
    bool fromCache = false;
};

struct HTTPError {
    enum class Kind {
        InvalidURL,   // malformed, or a scheme other than http and https
        Connection,   // no connection, refused, reset, name not found
        TimedOut,     // the request's time-out ran out
        Certificate,  // the server's certificate did not verify, or ours was refused
        HTTPStatus,   // the server answered with a status other than 2xx
        BadReply,     // larger than the client takes, or in a content encoding it did not ask for
    };
    Kind kind = Kind::Connection;
    long statusCode = 0;      // the HTTP status for HTTPStatus, else 0
    std::string description;  // readable, for the log
    std::string body;         // the reply's body for HTTPStatus
};

}  // namespace platform

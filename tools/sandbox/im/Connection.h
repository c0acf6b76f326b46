#pragma once
// One client connection of the IM service: its socket, the frames it is
// assembling, the bytes not yet sent, the account signed in on it, and what
// the limits count.

#include <cstddef>
#include <cstdint>
#include <string>

#include "wire/FrameSplitter.h"

namespace sandbox::im {

struct Connection {
    std::uint64_t id = 0;
    int fd = -1;
    FrameSplitter splitter;
    std::string out;  // bytes to send; the first `sent` of them are gone
    std::size_t sent = 0;
    std::string account;  // empty until a login succeeds
    int loginFailures = 0;
    std::int64_t connectedMs = 0;  // steady clock
    std::int64_t heardMs = 0;      // last frame or beat
    std::int64_t windowStartMs = 0;
    int framesInWindow = 0;
    // Set when the connection is to end: at once, or once what is queued has
    // been written (a refusal's reply, a kick-off notice).
    bool closing = false;
    bool closeAfterWrite = false;
    std::string closeReason;
    bool watchedForRoom = false;  // waiting for the socket to take more

    std::size_t queued() const { return out.size() - sent; }
};

}  // namespace sandbox::im

#pragma once
// What the IM service reads from a client connection: the bytes it sent,
// split into frames and keep-alive beats, each counted against the
// connection's limit of frames in a second; a beat is answered with a beat,
// and a frame's envelope is decoded and handed to its handler (Dispatch.h),
// which answers a request that needs a login and comes before one with the
// login's refusal. Whatever the bytes, the worst they cause is the end of
// their own connection: a framing error, an envelope that does not decode
// or has no request number, or too many frames in a second.

#include <cstddef>
#include <cstdint>

#include "tools/sandbox/im/Connection.h"
#include "tools/sandbox/im/Dispatch.h"
#include "tools/sandbox/im/Hub.h"
#include "wire/FrameSplitter.h"

namespace sandbox::im {

class ClientFrames : private FrameSplitter::Sink {
public:
    ClientFrames(Hub& hub, const Dispatch& dispatch) : hub_(hub), dispatch_(dispatch) {}

    // Takes bytes the connection sent, on the service's thread.
    void read(Connection& connection, const std::uint8_t* bytes, std::size_t count);

private:
    void onFrame(const std::uint8_t* frame, std::size_t length) override;
    void onBeat() override;
    // Counts a frame or beat against the connection's limit: false once it is past it.
    bool counted(Connection& connection);

    Hub& hub_;
    const Dispatch& dispatch_;
    Connection* current_ = nullptr;  // whose frames the splitter hands out
};

}  // namespace sandbox::im

/*
 * Turns received bytes into handled requests. read() points current_ at the connection for one
 * splitter feed, during which the splitter calls onBeat() and onFrame(); both pass counted()
 * before doing any other work.
 */
#include "tools/sandbox/im/ClientFrames.h"

#include "MsgLite.pb.h"
#include "platform/foundation/SteadyClock.h"
#include "wire/MsgLiteBuffer.h"

namespace sandbox::im {

void ClientFrames::read(Connection& connection, const std::uint8_t* bytes, std::size_t count) {
    current_ = &connection;
    const bool framed = connection.splitter.feed(bytes, count, *this);
    current_ = nullptr;
    if (!framed) hub_.close(connection, "bad frame length");
}

bool ClientFrames::counted(Connection& connection) {
    const std::int64_t now = platform::steadyMs();
    connection.heardMs = now;
    // The window is fixed, not sliding: it restarts at the first frame or beat 1000 ms or more
    // after its start. With a limit of 50, the 51st in a window closes the connection.
    if (now - connection.windowStartMs >= 1000) {
        connection.windowStartMs = now;
        connection.framesInWindow = 0;
    }
    if (++connection.framesInWindow <= hub_.options.limits.framesPerSecond) return true;
    hub_.close(connection, "more frames in a second than allowed");
    return false;
}

void ClientFrames::onBeat() {
    if (current_->closing || !counted(*current_)) return;
    current_->out.push_back('\0');
}

void ClientFrames::onFrame(const std::uint8_t* frame, std::size_t length) {
    Connection& connection = *current_;
    // One read can hold several frames, so those that follow the end of the connection are dropped
    // here.
    if (connection.closing || !counted(connection)) return;
    MsgLiteInner envelope;
    if (MsgLiteBuffer::Parse(&envelope, frame, length) != 0) return hub_.close(connection, "frame does not decode");
    if (!envelope.has_protoclientno()) return hub_.close(connection, "frame without a request number");
    dispatch_.handle(hub_, connection, envelope);
}

}  // namespace sandbox::im

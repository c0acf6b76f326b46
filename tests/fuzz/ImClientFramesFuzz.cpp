// Feeds arbitrary bytes to the sandbox IM service as one client connection
// sends them, over a database with the demonstration data: read in pieces of
// the size the first byte gives, split into frames and beats, decoded and
// handed to the handlers, with the timers run and the round committed after
// each piece, as the service's loop does. When the second byte asks, the
// connection is signed in first (as the demonstration staff member), as its
// own login frames among the bytes would sign it in. Whatever comes, nothing
// escapes; the connection either ends or has answered every request it sent;
// and an account is signed in on it exactly when the service's record of who
// is signed in says so.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "MsgLite.pb.h"
#include "tests/fuzz/ImServiceFuzzSupport.h"
#include "tools/sandbox/im/ClientFrames.h"
#include "wire/FrameSplitter.h"
#include "wire/MsgLiteBuffer.h"

namespace {

using namespace sandbox::im;

struct Service : fuzz::ImService {
    ClientFrames frames{*hub, dispatch};
};

// The requests (frames with a request number) or the replies among frames.
class RequestCount : public FrameSplitter::Sink {
public:
    std::size_t count = 0;

private:
    void onFrame(const std::uint8_t* frame, std::size_t length) override {
        MsgLiteInner envelope;
        if (MsgLiteBuffer::Parse(&envelope, frame, length) == 0 && envelope.has_protoclientno()) ++count;
    }
    void onBeat() override {}
};

std::size_t requestsIn(const std::string& bytes) {
    FrameSplitter splitter;
    RequestCount requests;
    splitter.feed(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), requests);
    return requests.count;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using fuzz::require;
    static Service service;
    if (size < 2) return 0;
    Hub& hub = *service.hub;
    const std::size_t piece = std::max<std::size_t>(data[0], 1);
    const std::string stream(reinterpret_cast<const char*>(data + 2), size - 2);

    Connection& connection = hub.add(-1);
    if (data[1] & 1) hub.signIn(connection, "810001");
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(stream.data());
    for (std::size_t at = 0; at < stream.size() && !connection.closing; at += piece) {
        service.database.transaction([&] {
            service.frames.read(connection, bytes + at, std::min(piece, stream.size() - at));
            hub.runTimers();
            hub.messages.saveVersions();
        });
        // The service's record and the connection agree on who is signed in on it.
        if (!connection.account.empty()) require(hub.signedIn(connection.account) == &connection);
        require(hub.signedInCount() == (connection.account.empty() ? 0u : 1u));
    }
    if (!connection.closing) {
        require(requestsIn(connection.out.substr(connection.sent)) >= requestsIn(stream));
        require(connection.queued() <= hub.options.limits.queueBytes);
    }
    fuzz::removeEveryConnection(hub);
    return 0;
}

// Feeds arbitrary requests to the sandbox IM service's handlers, over a
// database with the demonstration data: the first byte is the request's
// type, the second says whether the connection is signed in (as the
// demonstration staff member) and whether the payload comes scrambled; the
// rest is the payload. Whatever comes, the request is answered or its
// connection closed, and nothing escapes the handlers.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include <google/protobuf/stubs/logging.h>

#include "MsgLite.pb.h"
#include "wire/EnvelopePayload.h"
#include "tests/foundation/TemporaryDirectory.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tools/sandbox/SandboxDatabase.h"
#include "tools/sandbox/SandboxSeeds.h"
#include "tools/sandbox/im/Dispatch.h"
#include "tools/sandbox/im/Handlers.h"
#include "tools/sandbox/im/Hub.h"

namespace {

using namespace sandbox::im;

struct Service {
    Service() : database(directory.path() / "sandbox.sqlite") {
        fuzz::silenceLog();
        google::protobuf::SetLogHandler([](google::protobuf::LogLevel, const char*, int, const std::string&) {});
        sandbox::applySeeds(database, sandbox::registeredSeeds(), sandbox::DemoAccount{});
        ImOptions options;
        options.limits.replyDelayMs = 0;
        options.limits.callAnswerDelayMs = 0;
        hub = std::make_unique<Hub>(database, options);
        addEveryHandler(dispatch);
    }
    foundation_test::TemporaryDirectory directory;
    sandbox::SandboxDatabase database;
    std::unique_ptr<Hub> hub;
    Dispatch dispatch;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Service service;
    if (size < 2) return 0;
    Hub& hub = *service.hub;
    MsgLiteInner envelope;
    envelope.set_prototype(data[0]);
    envelope.set_protoclientno(7);
    const std::string payload(reinterpret_cast<const char*>(data + 2), size - 2);
    if ((data[1] & 2) && !payload.empty()) {
        wire::setScrambledPayload(envelope, payload, hub.options.payloadKey);
    } else {
        envelope.set_protodata(payload);
    }
    Connection& connection = hub.add(-1);
    if (data[1] & 1) hub.signIn(connection, "810001");
    service.database.transaction([&] {
        service.dispatch.handle(hub, connection, envelope);
        hub.runTimers();
        hub.messages.saveVersions();
    });
    fuzz::require(!connection.out.empty() || connection.closing);
    // Every connection the round made or touched goes, as the service sweeps them.
    std::vector<std::uint64_t> ids;
    for (const auto& [id, held] : hub.connections()) ids.push_back(id);
    for (std::uint64_t id : ids) hub.remove(id);
    return 0;
}

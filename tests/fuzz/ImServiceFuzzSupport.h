#pragma once
// What the sandbox IM service's targets share: the service's state over a
// database with the demonstration data, with every handler and no answer
// delays (the demonstration members answer in the round that asked), quiet
// logs, and the end of every connection a round made or touched, as the
// service sweeps them.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <google/protobuf/stubs/logging.h>

#include "tests/foundation/TemporaryDirectory.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tools/sandbox/SandboxDatabase.h"
#include "tools/sandbox/SandboxSeeds.h"
#include "tools/sandbox/im/Dispatch.h"
#include "tools/sandbox/im/Handlers.h"
#include "tools/sandbox/im/Hub.h"

namespace fuzz {

struct ImService {
    ImService() : database(directory.path() / "sandbox.sqlite") {
        silenceLog();
        google::protobuf::SetLogHandler([](google::protobuf::LogLevel, const char*, int, const std::string&) {});
        sandbox::applySeeds(database, sandbox::registeredSeeds(), sandbox::DemoAccount{});
        sandbox::im::ImOptions options;
        options.limits.replyDelayMs = 0;
        options.limits.callAnswerDelayMs = 0;
        hub = std::make_unique<sandbox::im::Hub>(database, options);
        sandbox::im::addEveryHandler(dispatch);
    }
    foundation_test::TemporaryDirectory directory;
    sandbox::SandboxDatabase database;
    std::unique_ptr<sandbox::im::Hub> hub;
    sandbox::im::Dispatch dispatch;
};

inline void removeEveryConnection(sandbox::im::Hub& hub) {
    std::vector<std::uint64_t> ids;
    for (const auto& [id, held] : hub.connections()) ids.push_back(id);
    for (std::uint64_t id : ids) hub.remove(id);
}

}  // namespace fuzz

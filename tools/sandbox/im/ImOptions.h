#pragma once
// What the sandbox's IM service is started with: its port, the keys it shares
// with the application, the desk account, what the login reply announces, and
// the limits that bound the work one client can cause (tests lower them).

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tools/sandbox/im/MediaRelay.h"

namespace sandbox::im {

// The application's IM key and token as the application has them built in
// (settings IM_APP_KEY and IM_APP_TOKEN); the signature of a login is made
// with them.
inline constexpr const char* kDefaultAppKey = "3f1c9e07d25ab86e4c0f71d93a2e58b6";
inline constexpr const char* kDefaultAppToken = "b05d7c2e913fa84e6d27c0f5e18b3a94";
// The customer-service desk's account (setting CUSTOMER_SERVICE_ACCOUNT).
inline constexpr const char* kDefaultDeskAccount = "80000";

struct ImLimits {
    std::size_t maxConnections = 512;
    // Connections not signed in yet, held apart: beyond this many, a new
    // connection takes the place of the one that has waited longest.
    std::size_t maxAwaitingLogin = 64;
    std::size_t maxSignedIn = 512;     // accounts signed in at once
    int framesPerSecond = 5000;        // frames and beats one connection may send in a second
    std::size_t queueBytes = 4 << 20;  // unsent bytes a connection may hold
    // Above this many unsent bytes a new message is announced by its version
    // (push 18) instead of pushed whole.
    std::size_t pushQueueBytes = 1 << 20;
    int loginFailures = 3;           // per connection
    int loginTimeoutMs = 30000;      // from connecting to signing in
    int idleTimeoutMs = 600000;      // silence of a signed-in connection
    std::size_t syncVersions = 500;  // messages one sync request may ask for
    std::size_t groupMembers = 200;
    std::size_t listRows = 100;                       // groups, members or rooms in one reply
    std::size_t keepConfirmed = 500;                  // confirmed messages kept per account
    // An account's backlog: its unconfirmed messages, and the bytes of the
    // contents of every message it holds (confirmed ones give way first).
    std::size_t backlogMessages = 1000;
    std::size_t backlogBytes = 16 << 20;
    std::size_t maxCalls = 256;                       // calls routed at once
    int replyDelayMs = 1500;                          // before a demonstration member or the desk answers
    int callAnswerDelayMs = 1000;                     // before a demonstration member or a room answers a call
    std::size_t roomIdDigits = 0;                     // a new room's number is padded to so many digits
    std::int64_t signatureWindowSeconds = 24 * 3600;  // age of a login signature's timestamp
    std::int64_t tokenLifetimeSeconds = 7 * 24 * 3600;
};

// A server the login reply's transfer order names, by kind: 1 connector,
// 2 load balancer, 3 file server.
struct ServerAddress {
    std::string host;
    int port = 0;
    int kind = 1;
};

struct ImOptions {
    int port = 0;       // 0: a free one
    int adminPort = 0;  // 0: a free one
    std::string appKey = kDefaultAppKey;
    std::string appToken = kDefaultAppToken;
    std::string payloadKey;      // empty: the built-in payload key
    bool scramblePushes = true;  // pushed and synchronised bodies travel scrambled
    std::string deskAccount = kDefaultDeskAccount;
    std::uint32_t confirmEvery = 10;  // the login reply's confirmation count
    // The newest client version the login reply announces (settings
    // IM_CLIENT_VERSION and IM_CLIENT_UPDATE_MODE); none when empty.
    std::string clientVersion;
    std::uint32_t updateMode = 0;
    // Servers besides the IM service itself that the login reply names.
    std::vector<ServerAddress> servers;
    ImLimits limits;
    // The media relay of the calls: its address (the one the descriptions
    // name) and its ports and limits.
    std::string relayAddress = "127.0.0.1";
    RelayLimits relay;
    std::function<std::int64_t()> nowMs;  // wall clock in milliseconds; the system's when empty
};

// The service's result codes besides 200.
namespace code {
inline constexpr std::uint32_t kOk = 200;
inline constexpr std::uint32_t kSignInRefused = 520001;
inline constexpr std::uint32_t kSignInLocked = 520002;
inline constexpr std::uint32_t kServiceFull = 520010;
inline constexpr std::uint32_t kTokenUnknown = 520016;
inline constexpr std::uint32_t kNotSignedIn = 550001;
inline constexpr std::uint32_t kUnknownRequest = 560000;
inline constexpr std::uint32_t kBadRequest = 560001;
inline constexpr std::uint32_t kUnknownAccount = 560002;
inline constexpr std::uint32_t kNotAllowed = 560003;
inline constexpr std::uint32_t kUnknownGroupOrRoom = 560004;
inline constexpr std::uint32_t kAlreadyDone = 560005;
// A message to an account whose backlog is full.
inline constexpr std::uint32_t kBacklogFull = 560007;
// A request to join a group the account already belongs to.
inline constexpr std::uint32_t kAlreadyMember = 590017;
inline constexpr std::uint32_t kMicrophoneHeld = 560006;
inline constexpr std::uint32_t kForbiddenToSpeak = 560073;
inline constexpr std::uint32_t kOnlyCreatorDissolves = 110095;
}  // namespace code

}  // namespace sandbox::im

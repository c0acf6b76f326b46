#pragma once
// The sandbox's IM service: a TCP connector on 127.0.0.1 that speaks the
// client library's framing, keep-alive and envelope, over the sandbox's
// database (its accounts, and tables of its own: seed/ImSeed.cpp).
//
// One thread runs everything: it reads the connections, handles their
// requests (Handlers.h), runs the timers (the demonstration members' and the
// desk's answers), and then commits what the round stored, in one
// transaction, before it writes the replies and pushes. Whatever a client
// sends, the worst it can cause is the end of its own connection: a frame
// that does not decode, a length beyond the frame limit, a scrambled payload
// that claims more than it holds, more frames in a second than the limit,
// refused logins beyond the limit, or more unsent bytes than the limit each
// close that connection alone.
//
// The admin port (127.0.0.1 too) takes one command per connection: a line
// with the admin token, then a line with the command's words as a JSON array
// of texts; it answers one line, {"ok": true|false, "text": "..."}.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tools/sandbox/SandboxDatabase.h"
#include "tools/sandbox/im/AdminCommands.h"
#include "tools/sandbox/im/ImOptions.h"

namespace sandbox::im {

class Hub;

class ImService {
public:
    // Listens and starts; throws std::runtime_error when a port cannot be had.
    ImService(SandboxDatabase& database, ImOptions options);
    // Stops the thread and closes every connection.
    ~ImService();
    ImService(const ImService&) = delete;
    ImService& operator=(const ImService&) = delete;

    int port() const;
    int adminPort() const;
    // A fresh random text per start.
    const std::string& adminToken() const;

    // Runs an admin command (AdminCommands.h) on the service's thread.
    AdminAnswer admin(const std::vector<std::string>& words);
    // Runs the task on the service's thread and waits for it.
    void run(const std::function<void(Hub&)>& task);

private:
    struct Loop;
    std::unique_ptr<Loop> loop_;
};

}  // namespace sandbox::im

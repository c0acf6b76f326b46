#pragma once
// Whether the network can be reached now, as the phone's reachability tells
// it: whether this machine has a way to the server it watches, never whether
// one request or one host answered. With a watched host that is an address,
// reachable while the system has a route to it (a loopback address while the
// loopback is up); with a host name or none, reachable while a network
// interface other than the loopback is up and running with an address. Each
// question asks the system afresh, so the answer follows the network as it
// comes and goes. Tests fix the answer with setReachable.

#include "platform/foundation/ThreadAnnotations.h"

#include <atomic>
#include <memory>
#include <string>

namespace platform {

class Reachability {
public:
    // The one the shared HTTP client reports.
    static std::shared_ptr<Reachability> shared();

    bool isReachable() const;
    // The server whose route decides ("127.0.0.1:8443", "[::1]:443/api", a
    // name; port and path are ignored).
    void watchHost(const std::string& host);
    // Fixes the answer (tests); followNetwork() asks the system again.
    void setReachable(bool reachable);
    void followNetwork();

private:
    std::atomic<int> fixed_{-1};  // -1: ask the system; 0 or 1: the fixed answer
    mutable Mutex mutex_;
    std::string host_ GUARDED_BY(mutex_);
};

}  // namespace platform

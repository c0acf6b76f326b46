#pragma once
// Whether the network can be reached now, as the HTTP client last saw it:
// a reply of any status says yes, a request that found no connection or ran
// out of time says no, a request with a URL it could not use says nothing. It starts as reachable. Tests set it
// directly.

#include <atomic>
#include <memory>

namespace platform {

class Reachability {
public:
    // The one the shared HTTP client reports to.
    static std::shared_ptr<Reachability> shared();

    bool isReachable() const { return reachable_.load(); }
    void setReachable(bool reachable) { reachable_.store(reachable); }

private:
    std::atomic<bool> reachable_{true};
};

}  // namespace platform

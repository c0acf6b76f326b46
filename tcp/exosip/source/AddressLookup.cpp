/*
 * Turns a host and port into a socket address while bounding how long the caller waits. A host
 * that parses as a numeric address is answered on the calling thread; otherwise a detached helper
 * runs the blocking lookup. The two meet only in a shared PendingLookup, whose fields are guarded
 * by its lock, so a helper that outlasts the deadline writes there and not into the caller's
 * output.
 */
#include "tcp/exosip/source/AddressLookup.h"

#include <netdb.h>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <memory>

#include "platform/foundation/ThreadAnnotations.h"
#include "tcp/exosip/source/HookSlot.h"
#include "tcp/exosip/source/os_thread.h"

namespace {

// 0 with the first address of the lookup, else -1.
int firstAddress(const std::string& host, const std::string& service, int flags, ResolvedAddress& out) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = flags;
    addrinfo* found = nullptr;
    if (getaddrinfo(host.c_str(), service.c_str(), &hints, &found) != 0 || !found) return -1;
    // sockaddr_storage is large enough for either IP family, so the copy fits; it must precede
    // freeaddrinfo, which releases ai_addr.
    std::memcpy(&out.address, found->ai_addr, found->ai_addrlen);
    out.length = found->ai_addrlen;
    freeaddrinfo(found);
    return 0;
}

int systemNameService(const std::string& host, const std::string& service, ResolvedAddress& out) {
    return firstAddress(host, service, AI_NUMERICSERV, out);
}

// Never destroyed, like the lookups that may still run while the process exits.
HookSlot<NameService>& replacedNameService() {
    static HookSlot<NameService>& slot = *new HookSlot<NameService>;
    return slot;
}

NameService currentNameService() {
    // The shared pointer keeps the function alive while it is copied, even if another thread
    // replaces it.
    if (std::shared_ptr<const NameService> replaced = replacedNameService().get()) return *replaced;
    return systemNameService;
}

// What the helper thread and the caller share; whoever leaves last frees it.
struct PendingLookup {
    platform::Mutex lock;
    std::condition_variable done;
    bool finished GUARDED_BY(lock) = false;
    int result GUARDED_BY(lock) = -1;
    ResolvedAddress address GUARDED_BY(lock);
};

}  // namespace

void os_set_name_service(NameService service) { replacedNameService().set(std::move(service)); }

int lookup_address(const std::string& host, int port, int timeoutMs, ResolvedAddress& out) {
    const std::string service = std::to_string(port);
    if (firstAddress(host, service, AI_NUMERICHOST | AI_NUMERICSERV, out) == 0) return 0;

    auto pending = std::make_shared<PendingLookup>();
    RVThread helper = CreateRVThread(
        [pending, host, service, nameService = currentNameService()] {
            ResolvedAddress found;
            int result = nameService(host, service, found);
            // Taken only after the blocking call, so the caller can time out meanwhile.
            platform::MutexLock lock(pending->lock);
            pending->finished = true;
            pending->result = result;
            pending->address = found;
            pending->done.notify_all();
        },
        0);
    if (!helper.joinable()) return -1;
    helper.detach();

    // A zero or negative time-out gives a deadline that is already due.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs > 0 ? timeoutMs : 0);
    platform::UniqueLock lock(pending->lock);
    while (!pending->finished) {
        // Checking finished again accepts a result that arrived just as the time ran out.
        if (pending->done.wait_until(lock.native(), deadline) == std::cv_status::timeout && !pending->finished) {
            return 1;
        }
    }
    if (pending->result != 0) return -1;
    out = pending->address;
    return 0;
}

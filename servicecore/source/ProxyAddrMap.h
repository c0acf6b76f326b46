#pragma once
// The core's list of server addresses: connectors (kind 1), load balancers
// (kind 2, "LVS") and file servers (kind 3), keyed by address in byte order, with the selections that pick one address
// of a kind. Every operation takes the map's lock for itself alone; kind 4 stands for every kind where an operation
// accepts it.

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/foundation/ThreadAnnotations.h"

inline constexpr std::uint32_t kServerConnector = 1;
inline constexpr std::uint32_t kServerLvs = 2;
inline constexpr std::uint32_t kServerFile = 3;
inline constexpr std::uint32_t kServerAnyKind = 4;

struct _service_core_proxyAddr {
    std::uint32_t type = 0;
    bool tried = false;
    std::string host;  // at most 31 characters
    std::uint32_t port = 0;
    std::uint32_t version = 0;  // of the downloaded file that brought it
    std::uint8_t priority = 0;  // 2 preferred, 1 formerly preferred, 0 ordinary
};

using ProxyAddrEntries = std::map<std::string, _service_core_proxyAddr>;

struct ChosenServer {
    std::string host;
    int port = 0;
};

class ProxyAddrMap {
public:
    // Draws a number from 1 to n; by default seeded with the current second.
    using RandomNumber = std::function<int(int n)>;

    ProxyAddrMap();
    void SetRandomNumber(RandomNumber random);

    // Adds the entry under its key, replacing the one of its kind at its
    // address; 0. Without a key, its key has the port in decimal.
    int insert(const std::string& key, const _service_core_proxyAddr& entry);
    int insert(const _service_core_proxyAddr& entry);
    void clear();
    ProxyAddrEntries entries() const;
    std::size_t size() const;
    std::size_t countOfType(std::uint32_t type) const;

    // Whether every entry of the kind was tried: 0, or 171034 for an empty
    // map or no entry of the kind (allTried false then).
    int ProxyAddrMapGetSelectStat(std::uint32_t type, bool& allTried) const;
    int ProxyAddrMapSetSelect(std::uint32_t type);
    int ProxyAddrMapCompositeSelect(ChosenServer& chosen, std::uint32_t type);
    int ProxyAddrMapPrioritySelect(ChosenServer& chosen, std::uint32_t type) const;
    int ProxyAddrMapRandomSelect(ChosenServer& chosen, std::uint32_t type) const;
    int ProxyAddrMapSetPriority(std::uint32_t type);
    int ProxyAddrMapEraseByVersion(std::uint32_t version);

private:
    mutable platform::Mutex lock_;
    ProxyAddrEntries map_ GUARDED_BY(lock_);
    RandomNumber random_ GUARDED_BY(lock_);
};

// An entry's key: its address, "host:port" (the port as its text was given),
// and its kind after it. One address may serve two kinds (a single machine's
// balancer and file server), each an entry of its own; the keys keep the
// order of the addresses.
inline std::string proxy_addr_key(std::uint32_t type, const std::string& host, const std::string& port) {
    return host + ":" + port + "#" + std::to_string(type);
}
inline std::string proxy_addr_key(std::uint32_t type, const std::string& host, std::uint32_t port) {
    return proxy_addr_key(type, host, std::to_string(port));
}

#pragma once
// Finds the socket address of a host and port within a deadline. A numeric
// address is read at once. A name goes to the name service on a helper
// thread; when the deadline passes first, the caller gives up on it and the
// helper finishes on its own, keeping nothing of the caller's.

#include <sys/socket.h>
#include <functional>
#include <string>

struct ResolvedAddress {
    sockaddr_storage address{};
    socklen_t length = 0;
};

// 0 with the first address found, 1 when the deadline passed, -1 when the
// host does not resolve.
int lookup_address(const std::string& host, int port, int timeoutMs, ResolvedAddress& out);

// The name service: 0 with the first address of host and service, else -1.
// It may block; lookup_address runs it on the helper thread.
using NameService = std::function<int(const std::string& host, const std::string& service, ResolvedAddress& out)>;
// Replaces the name service (tests); an empty function restores the system's.
void os_set_name_service(NameService service);

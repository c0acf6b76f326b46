#pragma once
// A connection to a local server at the socket level, for what a well-behaved
// HTTP client never does: stay idle, announce a body and not send it, send a
// request byte by byte. Optionally TLS with the build's client certificate.
// Every wait is bounded.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

struct ssl_st;
struct ssl_ctx_st;

namespace sandboxtest {

class RawConnection {
public:
    // A TCP connection to 127.0.0.1:port; nothing is sent.
    explicit RawConnection(int port);
    ~RawConnection();
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    // The TLS handshake with client.pem / client.key of the directory.
    // Returns whether it succeeded within the time.
    bool startTLS(const std::filesystem::path& certificateDirectory, double seconds);

    // Whether everything was written.
    bool send(const std::string& bytes);
    // What arrives until the peer closes, the time ends or at least `enough`
    // bytes have arrived.
    std::string receive(double seconds, std::size_t enough = SIZE_MAX);
    // Whether the peer has closed the connection (waits at most the time).
    bool closedByPeer(double seconds);

private:
    // Bytes read within the time; empty at end of stream or time-out.
    std::string readSome(double seconds);

    int fd_ = -1;
    ssl_ctx_st* context_ = nullptr;
    ssl_st* ssl_ = nullptr;
    bool ended_ = false;
};

}  // namespace sandboxtest

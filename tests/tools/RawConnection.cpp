/*
 * Opens a blocking TCP socket to loopback, can put a client-side TLS session on top of it, and
 * moves raw bytes through whichever of the two is in use: once ssl_ is set, reads and writes go
 * through it. The reading calls turn their seconds into one steady-clock deadline and poll before
 * they read. receive and closedByPeer both loop over readSome and share ended_, which is never
 * reset once the stream is over.
 */
#include "tests/tools/RawConnection.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>

namespace sandboxtest {

namespace {

using Clock = std::chrono::steady_clock;

Clock::time_point deadlineAfter(double seconds) {
    return Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
}

int millisecondsLeft(Clock::time_point deadline) {
    // The cast drops fractions, so 1.9 ms left gives 1 and 0.9 ms gives 0. Past the deadline the
    // result is clamped to 0, because poll takes a negative timeout as waiting forever.
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

bool waitFor(int fd, short events, Clock::time_point deadline) {
    pollfd p{fd, events, 0};
    // A hang-up or socket error also makes poll return a positive count, so the read that follows
    // gets to report it.
    return poll(&p, 1, millisecondsLeft(deadline)) > 0;
}

}  // namespace

RawConnection::RawConnection(int port) {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    if (fd_ < 0 || ::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        // The destructor does not run when a constructor throws, so the descriptor has to be
        // closed here.
        if (fd_ >= 0) ::close(fd_);
        throw std::runtime_error("cannot connect to 127.0.0.1:" + std::to_string(port));
    }
}

RawConnection::~RawConnection() {
    if (ssl_) SSL_free(ssl_);
    if (context_) SSL_CTX_free(context_);
    ::close(fd_);
}

bool RawConnection::startTLS(const std::filesystem::path& certificateDirectory, double seconds) {
    context_ = SSL_CTX_new(TLS_client_method());
    if (!context_) return false;
    if (SSL_CTX_use_certificate_file(context_, (certificateDirectory / "client.pem").c_str(), SSL_FILETYPE_PEM) != 1 ||
        SSL_CTX_use_PrivateKey_file(context_, (certificateDirectory / "client.key").c_str(), SSL_FILETYPE_PEM) != 1) {
        return false;
    }
    ssl_ = SSL_new(context_);
    SSL_set_fd(ssl_, fd_);
    const auto deadline = deadlineAfter(seconds);
    // The socket stays blocking; each step waits for readiness first.
    for (;;) {
        int rc = SSL_connect(ssl_);
        if (rc == 1) return true;
        int error = SSL_get_error(ssl_, rc);
        short events = error == SSL_ERROR_WANT_READ ? POLLIN : error == SSL_ERROR_WANT_WRITE ? POLLOUT : 0;
        if (events == 0 || !waitFor(fd_, events, deadline)) return false;
    }
}

bool RawConnection::send(const std::string& bytes) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        const void* data = bytes.data() + sent;
        const std::size_t size = bytes.size() - sent;
        // MSG_NOSIGNAL turns a plain write to a closed peer into an error return instead of a
        // SIGPIPE that would end the test process.
        ssize_t n = ssl_ ? SSL_write(ssl_, data, static_cast<int>(size)) : ::send(fd_, data, size, MSG_NOSIGNAL);
        if (n <= 0) return false;
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

std::string RawConnection::readSome(double seconds) {
    char buffer[4096];
    const auto deadline = deadlineAfter(seconds);
    while (!ended_) {
        // Decrypted bytes may already wait inside the TLS session while the socket is silent;
        // polling then would time out with data at hand.
        if (!(ssl_ && SSL_pending(ssl_) > 0) && !waitFor(fd_, POLLIN, deadline)) return {};
        ssize_t n = ssl_ ? SSL_read(ssl_, buffer, sizeof buffer) : ::recv(fd_, buffer, sizeof buffer, 0);
        if (n > 0) return std::string(buffer, static_cast<std::size_t>(n));
        // No application data is ready yet, so wait again under the same deadline; every other
        // failure, like an orderly close, ends the stream.
        if (ssl_ && SSL_get_error(ssl_, static_cast<int>(n)) == SSL_ERROR_WANT_READ) continue;
        ended_ = true;
    }
    return {};
}

std::string RawConnection::receive(double seconds, std::size_t enough) {
    std::string received;
    const auto deadline = deadlineAfter(seconds);
    // The size is checked only between reads of up to 4096 bytes, so the result can exceed
    // `enough`: asking for 5000 may return 8192.
    while (!ended_ && received.size() < enough && millisecondsLeft(deadline) > 0) {
        received += readSome(millisecondsLeft(deadline) / 1000.0);
    }
    return received;
}

// Whatever arrives while waiting is read and thrown away, so a later receive cannot return it.
bool RawConnection::closedByPeer(double seconds) {
    const auto deadline = deadlineAfter(seconds);
    while (!ended_ && millisecondsLeft(deadline) > 0) readSome(millisecondsLeft(deadline) / 1000.0);
    return ended_;
}

}  // namespace sandboxtest

/*
 * Carries the bytes of a file transfer over one socket. A caller runs Connect first, then sends
 * its request and reads the answer in one of two ways: head and body apart, through
 * recvHttpResponseDataHead and recvHttpResponseData, or both together through recvHttpResponse,
 * which hands the bytes to ParseResponse. These readers wait in waitReadable before each recv, so
 * a silent peer costs a bounded wait. They share m_socket, which is -1 while nothing is open;
 * closed_ records an ended connection seen by the first two readers.
 */
#include "servicecore/source/http/MultiplexHttpClient.h"

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>
#include <cerrno>
#include <csignal>
#include <cstring>

#include <algorithm>
#include <string_view>

namespace {

constexpr int kConnectSliceMs = 100;

// found stays 0 until the whole line with its closing CR LF has arrived, so recvHttpResponse can
// call this again after each recv. "Content-Length: 12" without its line end gives nothing yet;
// once the CR LF is there the result is 12.
std::size_t lengthValue(std::string_view text, std::size_t& found) {
    // A "Content-Length:" line that follows a CR LF.
    std::size_t at = 0;
    while ((at = text.find("\r\n", at)) != std::string_view::npos) {
        at += 2;
        if (text.size() - at >= 15 && strncasecmp(text.data() + at, "Content-Length:", 15) == 0) {
            std::size_t end = text.find("\r\n", at);
            if (end == std::string_view::npos) return 0;
            std::string value(text.substr(at + 15, std::min<std::size_t>(end - at - 15, 63)));
            found = 1;
            return static_cast<std::size_t>(std::strtoul(value.c_str(), nullptr, 10));
        }
    }
    return 0;
}

}  // namespace

MultiplexHttpClient::MultiplexHttpClient(std::string host, int port) : host_(std::move(host)), port_(port) {
    // The setting holds for the whole process, not just this object: a write to a connection the
    // peer has closed then returns an error instead of ending the process.
    std::signal(SIGPIPE, SIG_IGN);
}

MultiplexHttpClient::~MultiplexHttpClient() { Close(); }

// Setting m_socket back to -1 makes a second call harmless; without it the destructor could close
// a descriptor number that the system has since given to something else.
void MultiplexHttpClient::Close() {
    if (m_socket >= 0) ::close(m_socket);
    m_socket = -1;
}

// Tries only the first address that getaddrinfo returns. The failure paths after socket creation
// close the socket again and leave a text in lastError_.
bool MultiplexHttpClient::Connect(int family, int type, int protocol, int connectTimeoutMs,
                                  const std::function<bool()>& keepGoing) {
    lastError_.clear();
    Close();
    closed_ = false;
    m_socket = ::socket(family, type, protocol);
    if (m_socket < 0) {
        lastError_ = "create socket error";
        return false;
    }
    addrinfo hints{};
    hints.ai_family = family;
    hints.ai_socktype = type;
    hints.ai_protocol = protocol;
    addrinfo* found = nullptr;
    const std::string service = std::to_string(port_);
    if (::getaddrinfo(host_.c_str(), service.c_str(), &hints, &found) != 0 || !found) {
        lastError_ = "get address info error for " + host_ + ":" + service;
        Close();
        return false;
    }
    // The socket is non-blocking only while connecting, which lets the wait be bounded. The old
    // flags come back on success because sendHttpRequestData counts on a blocking send: otherwise
    // a full send buffer would look like a failure.
    const int flags = ::fcntl(m_socket, F_GETFL, 0);
    ::fcntl(m_socket, F_SETFL, flags | O_NONBLOCK);
    int result = ::connect(m_socket, found->ai_addr, found->ai_addrlen);
    ::freeaddrinfo(found);
    if (result != 0 && errno == EINPROGRESS) {
        pollfd waiting{m_socket, POLLOUT, 0};
        // Starting from ETIMEDOUT makes running out of time, or a no from keepGoing, count as a
        // failed connect; only getsockopt can turn this into 0.
        int error = ETIMEDOUT;
        for (int waited = 0; waited < connectTimeoutMs; waited += kConnectSliceMs) {
            if (keepGoing && !keepGoing()) break;
            // The last slice is cut to the time left: a limit of 250 gives waits of 100, 100 and
            // 50 ms.
            const int ready = ::poll(&waiting, 1, std::min(kConnectSliceMs, connectTimeoutMs - waited));
            if (ready == 0 || (ready < 0 && errno == EINTR)) continue;
            socklen_t size = sizeof error;
            // POLLOUT is also reported for a connect that failed, so SO_ERROR has to tell the two
            // apart.
            if (ready == 1) ::getsockopt(m_socket, SOL_SOCKET, SO_ERROR, &error, &size);
            break;
        }
        result = error == 0 ? 0 : -1;
    }
    if (result != 0) {
        lastError_ = "connect to " + host_ + ":" + service + " error";
        Close();
        return false;
    }
    ::fcntl(m_socket, F_SETFL, flags);
    return true;
}

bool MultiplexHttpClient::waitReadable(int timeoutMs) {
    if (m_socket < 0) return false;
    pollfd waiting{m_socket, POLLIN, 0};
    int ready;
    do {
        ready = ::poll(&waiting, 1, timeoutMs);
    } while (ready < 0 && errno == EINTR);
    return ready == 1;
}

int MultiplexHttpClient::sendHttpRequestData(const char* bytes, std::size_t count) {
    std::size_t sent = 0;
    while (sent < count) {
        ssize_t n = ::send(m_socket, bytes + sent, count - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return -1;
        sent += static_cast<std::size_t>(n);
    }
    return 0;
}

int MultiplexHttpClient::recvHttpResponseData(char* buffer, std::size_t size) {
    std::size_t received = 0;
    while (received < size && !closed_) {
        // A wait without data leaves closed_ false, so the caller can tell a quiet peer from an
        // ended connection through peerClosed.
        if (!waitReadable(receiveWaitMs_)) break;
        ssize_t n = ::recv(m_socket, buffer + received, size - received, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            closed_ = true;
            break;
        }
        received += static_cast<std::size_t>(n);
    }
    return static_cast<int>(received);
}

int MultiplexHttpClient::recvHttpResponseDataHead(char* buffer, std::size_t size) {
    char head[kHeadBufferBytes];
    std::size_t length = 0;
    while (length < sizeof head) {
        if (!waitReadable(receiveWaitMs_)) break;
        // Reading single bytes keeps body bytes in the socket, so recvHttpResponseData starts
        // exactly at the body.
        ssize_t n = ::recv(m_socket, head + length, 1, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            closed_ = true;
            break;
        }
        ++length;
        if (length >= 4 && std::memcmp(head + length - 4, "\r\n\r\n", 4) == 0) break;
    }
    if (length == 0 || length >= size) return -1;
    std::memcpy(buffer, head, length);
    return static_cast<int>(length);
}

int MultiplexHttpClient::recvHttpResponse(HttpResponse& response) {
    char buffer[kSmallResponseBytes];
    std::size_t received = 0;
    std::size_t bodyStart = 0;
    std::size_t contentLength = 0;
    std::size_t lengthKnown = 0;
    while (received < sizeof buffer - 1) {
        if (!waitReadable(responseWaitMs_)) break;
        ssize_t n = ::recv(m_socket, buffer + received, sizeof buffer - 1 - received, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        received += static_cast<std::size_t>(n);
        const std::string_view text(buffer, received);
        if (!lengthKnown) contentLength = lengthValue(text, lengthKnown);
        if (lengthKnown && bodyStart == 0) {
            std::size_t blank = text.find("\r\n\r\n");
            if (blank != std::string_view::npos) bodyStart = blank + 4;
        }
        // With a head of 120 bytes and a Content-Length of 30, reading stops at 150 without
        // waiting for a close. With no Content-Length, bodyStart stays 0 and reading ends on a
        // close, an error, a wait without data or a full buffer.
        if (bodyStart != 0 && received >= bodyStart + contentLength) break;
    }
    if (received == 0) return -1;
    return ParseResponse(response, buffer, received);
}

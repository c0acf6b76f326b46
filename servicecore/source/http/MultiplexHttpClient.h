#pragma once
// One plain TCP (or UDP) connection of the file transfers: connect, send
// everything, read a response head byte by byte, read body bytes, or read a
// whole small response. Every wait is a poll with a bound, so a transfer
// thread notices a stop or an idle limit whatever the peer does, and any
// descriptor number works.

#include <cstddef>
#include <functional>
#include <string>

#include "servicecore/source/http/http_C.h"

class MultiplexHttpClient {
public:
    // Whole small responses (recvHttpResponse) are read into this many bytes.
    static constexpr std::size_t kSmallResponseBytes = 1024;
    // Heads read byte by byte (recvHttpResponseDataHead) stop at this many.
    static constexpr std::size_t kHeadBufferBytes = 10240;

    MultiplexHttpClient(std::string host, int port);
    ~MultiplexHttpClient();
    MultiplexHttpClient(const MultiplexHttpClient&) = delete;
    MultiplexHttpClient& operator=(const MultiplexHttpClient&) = delete;

    // family 2 (IPv4), type 1 stream with protocol 6, or type 2 datagram
    // with protocol 17. The connect waits at most connectTimeoutMs, and
    // gives up early once keepGoing (when given) says no.
    bool Connect(int family, int type, int protocol, int connectTimeoutMs = 10000,
                 const std::function<bool()>& keepGoing = {});
    void Close();
    int socket() const { return m_socket; }
    const std::string& lastError() const { return lastError_; }

    // How long one receive waits for data before it gives back what it has
    // (the caller then checks its stop flag and idle limit).
    void SetReceiveWaitMs(int milliseconds) { receiveWaitMs_ = milliseconds; }
    // How long a whole small response may keep the reader waiting for data.
    void SetResponseWaitMs(int milliseconds) { responseWaitMs_ = milliseconds; }

    // 0, or -1 at the first send that fails.
    int sendHttpRequestData(const char* bytes, std::size_t count);
    // Receives until size bytes arrived, the peer closed, an error, or one
    // wait passed without data: the bytes received (0 when none).
    int recvHttpResponseData(char* buffer, std::size_t size);
    // True once the peer closed the connection or it failed.
    bool peerClosed() const { return closed_; }
    // The head up to and including the blank line, one byte per receive:
    // its length, or -1 when it is size bytes or more (or nothing came).
    int recvHttpResponseDataHead(char* buffer, std::size_t size);
    // One whole response of at most kSmallResponseBytes - 1 bytes, parsed:
    // ParseResponse's result, or -1 when nothing was received.
    int recvHttpResponse(HttpResponse& response);
    // Waits until the socket is readable, at most timeoutMs: true when it is.
    bool waitReadable(int timeoutMs);

private:
    int m_socket = -1;
    std::string host_;
    std::string lastError_;
    int port_;
    int receiveWaitMs_ = 1000;
    int responseWaitMs_ = 30000;
    bool closed_ = false;
};

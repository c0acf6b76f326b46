#pragma once
// A small plain HTTP/1.1 server on 127.0.0.1: one request per connection,
// each connection on a thread of its own. The handler reads the body itself
// (so uploads stream to disk) and writes the whole reply, status line and
// headers included, so that a handler can also answer in ways a careful
// server never would (for the tests of a client). The head of a request is
// bounded in size and header count. stop() (and the destructor) closes the
// listener and every connection and joins every thread.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace sandbox {

struct PlainHttpRequest {
    std::string method;
    std::string target;  // as sent
    std::string path;    // decoded, without the query
    std::map<std::string, std::string> query;
    std::map<std::string, std::string> headers;  // names in lower case
    std::uint64_t contentLength = 0;

    std::string header(const std::string& lowerName) const;
};

class PlainHttpConnection {
public:
    explicit PlainHttpConnection(int socket) : socket_(socket) {}
    // Up to size body bytes (no more than the request declared): 0 at the end.
    std::size_t readBody(char* buffer, std::size_t size);
    // The whole body, at most limit bytes.
    std::string readWholeBody(std::size_t limit);
    bool send(const std::string& bytes);
    bool send(const char* bytes, std::size_t count);
    // A reply with Content-Length and the body.
    bool reply(int status, const std::string& contentType, const std::string& body,
               const std::string& extraHeaders = {});
    // Waits until the client closes or the server stops.
    void waitUntilClosed();
    int socket() const { return socket_; }

private:
    friend class PlainHttpServer;
    int socket_;
    std::string pending_;  // body bytes read with the head
    std::uint64_t bodyLeft_ = 0;
};

class PlainHttpServer {
public:
    using Handler = std::function<void(const PlainHttpRequest&, PlainHttpConnection&)>;
    static constexpr std::size_t kMaxHeadBytes = 16384;
    static constexpr std::size_t kMaxHeaders = 100;

    // port 0 takes a free port. Throws std::runtime_error when it cannot listen.
    PlainHttpServer(Handler handler, int port = 0);
    ~PlainHttpServer();
    PlainHttpServer(const PlainHttpServer&) = delete;
    PlainHttpServer& operator=(const PlainHttpServer&) = delete;

    int port() const { return port_; }
    std::size_t requestCount() const { return requests_.load(); }
    void stop();

private:
    void acceptLoop();
    void serve(int socket, std::size_t id);
    void joinFinished();

    Handler handler_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::atomic<std::size_t> requests_{0};
    std::thread acceptThread_;
    std::mutex lock_;
    std::size_t nextId_ = 0;
    std::map<std::size_t, std::thread> connections_;
    std::vector<std::size_t> finished_;
    std::vector<int> sockets_;
};

std::string url_decode(const std::string& text);

}  // namespace sandbox

#pragma once
// The TLS side of the local HTTPS servers (the sandbox and the tests' fixture
// server): an httplib server on the certificates the build makes
// (tools/certs), that asks every client for a certificate of the local
// authority and checks it.

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>

namespace httplib {
class Server;
class SSLServer;
struct Response;
}  // namespace httplib
struct ssl_st;

namespace localhttps {

class ConnectionWorkers;

// A server with server.pem / server.key of the directory, verifying clients
// against its ca.pem. With requireClientCertificate a client without a
// certificate is refused in the handshake; without it, one that presents a
// certificate must still present a valid one. Throws std::runtime_error when
// the files cannot be loaded.
std::unique_ptr<httplib::SSLServer> makeServer(const std::filesystem::path& certificateDirectory,
                                               bool requireClientCertificate);

// What one client may take of a server.
struct RequestLimits {
    // The largest request body; a request announcing more is answered 413
    // from its headers, one without a length (chunked, or up to the end of
    // the connection) 411, and the connection is closed without reading on.
    std::size_t maxBodyBytes = 1 << 20;
    // Connections served at once, one worker thread each; more wait in the
    // kernel's backlog until a worker is free.
    std::size_t maxConnections = 256;
    // The longest wait for the next bytes of a handshake or request, and for
    // the client to take the next bytes of a reply.
    std::chrono::milliseconds readTimeout{5000};
    std::chrono::milliseconds writeTimeout{5000};
    // The handshake and a request's head must arrive whole within this of
    // the connection's start or of the previous reply, however the bytes
    // trickle in; the body, the handler and the reply then have bodyDeadline.
    std::chrono::milliseconds headDeadline{10000};
    std::chrono::milliseconds bodyDeadline{60000};
};

// Applies the limits to the server, plain or HTTPS (before it listens). The
// workers it returns serve the server's connections; ConnectionWorkers::stop()
// before the server's stop() ends the open connections at once.
std::shared_ptr<ConnectionWorkers> limitRequests(httplib::Server& server, const RequestLimits& limits);

// Bodies shorter than this go out as they are, whatever the client accepts:
// compressing them costs more than it saves, and real servers leave them alone.
constexpr std::size_t kSmallestCompressedBody = 1024;

// Sets the reply's body and content type. A body of kSmallestCompressedBody
// bytes or more is compressed when its type and the client allow it.
void setBody(httplib::Response& response, std::string body, const std::string& contentType);

// Binds the server (plain or HTTPS) to 127.0.0.1 and the port (0: a free one) and listens
// with a backlog that takes bursts of connections; another server on the
// same port is refused. Returns the port, or -1 when it cannot be bound.
int bindLocal(httplib::Server& server, int port);

// Runs the bound server on a thread of its own; returns once it runs, since
// a stop before that would be lost and the thread never end.
std::thread startListening(httplib::Server& server);

// The common name of the certificate the client presented on the
// connection, or nothing when it presented none.
std::optional<std::string> peerCommonName(const ssl_st* ssl);

}  // namespace localhttps

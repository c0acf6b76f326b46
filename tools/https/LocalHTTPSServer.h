#pragma once
// The TLS side of the local HTTPS servers (the sandbox and the tests' fixture
// server): an httplib server on the certificates the build makes
// (tools/certs), that asks every client for a certificate of the local
// authority and checks it.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace httplib {
class SSLServer;
}
struct ssl_st;

namespace localhttps {

// A server with server.pem / server.key of the directory, verifying clients
// against its ca.pem. With requireClientCertificate a client without a
// certificate is refused in the handshake; without it, one that presents a
// certificate must still present a valid one. Throws std::runtime_error when
// the files cannot be loaded.
std::unique_ptr<httplib::SSLServer> makeServer(const std::filesystem::path& certificateDirectory,
                                               bool requireClientCertificate);

// The common name of the certificate the client presented on the
// connection, or nothing when it presented none.
std::optional<std::string> peerCommonName(const ssl_st* ssl);

}  // namespace localhttps

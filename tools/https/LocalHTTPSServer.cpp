#include "tools/https/LocalHTTPSServer.h"

#include <httplib.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <stdexcept>

namespace localhttps {

std::unique_ptr<httplib::SSLServer> makeServer(const std::filesystem::path& certificateDirectory,
                                               bool requireClientCertificate) {
    const std::string chain = (certificateDirectory / "server.pem").string();
    const std::string key = (certificateDirectory / "server.key").string();
    const std::string authority = (certificateDirectory / "ca.pem").string();
    auto server = std::make_unique<httplib::SSLServer>([&](SSL_CTX& ctx) {
        if (SSL_CTX_use_certificate_chain_file(&ctx, chain.c_str()) != 1) return false;
        if (SSL_CTX_use_PrivateKey_file(&ctx, key.c_str(), SSL_FILETYPE_PEM) != 1) return false;
        if (SSL_CTX_load_verify_locations(&ctx, authority.c_str(), nullptr) != 1) return false;
        SSL_CTX_set_client_CA_list(&ctx, SSL_load_client_CA_file(authority.c_str()));
        int mode = SSL_VERIFY_PEER | (requireClientCertificate ? SSL_VERIFY_FAIL_IF_NO_PEER_CERT : 0);
        SSL_CTX_set_verify(&ctx, mode, nullptr);
        return true;
    });
    if (!server->is_valid()) {
        throw std::runtime_error("HTTPS server: cannot load the certificates in " + certificateDirectory.string());
    }
    return server;
}

std::optional<std::string> peerCommonName(const ssl_st* ssl) {
    if (!ssl) return std::nullopt;
    X509* certificate = SSL_get1_peer_certificate(ssl);
    if (!certificate) return std::nullopt;
    char name[256] = {};
    X509_NAME_get_text_by_NID(X509_get_subject_name(certificate), NID_commonName, name, sizeof name);
    X509_free(certificate);
    return std::string(name);
}

}  // namespace localhttps

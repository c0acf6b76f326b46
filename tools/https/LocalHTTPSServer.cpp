#include "tools/https/LocalHTTPSServer.h"

#include "tools/https/ConnectionWorkers.h"

#include <httplib.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <memory>
#include <stdexcept>

namespace localhttps {

namespace {

constexpr int kListenBacklog = 128;

// The server's task queue: hands the connections to workers that outlive it.
class WorkerQueue : public httplib::TaskQueue {
public:
    explicit WorkerQueue(std::shared_ptr<ConnectionWorkers> workers) : workers_(std::move(workers)) {}
    void enqueue(std::function<void()> task) override { workers_->enqueue(std::move(task)); }
    void shutdown() override { workers_->shutdown(); }

private:
    std::shared_ptr<ConnectionWorkers> workers_;
};

// Reports the start of each TLS handshake and the end of each session to
// the workers, which watch the connection's deadlines (ConnectionWorkers.h).
void followSessions(SSL_CTX& ctx) {
    SSL_CTX_set_info_callback(&ctx, [](const SSL* ssl, int where, int) {
        if (where & SSL_CB_HANDSHAKE_START) ConnectionWorkers::handshakeStarted(const_cast<SSL*>(ssl));
    });
    // The free function of an index runs for every session freed.
    [[maybe_unused]] static const int freedIndex =
        SSL_get_ex_new_index(0, nullptr, nullptr, nullptr, [](void* session, void*, CRYPTO_EX_DATA*, int, long, void*) {
            ConnectionWorkers::sessionFreed(static_cast<SSL*>(session));
        });
}

using Handled = httplib::Server::HandlerResponse;

// The announced body length, or nothing when the header is missing or not a number.
std::optional<std::size_t> contentLength(const httplib::Request& request) {
    if (!request.has_header("Content-Length")) return std::nullopt;
    const std::string text = request.get_header_value("Content-Length");
    std::size_t length = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), length);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return length;
}

// Whether a body without a length would be read up to the end of the connection.
bool mayCarryBody(const httplib::Request& request) {
    return request.method == "POST" || request.method == "PUT" || request.method == "PATCH";
}

// Answers from the headers alone; the connection ends after the answer
// (endRefusedConnection), so the rest of the request is never read.
Handled refuse(httplib::Response& response, int status) {
    response.status = status;
    response.set_header("Connection", "close");
    return Handled::Handled;
}

// Runs once the answer is written: the server's next read of a refused
// request's connection finds its end and closes it.
void endRefusedConnection(const httplib::Request& request, const httplib::Response& response) {
    if (request.ssl && response.get_header_value("Connection") == "close") {
        ::shutdown(SSL_get_fd(request.ssl), SHUT_RD);
    }
}

}  // namespace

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
        // A server that verifies clients names its sessions, so that a client
        // reconnecting may resume its session instead of being refused.
        static const unsigned char kSessionContext[] = "veltrona-local-https";
        if (SSL_CTX_set_session_id_context(&ctx, kSessionContext, sizeof kSessionContext - 1) != 1) return false;
        followSessions(ctx);
        return true;
    });
    if (!server->is_valid()) {
        throw std::runtime_error("HTTPS server: cannot load the certificates in " + certificateDirectory.string());
    }
    return server;
}

std::shared_ptr<ConnectionWorkers> limitRequests(httplib::Server& server, const RequestLimits& limits) {
    auto workers = std::make_shared<ConnectionWorkers>(
        limits.maxConnections, ConnectionDeadlines{limits.headDeadline, limits.bodyDeadline});
    server.new_task_queue = [workers] { return new WorkerQueue(workers); };
    server.set_read_timeout(limits.readTimeout);
    server.set_write_timeout(limits.writeTimeout);
    server.set_payload_max_length(limits.maxBodyBytes);
    const std::size_t maxBody = limits.maxBodyBytes;
    server.set_pre_routing_handler([maxBody](const httplib::Request& request, httplib::Response& response) {
        ConnectionWorkers::headRead();
        if (request.has_header("Transfer-Encoding")) return refuse(response, 411);
        const auto length = contentLength(request);
        if (!length)
            return request.has_header("Content-Length") || mayCarryBody(request) ? refuse(response, 411)
                                                                                 : Handled::Unhandled;
        return *length > maxBody ? refuse(response, 413) : Handled::Unhandled;
    });
    server.set_logger([](const httplib::Request& request, const httplib::Response& response) {
        ConnectionWorkers::replied();
        endRefusedConnection(request, response);
    });
    return workers;
}

void setBody(httplib::Response& response, std::string body, const std::string& contentType) {
    if (body.empty() || body.size() >= kSmallestCompressedBody) {
        response.set_content(std::move(body), contentType);
        return;
    }
    // The library compresses every body it holds; a body of known length
    // handed out by a provider is sent as it is.
    const std::size_t length = body.size();
    auto shared = std::make_shared<const std::string>(std::move(body));
    response.set_content_provider(
        length, contentType, [shared](std::size_t offset, std::size_t size, httplib::DataSink& sink) {
            return sink.write(shared->data() + offset, std::min(size, shared->size() - offset));
        });
}

int bindLocal(httplib::Server& server, int port) {
    auto listening = std::make_shared<int>(-1);
    server.set_socket_options([listening](int socket) {
        const int yes = 1;
        setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        *listening = socket;
    });
    int bound = -1;
    if (port == 0) {
        bound = server.bind_to_any_port("127.0.0.1");
    } else if (server.bind_to_port("127.0.0.1", port)) {
        bound = port;
    }
    // The library listens with a small backlog; listening again widens it.
    if (bound > 0 && ::listen(*listening, kListenBacklog) != 0) return -1;
    return bound > 0 ? bound : -1;
}

std::thread startListening(httplib::Server& server) {
    auto ended = std::make_shared<std::atomic<bool>>(false);
    std::thread thread([&server, ended] {
        server.listen_after_bind();
        *ended = true;
    });
    while (!server.is_running() && !*ended) std::this_thread::yield();
    return thread;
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

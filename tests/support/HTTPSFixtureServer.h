#pragma once
// An HTTPS server inside the test process, on 127.0.0.1 and a free port, with
// the certificates the build makes (tools/certs). It asks every client for a
// certificate of the local authority and, unless told otherwise, refuses a
// client without one.
//
// Tests register routes with canned replies (status, body, headers, delay),
// or with a handler of their own; a reply can be held until the test
// releases it. Every request is recorded: method, path, decoded query and
// form body, headers, and the client certificate's subject when one was
// presented. Routes may be changed while the server runs.

#include "platform/net/HTTPRequest.h"
#include "platform/net/URLQuery.h"

#include <condition_variable>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace httplib {
class SSLServer;
}

namespace testsupport {

struct RecordedRequest {
    std::string method;
    std::string path;       // decoded
    std::string rawTarget;  // path and query as sent
    platform::QueryItems query;
    platform::QueryItems form;  // for form-URL-encoded bodies
    std::string body;
    platform::HTTPHeaders headers;
    bool clientCertificatePresented = false;
    std::string clientCertificateSubject;  // the certificate's common name
    int remotePort = 0;                    // tells the client's connections apart

    std::string header(const std::string& name) const;  // case-insensitive, empty when absent
    std::string queryValue(const std::string& key) const;
    std::string formValue(const std::string& key) const;
};

struct CannedReply {
    CannedReply(int status = 200, std::string body = {}, platform::HTTPHeaders headers = {})
        : status(status), body(std::move(body)), headers(std::move(headers)) {}
    // The reply waits until releaseHeld().
    CannedReply heldUntilReleased() const {
        CannedReply copy = *this;
        copy.held = true;
        return copy;
    }
    CannedReply delayedBy(double seconds) const {
        CannedReply copy = *this;
        copy.delaySeconds = seconds;
        return copy;
    }

    int status;
    std::string body;
    platform::HTTPHeaders headers;
    double delaySeconds = 0;  // before the reply is sent
    bool held = false;
};

class HTTPSFixtureServer {
public:
    using Handler = std::function<CannedReply(const RecordedRequest&)>;

    struct Options {
        bool requireClientCertificate = true;
        int port = 0;  // 0: a free port; else that one (where a stopped server was)
    };

    HTTPSFixtureServer();
    explicit HTTPSFixtureServer(Options options);
    // Releases held replies and stops.
    ~HTTPSFixtureServer();
    HTTPSFixtureServer(const HTTPSFixtureServer&) = delete;
    HTTPSFixtureServer& operator=(const HTTPSFixtureServer&) = delete;

    int port() const { return port_; }
    // "https://127.0.0.1:PORT"
    std::string baseURL() const;
    std::string url(const std::string& pathAndQuery) const { return baseURL() + pathAndQuery; }

    // Method "GET", "POST", ...; the path is matched exactly (query aside).
    // Unregistered routes answer 404.
    void route(const std::string& method, const std::string& path, CannedReply reply);
    void route(const std::string& method, const std::string& path, Handler handler);

    // Sends every reply held so far.
    void releaseHeld();
    // Requests waiting in a held reply now.
    std::size_t heldCount() const;
    // Requests whose reply is made and handed to the connection to send.
    std::size_t answeredCount() const;

    std::vector<RecordedRequest> requests() const;
    std::vector<RecordedRequest> requestsTo(const std::string& path) const;
    void clearRequests();

    // The build's certificates.
    static std::filesystem::path certificateDirectory();
    static std::filesystem::path authorityFile();                 // ca.pem, the local authority
    static std::filesystem::path otherAuthorityFile();            // other-ca.pem, unrelated
    static platform::ClientCertificate clientCertificate();       // client.p12
    static platform::ClientCertificate otherClientCertificate();  // signed by the unrelated authority

private:
    CannedReply answer(const RecordedRequest& request);

    std::unique_ptr<httplib::SSLServer> server_;
    std::thread thread_;
    int port_ = 0;

    mutable std::mutex mutex_;
    std::condition_variable released_;
    std::map<std::pair<std::string, std::string>, Handler> routes_;
    std::vector<RecordedRequest> requests_;
    std::size_t held_ = 0;
    std::size_t answered_ = 0;
    std::uint64_t releaseGeneration_ = 0;
    bool stopping_ = false;
};

}  // namespace testsupport

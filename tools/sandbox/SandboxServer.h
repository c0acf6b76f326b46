#pragma once
// The local sandbox of the REST server: HTTPS on 127.0.0.1 with a client
// certificate of the local authority required, answering the application's
// REST paths below "/hollowmere/api" from a SQLite database of demonstration
// data. Every request must carry the common query parameters "versionType",
// "versionCode" and "platform"; replies are the JSON envelope, errors
// included (HTTP 200), except for unknown paths (HTTP 404) and faults of the
// sandbox itself (HTTP 500).
//
// The server runs on a thread of its own from construction to destruction.
// It takes the routes and seeds of every registered feature
// (SandboxRoutes.h, SandboxSeeds.h).

#include "tools/https/LocalHTTPSServer.h"
#include "tools/sandbox/SandboxRoutes.h"
#include "tools/sandbox/SandboxSeeds.h"

#include <filesystem>
#include <memory>
#include <string>
#include <thread>

namespace httplib {
class SSLServer;
}

namespace sandbox {

class PlainHttpServer;

class SandboxServer {
public:
    static constexpr const char* kBasePath = "/hollowmere/api";

    struct Options {
        std::filesystem::path databaseFile;           // created when missing, seeded with what it lacks
        std::filesystem::path certificateDirectory;   // server.pem, server.key, ca.pem
        int port = 0;                                 // 0: a free port
        int outsidePort = 0;                          // the outside platform's HTTPS server (0: a free port)
        int webPort = 0;                              // its plain HTTP pages (0: a free port)
        DemoAccount demoAccount;                      // seeded into a new database
        VerificationCodeSender sendVerificationCode;  // the text-message stand-in
        localhttps::RequestLimits limits;
        SandboxClock clock;                 // the system's clock when empty
        std::string fixedVerificationCode;  // every code issued, when set
    };

    // Throws std::runtime_error when the database, the certificates or the port fail.
    explicit SandboxServer(Options options);
    ~SandboxServer();
    SandboxServer(const SandboxServer&) = delete;
    SandboxServer& operator=(const SandboxServer&) = delete;

    int port() const { return port_; }
    // The one database, which the sandbox's other services share.
    SandboxDatabase& database() { return database_; }
    // "https://127.0.0.1:PORT/hollowmere/api"
    std::string baseURL() const;
    // The outside platform's stand-in (the messaging platform's QR images and
    // the picture storage, ImageStorage.h): HTTPS on a port of its own, no
    // client certificate asked for.
    int outsidePort() const { return outsidePort_; }
    // "https://127.0.0.1:PORT"
    std::string outsideURL() const;
    // The outside platform's pages over plain HTTP (the member's nutrition
    // page, which the application opens with "http://"): the same paths,
    // one request per connection, read by the plain servers' poller
    // (files/PlainHttpServer.h) under the same head and body deadlines.
    int webPort() const { return webPort_; }
    // The workers of the REST server (tests and benches read their counts).
    const localhttps::ConnectionWorkers& workers() const { return *workers_; }

private:
    SandboxDatabase database_;
    RouteContext context_;
    SandboxRoutes routes_;
    std::unique_ptr<httplib::SSLServer> server_;
    std::shared_ptr<localhttps::ConnectionWorkers> workers_;
    std::thread thread_;
    int port_ = 0;
    std::unique_ptr<httplib::SSLServer> outside_;
    std::shared_ptr<localhttps::ConnectionWorkers> outsideWorkers_;
    std::thread outsideThread_;
    int outsidePort_ = 0;
    std::unique_ptr<PlainHttpServer> web_;
    int webPort_ = 0;

    // The outside platform's answer to a GET, logged.
    OutsideReply outsidePage(const SandboxRequest& request);
};

}  // namespace sandbox

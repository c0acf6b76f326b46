#include "tools/sandbox/SandboxServer.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/Redaction.h"
#include "restcodes/ErrorCode.h"
#include "tools/https/ConnectionWorkers.h"
#include "tools/https/LocalHTTPSServer.h"
#include "tools/sandbox/ImageStorage.h"
#include "tools/sandbox/files/PlainHttpServer.h"

#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <stdexcept>

namespace sandbox {

namespace {

constexpr const char* kJsonType = "application/json; charset=utf-8";
const OutsideReply kNoPage{404, "text/plain; charset=utf-8", "no such page\n"};
const OutsideReply kPageFailed{500, "text/plain; charset=utf-8", "server error\n"};

// The parameters every request carries: in its query, or in the form of a
// request whose query has none (the messaging client sends them there).
// The first value of each common key counts: the messaging client's article
// classes carry the keys twice, once in their own content.
void requireCommonParameters(const SandboxRequest& request) {
    for (const char* key : {"versionType", "versionCode", "platform"}) {
        auto first = [key](const platform::QueryItems& items) -> const std::string* {
            auto found = std::find_if(items.begin(), items.end(), [key](const auto& item) { return item.first == key; });
            return found == items.end() ? nullptr : &found->second;
        };
        const std::string* value = first(request.query);
        if (!value) value = first(request.form);
        if (!value) throw badRequest(std::string("missing parameter ") + key);
        if (value->empty()) throw badRequest(std::string("empty ") + key);
    }
}

// The request's method, path and the query of its target as sent.
SandboxRequest requestOf(const std::string& method, const std::string& path, std::string_view target) {
    SandboxRequest request;
    request.method = method;
    request.path = path;
    if (auto q = target.find('?'); q != std::string::npos) request.query = platform::URLQuery::parse(target.substr(q + 1));
    return request;
}

SandboxRequest readRequest(const httplib::Request& req, const std::string& path) {
    SandboxRequest request = requestOf(req.method, path, req.target);
    if (req.get_header_value("Content-Type").starts_with("application/x-www-form-urlencoded")) {
        request.form = platform::URLQuery::parse(req.body);
    }
    return request;
}

// The plain web pages' server has the limits of the HTTPS servers: as many
// connections, the same head and body deadlines, and the longer of the two
// waits for the next bytes.
PlainHttpLimits plainLimits(const localhttps::RequestLimits& limits) {
    PlainHttpLimits plain;
    plain.maxConnections = limits.maxConnections;
    plain.headDeadline = limits.headDeadline;
    plain.bodyDeadline = limits.bodyDeadline;
    plain.idleLimit = std::max(limits.readTimeout, limits.writeTimeout);
    return plain;
}

std::int64_t secondsSinceEpoch() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

const std::filesystem::path& openDatabase(const std::filesystem::path& file) {
    if (setAsideOutdatedDatabase(file)) {
        platform::Log::warning("sandbox: " + file.string() + " was made by an older sandbox; kept as " + file.string() +
                               ".old, and a new one made");
    }
    return file;
}

}  // namespace

SandboxServer::SandboxServer(Options options)
    : database_(openDatabase(options.databaseFile)),
      context_{database_, std::move(options.sendVerificationCode), {}, std::move(options.clock)},
      routes_(registeredRoutes()) {
    if (!context_.now) context_.now = secondsSinceEpoch;
    context_.fixedVerificationCode = std::move(options.fixedVerificationCode);
    applySeeds(database_, registeredSeeds(), options.demoAccount);
    server_ = localhttps::makeServer(options.certificateDirectory, true);
    workers_ = localhttps::limitRequests(*server_, options.limits);
    server_->set_keep_alive_timeout(1);  // idle connections end soon, so that stopping does not wait on them
    auto handle = [this](const httplib::Request& req, httplib::Response& res) {
        const std::string base = kBasePath;
        const std::string path = req.path.starts_with(base + "/") ? req.path.substr(base.size()) : std::string();
        const SandboxRoutes::Handler* handler = routes_.find(req.method, path);
        if (!handler) {
            platform::Log::info("sandbox: " + req.method + " " + req.path + " -> no such path");
            res.status = 404;
            localhttps::setBody(res, errorReply(ErrorCode::notFound, "no such path").dump(), kJsonType);
            return;
        }
        const SandboxRequest request = readRequest(req, path);
        nlohmann::json reply;
        res.status = 200;
        try {
            requireCommonParameters(request);
            reply = (*handler)(request, context_);
        } catch (const ReplyError& error) {
            reply = errorReply(error.code, error.what());
        } catch (const std::exception& error) {
            platform::Log::error("sandbox: " + request.method + " " + path + ": " + error.what());
            reply = errorReply(ErrorCode::serverError, "server error");
            res.status = 500;
        }
        // The query as the application sent it, secrets masked, so the log shows what each request named.
        const std::size_t query = req.target.find('?');
        platform::Log::info("sandbox: " + request.method + " " + path +
                            (query == std::string::npos ? "" : platform::redactSecrets(req.target.substr(query))) +
                            " -> " + std::to_string(reply.value("error", 0)));
        localhttps::setBody(res, reply.dump(), kJsonType);
    };
    const std::string anyPath = ".*";
    server_->Get(anyPath, handle).Post(anyPath, handle).Put(anyPath, handle).Delete(anyPath, handle);

    port_ = localhttps::bindLocal(*server_, options.port);
    if (port_ <= 0) throw std::runtime_error("sandbox: cannot listen on 127.0.0.1:" + std::to_string(options.port));
    thread_ = localhttps::startListening(*server_);

    outside_ = localhttps::makeServer(options.certificateDirectory, false);
    // The picture storage reads a picture up to its own limit and says why it refuses a larger one.
    localhttps::RequestLimits outsideLimits = options.limits;
    outsideLimits.maxBodyBytes = std::max(outsideLimits.maxBodyBytes, kMaxPictureBytes + 64 * 1024);
    outsideWorkers_ = localhttps::limitRequests(*outside_, outsideLimits);
    outside_->set_keep_alive_timeout(1);
    addImageStorage(*outside_, database_);
    outside_->Get(".*", [this](const httplib::Request& req, httplib::Response& res) {
        const OutsideReply reply = outsidePage(readRequest(req, req.path));
        res.status = reply.status;
        localhttps::setBody(res, reply.body, reply.contentType);
    });
    outsidePort_ = localhttps::bindLocal(*outside_, options.outsidePort);
    if (outsidePort_ <= 0) throw std::runtime_error("sandbox: cannot listen for the outside platform");
    context_.imageBaseURL = imageStorageBaseURL(outsideURL());
    context_.pageBaseURL = outsideURL() + "/sandbox-pages";
    outsideThread_ = localhttps::startListening(*outside_);

    // The same pages over plain HTTP, for the addresses the application opens so.
    web_ = std::make_unique<PlainHttpServer>(
        [this](const PlainHttpRequest& request, PlainHttpConnection& connection) {
            const OutsideReply reply = request.method == "GET"
                                           ? outsidePage(requestOf(request.method, request.path, request.target))
                                           : kNoPage;
            connection.reply(reply.status, reply.contentType, reply.body);
        },
        options.webPort, plainLimits(options.limits));
    webPort_ = web_->port();
}

OutsideReply SandboxServer::outsidePage(const SandboxRequest& request) {
    OutsideReply reply = kNoPage;
    if (const SandboxRoutes::OutsideHandler* handler = routes_.findOutside(request.path)) {
        try {
            reply = (*handler)(request, context_);
        } catch (const std::exception& error) {
            platform::Log::error("sandbox: outside " + request.path + ": " + error.what());
            reply = kPageFailed;
        }
    }
    platform::Log::info("sandbox: outside GET " + request.path + " -> " + std::to_string(reply.status));
    return reply;
}

SandboxServer::~SandboxServer() {
    web_->stop();
    outsideWorkers_->stop();
    outside_->stop();
    outsideThread_.join();
    workers_->stop();
    server_->stop();
    thread_.join();
}

std::string SandboxServer::outsideURL() const { return "https://127.0.0.1:" + std::to_string(outsidePort_); }

std::string SandboxServer::baseURL() const { return "https://127.0.0.1:" + std::to_string(port_) + kBasePath; }

}  // namespace sandbox

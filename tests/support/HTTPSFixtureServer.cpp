/*
 * Answers HTTPS requests inside the test process: one handler turns each request into a
 * RecordedRequest, asks answer() for the reply and copies that into the library's response.
 * answer() records the request and finds its route under mutex_, runs the route's handler without
 * the lock, then waits on released_ while the reply is held or delayed. The test and the server's
 * threads share the routes, records and counters, so these are touched only under mutex_.
 */
#include "tests/support/HTTPSFixtureServer.h"

#include "tools/https/LocalHTTPSServer.h"

#include <httplib.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <stdexcept>

namespace testsupport {

namespace {

std::string lowercase(std::string text) {
    // tolower is undefined for negative values, which bytes above 127 are where char is signed;
    // hence the cast.
    for (auto& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The first match wins: with items a=1 and a=2 in that order, a gives "1". An absent key and an
// empty value look the same to the caller.
std::string valueOf(const platform::QueryItems& items, const std::string& key) {
    for (const auto& [k, v] : items) {
        if (k == key) return v;
    }
    return {};
}

}  // namespace

std::string RecordedRequest::header(const std::string& name) const {
    std::string wanted = lowercase(name);
    for (const auto& [k, v] : headers) {
        if (lowercase(k) == wanted) return v;
    }
    return {};
}

std::string RecordedRequest::queryValue(const std::string& key) const { return valueOf(query, key); }
std::string RecordedRequest::formValue(const std::string& key) const { return valueOf(form, key); }

std::filesystem::path HTTPSFixtureServer::certificateDirectory() { return VELTRONA_CERT_DIR; }
std::filesystem::path HTTPSFixtureServer::authorityFile() { return certificateDirectory() / "ca.pem"; }
std::filesystem::path HTTPSFixtureServer::otherAuthorityFile() { return certificateDirectory() / "other-ca.pem"; }

platform::ClientCertificate HTTPSFixtureServer::clientCertificate() {
    return {certificateDirectory() / "client.p12", VELTRONA_CLIENT_CERT_PASSWORD};
}

platform::ClientCertificate HTTPSFixtureServer::otherClientCertificate() {
    return {certificateDirectory() / "other-client.p12", VELTRONA_CLIENT_CERT_PASSWORD};
}

HTTPSFixtureServer::HTTPSFixtureServer() : HTTPSFixtureServer(Options{}) {}

HTTPSFixtureServer::HTTPSFixtureServer(Options options) {
    server_ = localhttps::makeServer(certificateDirectory(), options.requireClientCertificate);

    // Many sequential requests share one connection; idle ones end soon so
    // that stopping does not wait on them.
    server_->set_keep_alive_max_count(1000000);
    server_->set_keep_alive_timeout(1);
    // Replies go out at once instead of waiting for the client's delayed
    // acknowledgement of the previous segment.
    server_->set_tcp_nodelay(true);
    // One handler for every method and path; the routes are looked up in answer().
    auto handle = [this](const httplib::Request& req, httplib::Response& res) {
        RecordedRequest request;
        request.method = req.method;
        request.path = req.path;
        request.rawTarget = req.target;
        request.remotePort = req.remote_port;
        // For "/a?x=1" the parser gets "x=1"; without a '?' the query stays empty.
        if (auto q = req.target.find('?'); q != std::string::npos) {
            request.query = platform::URLQuery::parse(std::string_view(req.target).substr(q + 1));
        }
        request.body = req.body;
        for (const auto& [name, value] : req.headers) request.headers.emplace_back(name, value);
        // Only the start is compared, so a type followed by "; charset=utf-8" still counts as a
        // form.
        if (lowercase(req.get_header_value("Content-Type")).rfind("application/x-www-form-urlencoded", 0) == 0) {
            request.form = platform::URLQuery::parse(req.body);
        }
        if (auto name = localhttps::peerCommonName(req.ssl)) {
            request.clientCertificatePresented = true;
            request.clientCertificateSubject = *name;
        }
        // Does not return while the reply is held or delayed, so the thread running this handler
        // stays occupied until then.
        CannedReply reply = answer(request);
        res.status = reply.status;
        for (const auto& [name, value] : reply.headers) res.set_header(name, value);
        // The reply's own Content-Type, in any letter case, replaces this default; of several, the
        // last one counts.
        std::string type = "text/plain";
        for (const auto& [name, value] : reply.headers) {
            if (lowercase(name) == "content-type") type = value;
        }
        localhttps::setBody(res, reply.body, type);
        {
            std::lock_guard lock(mutex_);
            // Counted after answer() has returned, so held and delayed replies are not in it yet.
            // The handler has still to return at this point, so the count does not prove that the
            // client has the reply.
            ++answered_;
        }
    };
    const std::string anyPath = ".*";
    server_->Get(anyPath, handle).Post(anyPath, handle).Put(anyPath, handle).Delete(anyPath, handle);
    server_->Patch(anyPath, handle).Options(anyPath, handle);

    // A fixture often takes the port of a server that has just stopped and
    // whose closed connections still wait on it: bindLocal binds it anyway.
    port_ = localhttps::bindLocal(*server_, options.port);
    // Thrown before thread_ starts: the destructor does not run when the constructor throws, and
    // destroying a joinable std::thread would end the program.
    if (port_ <= 0) throw std::runtime_error("fixture server: cannot bind 127.0.0.1");
    thread_ = localhttps::startListening(*server_);
}

HTTPSFixtureServer::~HTTPSFixtureServer() {
    {
        std::lock_guard lock(mutex_);
        // Set under the lock so that a reply about to wait cannot miss the notification; the
        // waiting handlers can then return before the server's thread is joined.
        stopping_ = true;
    }
    released_.notify_all();
    server_->stop();
    thread_.join();
}

std::string HTTPSFixtureServer::baseURL() const { return "https://127.0.0.1:" + std::to_string(port_); }

void HTTPSFixtureServer::route(const std::string& method, const std::string& path, CannedReply reply) {
    route(method, path, [reply](const RecordedRequest&) { return reply; });
}

void HTTPSFixtureServer::route(const std::string& method, const std::string& path, Handler handler) {
    std::lock_guard lock(mutex_);
    // Replaces an earlier route for the same method and path. A request that has already copied
    // the old handler still finishes with it.
    routes_[{method, path}] = std::move(handler);
}

CannedReply HTTPSFixtureServer::answer(const RecordedRequest& request) {
    Handler handler;
    {
        std::lock_guard lock(mutex_);
        // Recorded before the lookup, so requests that get a 404 and those still held appear in
        // requests() too.
        requests_.push_back(request);
        auto it = routes_.find({request.method, request.path});
        if (it == routes_.end()) return CannedReply(404, "no route");
        // Copied so that it runs without the lock: a handler may then call route() or requests(),
        // which lock mutex_ themselves, and a slow one does not block other requests.
        handler = it->second;
    }
    CannedReply reply = handler(request);
    std::unique_lock lock(mutex_);
    if (reply.held) {
        ++held_;
        // A reply held at generation 3 goes when releaseHeld() makes it 4; one held after that
        // notes 4 and waits for the next release.
        std::uint64_t generation = releaseGeneration_;
        released_.wait(lock, [&] { return stopping_ || releaseGeneration_ != generation; });
        --held_;
    }
    if (reply.delaySeconds > 0) {
        // For a reply both held and delayed, the delay begins after the release. releaseHeld()
        // does not shorten it; only the destructor does.
        released_.wait_for(lock, std::chrono::duration<double>(reply.delaySeconds), [&] { return stopping_; });
    }
    return reply;
}

void HTTPSFixtureServer::releaseHeld() {
    {
        std::lock_guard lock(mutex_);
        ++releaseGeneration_;
    }
    released_.notify_all();
}

std::size_t HTTPSFixtureServer::heldCount() const {
    std::lock_guard lock(mutex_);
    return held_;
}

std::size_t HTTPSFixtureServer::answeredCount() const {
    std::lock_guard lock(mutex_);
    return answered_;
}

std::vector<RecordedRequest> HTTPSFixtureServer::requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

std::vector<RecordedRequest> HTTPSFixtureServer::requestsTo(const std::string& path) const {
    std::lock_guard lock(mutex_);
    std::vector<RecordedRequest> matching;
    std::copy_if(requests_.begin(), requests_.end(), std::back_inserter(matching),
                 [&](const auto& request) { return request.path == path; });
    return matching;
}

void HTTPSFixtureServer::clearRequests() {
    std::lock_guard lock(mutex_);
    // The routes and answeredCount() stay as they are.
    requests_.clear();
}

}  // namespace testsupport

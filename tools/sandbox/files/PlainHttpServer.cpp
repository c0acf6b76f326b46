#include "tools/sandbox/files/PlainHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>
#include <cerrno>
#include <stdexcept>

#include <algorithm>

namespace sandbox {

namespace {

std::string lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

std::string trim(const std::string& text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// The head up to and including the blank line, and what came after it.
bool readHead(int socket, std::string& head, std::string& rest) {
    char buffer[4096];
    std::string data;
    while (data.size() < PlainHttpServer::kMaxHeadBytes) {
        const ssize_t n = ::recv(socket, buffer, sizeof buffer, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data.append(buffer, static_cast<std::size_t>(n));
        const auto blank = data.find("\r\n\r\n");
        if (blank != std::string::npos) {
            head = data.substr(0, blank + 4);
            rest = data.substr(blank + 4);
            return head.size() <= PlainHttpServer::kMaxHeadBytes;
        }
    }
    return false;
}

bool parseHead(const std::string& head, PlainHttpRequest& request) {
    std::size_t lineEnd = head.find("\r\n");
    const std::string requestLine = head.substr(0, lineEnd);
    const auto first = requestLine.find(' ');
    const auto second = requestLine.find(' ', first + 1);
    if (first == std::string::npos || second == std::string::npos) return false;
    request.method = requestLine.substr(0, first);
    request.target = requestLine.substr(first + 1, second - first - 1);
    std::string target = request.target;
    // A full URL names the path after its host.
    if (target.rfind("http://", 0) == 0) {
        const auto slash = target.find('/', 7);
        target = slash == std::string::npos ? "/" : target.substr(slash);
    }
    const auto question = target.find('?');
    request.path = url_decode(target.substr(0, question));
    if (question != std::string::npos) {
        std::string query = target.substr(question + 1);
        std::size_t at = 0;
        while (at <= query.size()) {
            const auto amp = query.find('&', at);
            const std::string pair = query.substr(at, amp == std::string::npos ? std::string::npos : amp - at);
            const auto equals = pair.find('=');
            if (!pair.empty()) {
                request.query[url_decode(pair.substr(0, equals))] =
                    equals == std::string::npos ? "" : url_decode(pair.substr(equals + 1));
            }
            if (amp == std::string::npos) break;
            at = amp + 1;
        }
    }
    std::size_t at = lineEnd + 2;
    while (at < head.size()) {
        lineEnd = head.find("\r\n", at);
        if (lineEnd == at) break;
        const std::string line = head.substr(at, lineEnd - at);
        at = lineEnd + 2;
        const auto colon = line.find(':');
        if (colon == std::string::npos) return false;
        if (request.headers.size() >= PlainHttpServer::kMaxHeaders) return false;
        request.headers[lower(line.substr(0, colon))] = trim(line.substr(colon + 1));
    }
    const std::string length = request.header("content-length");
    if (!length.empty()) {
        if (length.find_first_not_of("0123456789") != std::string::npos || length.size() > 15) return false;
        request.contentLength = std::stoull(length);
    }
    return true;
}

}  // namespace

std::string url_decode(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() && std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
            std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
            out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            out += text[i] == '+' ? ' ' : text[i];
        }
    }
    return out;
}

std::string PlainHttpRequest::header(const std::string& lowerName) const {
    auto found = headers.find(lowerName);
    return found == headers.end() ? std::string() : found->second;
}

std::size_t PlainHttpConnection::readBody(char* buffer, std::size_t size) {
    size = static_cast<std::size_t>(std::min<std::uint64_t>(size, bodyLeft_));
    if (size == 0) return 0;
    if (!pending_.empty()) {
        const std::size_t n = std::min(size, pending_.size());
        pending_.copy(buffer, n);
        pending_.erase(0, n);
        bodyLeft_ -= n;
        return n;
    }
    ssize_t n;
    do {
        n = ::recv(socket_, buffer, size, 0);
    } while (n < 0 && errno == EINTR);
    if (n <= 0) {
        bodyLeft_ = 0;
        return 0;
    }
    bodyLeft_ -= static_cast<std::uint64_t>(n);
    return static_cast<std::size_t>(n);
}

std::string PlainHttpConnection::readWholeBody(std::size_t limit) {
    std::string body;
    char buffer[16384];
    while (body.size() < limit) {
        const std::size_t n = readBody(buffer, std::min(sizeof buffer, limit - body.size()));
        if (n == 0) break;
        body.append(buffer, n);
    }
    return body;
}

bool PlainHttpConnection::send(const char* bytes, std::size_t count) {
    std::size_t sent = 0;
    while (sent < count) {
        const ssize_t n = ::send(socket_, bytes + sent, count - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

bool PlainHttpConnection::send(const std::string& bytes) { return send(bytes.data(), bytes.size()); }

bool PlainHttpConnection::reply(int status, const std::string& contentType, const std::string& body,
                                const std::string& extraHeaders) {
    const char* reason = status == 200   ? "OK"
                         : status == 206 ? "Partial Content"
                         : status == 404 ? "Not Found"
                                         : "Error";
    std::string head = "HTTP/1.1 " + std::to_string(status) + " " + reason + "\r\nContent-Type: " + contentType +
                       "\r\nContent-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n" +
                       extraHeaders + "\r\n";
    return send(head) && send(body);
}

void PlainHttpConnection::waitUntilClosed() {
    char byte;
    pollfd waiting{socket_, POLLIN, 0};
    while (::poll(&waiting, 1, -1) > 0) {
        if (::recv(socket_, &byte, 1, 0) <= 0) return;
    }
}

PlainHttpServer::PlainHttpServer(Handler handler, int port) : handler_(std::move(handler)) {
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    if (listener_ < 0) throw std::runtime_error("file server: no socket");
    int yes = 1;
    ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(listener_, 64) != 0) {
        ::close(listener_);
        throw std::runtime_error("file server: cannot listen on port " + std::to_string(port));
    }
    socklen_t size = sizeof address;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size);
    port_ = ntohs(address.sin_port);
    acceptThread_ = std::thread([this] { acceptLoop(); });
}

PlainHttpServer::~PlainHttpServer() { stop(); }

void PlainHttpServer::stop() {
    if (stopping_.exchange(true)) return;
    ::shutdown(listener_, SHUT_RDWR);
    if (acceptThread_.joinable()) acceptThread_.join();
    ::close(listener_);
    std::map<std::size_t, std::thread> connections;
    {
        std::lock_guard lock(lock_);
        for (int socket : sockets_) ::shutdown(socket, SHUT_RDWR);
        connections.swap(connections_);
        finished_.clear();
    }
    for (auto& [id, connection] : connections) connection.join();
}

void PlainHttpServer::joinFinished() {
    std::vector<std::thread> done;
    {
        std::lock_guard lock(lock_);
        for (std::size_t id : finished_) {
            auto found = connections_.find(id);
            if (found == connections_.end()) continue;
            done.push_back(std::move(found->second));
            connections_.erase(found);
        }
        finished_.clear();
    }
    for (std::thread& thread : done) thread.join();
}

void PlainHttpServer::acceptLoop() {
    while (!stopping_) {
        joinFinished();
        pollfd waiting{listener_, POLLIN, 0};
        if (::poll(&waiting, 1, 200) <= 0) continue;
        const int socket = ::accept(listener_, nullptr, nullptr);
        if (socket < 0) continue;
        std::lock_guard lock(lock_);
        if (stopping_) {
            ::close(socket);
            break;
        }
        sockets_.push_back(socket);
        const std::size_t id = nextId_++;
        connections_.emplace(id, std::thread([this, socket, id] { serve(socket, id); }));
    }
}

void PlainHttpServer::serve(int socket, std::size_t id) {
    std::string head;
    std::string rest;
    PlainHttpConnection connection(socket);
    PlainHttpRequest request;
    if (readHead(socket, head, rest)) {
        if (parseHead(head, request)) {
            ++requests_;
            connection.pending_ = rest;
            connection.bodyLeft_ = request.contentLength;
            handler_(request, connection);
        } else {
            connection.reply(400, "text/plain", "bad request\n");
        }
    }
    std::lock_guard lock(lock_);
    std::erase(sockets_, socket);
    ::close(socket);
    if (!stopping_) finished_.push_back(id);
}

}  // namespace sandbox

/*
 * Carries numbered requests over one loopback TCP connection and sorts what comes back, all on the
 * caller's thread. Nothing is read in the background: reply, pushes and waitForClose each pump
 * receive, which feeds the splitter, and the splitter calls back into onFrame. That files each
 * envelope where a waiting call looks for it, so an answer read while waiting for another is kept
 * for later. There is no lock, so one thread at a time may use a client.
 */
#include "tests/support/imclient/WireClient.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <ctime>

#include "UserAuth.pb.h"
#include "platform/foundation/Digest.h"
#include "wire/EnvelopePayload.h"
#include "wire/MsgLiteBuffer.h"

namespace imtest {

namespace {

constexpr std::uint32_t kLogin = 20;

std::int64_t msSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
}

std::string timestampNow() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[16];
    std::strftime(text, sizeof text, "%Y%m%d%H%M%S", &local);
    return text;
}

}  // namespace

bool readPayload(const MsgLiteInner& envelope, const std::string& key, google::protobuf::MessageLite& message) {
    return wire::readPayload(envelope, message, key) == 0;
}

WireClient::WireClient(int port) {
    fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    // Any failure leaves fd_ at -1, which connected() reports as false; sendRaw and receive then
    // return without touching a socket.
    if (fd_ < 0 || connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
        return;
    }
    int one = 1;
    setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
}

WireClient::~WireClient() {
    if (fd_ >= 0) ::close(fd_);
}

void WireClient::sendRaw(const std::string& bytes) {
    std::size_t sent = 0;
    while (fd_ >= 0 && sent < bytes.size()) {
        // The kernel may take only part of the bytes, so the loop goes on from sent. MSG_NOSIGNAL
        // turns a write to a closed connection into an error return; otherwise SIGPIPE could end
        // the test process.
        ssize_t n = ::send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        sent += static_cast<std::size_t>(n);
    }
}

std::uint32_t WireClient::send(std::uint32_t type, const google::protobuf::MessageLite& inner,
                               const std::string& scrambleKey, const std::string& token) {
    MsgLiteInner envelope;
    envelope.set_prototype(type);
    const std::uint32_t clientNo = nextClientNo_++;
    envelope.set_protoclientno(clientNo);
    if (scrambleKey.empty()) {
        envelope.set_protodata(wire::frameOf(inner));
    } else {
        wire::setScrambledPayload(envelope, wire::frameOf(inner), scrambleKey);
    }
    if (!token.empty()) envelope.set_prototoken(token);
    sendRaw(wire::frameOf(envelope));
    return clientNo;
}

void WireClient::onFrame(const std::uint8_t* frame, std::size_t length) {
    MsgLiteInner envelope;
    if (MsgLiteBuffer::Parse(&envelope, frame, length) != 0) return;
    // With an observer set nothing is filed, so reply and pushes find only what was read before.
    // Otherwise a request number marks a reply and its absence a push; a second reply with the
    // same number replaces the first.
    if (observer_) {
        observer_(envelope);
    } else if (envelope.has_protoclientno()) {
        replies_[envelope.protoclientno()] = envelope;
    } else {
        pushes_[envelope.prototype()].push_back(envelope);
    }
}

bool WireClient::receive(int timeoutMs) {
    if (fd_ < 0 || closed_) return false;
    pollfd ready{fd_, POLLIN, 0};
    // No data in time still gives true: false means the connection can no longer be read, so
    // callers keep their own clock.
    if (poll(&ready, 1, timeoutMs) <= 0) return true;
    std::uint8_t buffer[65536];
    ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) return true;
    // Zero means the peer closed. Testing n first keeps a negative length from the splitter; bytes
    // it rejects end the reading too, for good, as closed_ is not reset.
    if (n <= 0 || !splitter_.feed(buffer, static_cast<std::size_t>(n), *this)) {
        closed_ = true;
        return false;
    }
    return true;
}

std::optional<MsgLiteInner> WireClient::reply(std::uint32_t clientNo, int timeoutMs) {
    const auto start = std::chrono::steady_clock::now();
    while (!replies_.count(clientNo)) {
        // Waits in slices of at most 50 ms: with 120 ms given and nothing arriving, about 50, 50
        // and 20.
        const std::int64_t left = timeoutMs - msSince(start);
        if (left <= 0 || !receive(static_cast<int>(std::min<std::int64_t>(left, 50)))) break;
    }
    auto it = replies_.find(clientNo);
    if (it == replies_.end()) return std::nullopt;
    MsgLiteInner reply = it->second;
    replies_.erase(it);
    return reply;
}

std::optional<MsgLiteInner> WireClient::call(std::uint32_t type, const google::protobuf::MessageLite& inner,
                                             int timeoutMs) {
    return reply(send(type, inner), timeoutMs);
}

std::vector<MsgLiteInner> WireClient::pushes(std::uint32_t type, std::size_t count, int timeoutMs) {
    const auto start = std::chrono::steady_clock::now();
    while (pushes_[type].size() < count) {
        const std::int64_t left = timeoutMs - msSince(start);
        if (left <= 0 || !receive(static_cast<int>(std::min<std::int64_t>(left, 50)))) break;
    }
    // One more read of what has already arrived, without waiting; with a count of 0 it is the only
    // one. The pushes stay filed, so a later call returns them again along with newer ones.
    receive(0);
    return pushes_[type];
}

bool WireClient::waitForClose(int timeoutMs) {
    const auto start = std::chrono::steady_clock::now();
    while (msSince(start) < timeoutMs) {
        if (!receive(50)) return true;
    }
    return false;
}

WireClient::Login WireClient::login(const UserAuthInner& request, const std::string& token) {
    Login result;
    std::optional<MsgLiteInner> answer = reply(send(kLogin, request, "", token));
    // No answer leaves code at 0. The payload is decoded only for 200, so reply stays empty with
    // any other code.
    if (!answer) return result;
    result.code = answer->protoerrorcode();
    if (result.code == 200) readPayload(*answer, "", result.reply);
    return result;
}

WireClient::Login WireClient::loginWithPassword(const std::string& account, const std::string& password) {
    UserAuthInner request;
    request.set_authtype(3);
    request.set_username(account);
    request.set_pwd(password);
    request.set_mode(1);
    request.set_network(1);
    return login(request, "");
}

WireClient::Login WireClient::loginWithSignature(const std::string& account, const std::string& appKey,
                                                 const std::string& appToken) {
    UserAuthInner request;
    request.set_authtype(1);
    request.set_appid(appKey);
    request.set_username(account);
    request.set_timestamp(timestampNow());
    // The digest must cover the very timestamp sent, so it is read back from the request; a second
    // timestampNow() could already give the next second.
    request.set_sig(platform::md5HexUppercase(appKey + account + request.timestamp() + appToken));
    request.set_mode(1);
    request.set_network(1);
    return login(request, "");
}

WireClient::Login WireClient::loginWithToken(const std::string& token) {
    UserAuthInner request;
    request.set_authtype(2);
    request.set_network(1);
    return login(request, token);
}

}  // namespace imtest

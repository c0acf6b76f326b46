/*
 * Runs a small TCP server on one background thread that polls a wake-up pipe, the listening socket
 * and the clients. Bytes read from a client go through its FrameSplitter, which calls back for
 * each frame or beat; a frame is parsed, recorded and answered from a responder, a script or the
 * default reply. Answers gather in the client's buffer and are written once the read has been
 * worked through. The mutex lock_ guards clients, scripts, held replies and recorded requests, and
 * changed_ wakes the waiting test threads. Call start() before clients connect; stop() ends the
 * thread and closes the sockets.
 */
#include "tests/support/fakeim/FakeImService.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <cerrno>
#include <chrono>

#include "servicecore/source/CoreEncryption.h"
#include "wire/EnvelopePayload.h"
#include "wire/FrameSplitter.h"
#include "wire/MsgLiteBuffer.h"

namespace fakeim {

// One connection. The splitter belongs to the client because a frame may arrive spread over
// several reads and its state must last between them. Both callbacks run inside readClient(), so
// lock_ is already held and they must not take it.
struct FakeImService::Client : FrameSplitter::Sink {
    FakeImService* owner = nullptr;
    int fd = -1;
    FrameSplitter splitter;
    // The answers to what one read brought, written together after it.
    std::string answers;

    void onFrame(const std::uint8_t* frame, std::size_t length) override { owner->handleFrame(*this, frame, length); }
    void onBeat() override {
        // A beat is counted even while the service is silent, so waitForBeats() works without
        // answers. The answering zero byte joins the same buffer as the replies, which keeps the
        // order in which beats and requests came in.
        ++owner->beats_;
        if (owner->answerBeats_.load() && !owner->silent_.load()) answers.push_back('\0');
        owner->changed_.notify_all();
    }
};

namespace {
// The predicate runs with the mutex held, so it may read the guarded fields. The result is the
// predicate's last value: true at once if it already holds, false if the time runs out first.
template <typename Predicate>
bool waitUntil(std::mutex& lock, std::condition_variable& changed, int timeoutMs, Predicate predicate) {
    std::unique_lock guard(lock);
    return changed.wait_for(guard, std::chrono::milliseconds(timeoutMs), predicate);
}
}  // namespace

FakeImService::FakeImService() = default;

FakeImService::~FakeImService() { stop(); }

std::string FakeImService::frame(const MsgLiteInner& envelope) { return wire::frameOf(envelope); }

int FakeImService::start() {
    listenFd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int one = 1;
    setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free one, so services can run side by side; getsockname()
    // below reads back which it was. A return value of 0 means the start failed.
    address.sin_port = 0;
    if (bind(listenFd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(listenFd_, 8) != 0) {
        ::close(listenFd_);
        listenFd_ = -1;
        return 0;
    }
    socklen_t size = sizeof address;
    getsockname(listenFd_, reinterpret_cast<sockaddr*>(&address), &size);
    port_ = ntohs(address.sin_port);
    int fds[2];
    // Non-blocking, so that the loop in run() that drains the pipe ends when it is empty instead
    // of hanging.
    if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) return 0;
    wakeRead_ = fds[0];
    wakeWrite_ = fds[1];
    // Set before the thread exists; otherwise run() could find false and leave its loop at once.
    running_ = true;
    thread_ = std::thread([this] { run(); });
    return port_;
}

void FakeImService::stop() {
    // The exchange lets just one call do the shutdown, so the destructor does nothing after an
    // explicit stop() or when start() never succeeded.
    if (!running_.exchange(false)) return;
    char byte = 's';
    // Wakes poll(), which could otherwise sleep for up to a second before it looks at running_
    // again.
    [[maybe_unused]] ssize_t n = ::write(wakeWrite_, &byte, 1);
    // Join before taking lock_: the thread takes that lock itself, so waiting for it with the lock
    // held could deadlock.
    thread_.join();
    std::lock_guard guard(lock_);
    while (!clients_.empty()) closeClient(clients_.size() - 1);
    ::close(listenFd_);
    ::close(wakeRead_);
    ::close(wakeWrite_);
    listenFd_ = wakeRead_ = wakeWrite_ = -1;
}

// The poll list is rebuilt in each round, with the pipe at index 0, the listener at 1 and clients
// from 2 on. The lock is released while polling so that test threads can push, script or drop
// connections meanwhile.
void FakeImService::run() {
    while (running_.load()) {
        std::vector<pollfd> fds{{wakeRead_, POLLIN, 0}, {listenFd_, POLLIN, 0}};
        {
            std::lock_guard guard(lock_);
            for (auto& client : clients_) fds.push_back({client->fd, POLLIN, 0});
        }
        if (poll(fds.data(), fds.size(), 1000) <= 0) continue;
        if (fds[0].revents & POLLIN) {
            char buffer[64];
            while (::read(wakeRead_, buffer, sizeof buffer) > 0) {
            }
        }
        // Must come before the lock is taken, because acceptClient() locks for itself. The new
        // client is first polled in the next round.
        if (fds[1].revents & POLLIN) acceptClient();
        std::lock_guard guard(lock_);
        for (std::size_t i = 2; i < fds.size(); ++i) {
            if (fds[i].revents == 0) continue;
            // Clients are looked up by descriptor, not by position, because dropConnections() may
            // have changed the list since it was copied. The break matters too, since
            // closeClient() erases the entry the loop stands on.
            for (std::size_t c = 0; c < clients_.size(); ++c) {
                if (clients_[c]->fd != fds[i].fd) continue;
                readClient(*clients_[c]);
                if (clients_[c]->fd < 0) closeClient(c);
                break;
            }
        }
    }
}

void FakeImService::acceptClient() {
    int fd = accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) return;
    int one = 1;
    // Sends small writes at once instead of letting TCP gather them, which sendInPieces() relies
    // on to deliver separate pieces.
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    auto client = std::make_unique<Client>();
    client->owner = this;
    client->fd = fd;
    std::lock_guard guard(lock_);
    clients_.push_back(std::move(client));
    changed_.notify_all();
}

// Caller holds lock_. A client whose stream ends or breaks gets fd -1.
void FakeImService::readClient(Client& client) {
    std::uint8_t buffer[65536];
    // Must not block, because lock_ is held here; if there is nothing to read after all, the
    // client is simply left for the next round.
    ssize_t n = ::recv(client.fd, buffer, sizeof buffer, MSG_DONTWAIT);
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) return;
    // Zero bytes mean the peer closed the stream, and a false from the splitter ends the
    // connection too. With fd at -1 the sendTo() below writes nothing, so answers gathered earlier
    // in that read are dropped, and run() then removes the client.
    if (n <= 0 || !client.splitter.feed(buffer, static_cast<std::size_t>(n), client)) {
        ::close(client.fd);
        client.fd = -1;
    }
    sendTo(client, client.answers);
    client.answers.clear();
}

// Caller holds lock_. Erasing shifts later clients down by one, which is why the loops that close
// all of them work from the end.
void FakeImService::closeClient(std::size_t index) {
    if (clients_[index]->fd >= 0) {
        // shutdown first: the server thread may be waiting on the socket, and
        // close alone would hold back the peer's end-of-stream until it wakes.
        ::shutdown(clients_[index]->fd, SHUT_RDWR);
        ::close(clients_[index]->fd);
    }
    clients_.erase(clients_.begin() + static_cast<std::ptrdiff_t>(index));
    changed_.notify_all();
}

void FakeImService::handleFrame(Client& client, const std::uint8_t* frame, std::size_t length) {
    Received received;
    // A frame that doesn't parse as an envelope is ignored: it is neither recorded nor answered,
    // and the connection stays open.
    if (MsgLiteBuffer::Parse(&received.envelope, frame, length) != 0) return;
    received.plainData = wire::plainPayload(received.envelope, payload_key()).value_or(std::string());
    // Recorded even while silent. Since run() keeps lock_ for the rest of the round, a thread in
    // waitForRequests() sees the request only after its answers have been passed to sendTo() or
    // put aside.
    received_.push_back(received);
    changed_.notify_all();
    if (!silent_.load()) answer(client, received);
}

namespace {
// Echoes the request number, by which the client can match the reply. A request of type 30 with
// number 5 and a default Reply gives type 30, number 5, code 200 and no payload.
MsgLiteInner replyEnvelope(const MsgLiteInner& request, const Reply& reply) {
    MsgLiteInner envelope;
    envelope.set_prototype(reply.type != 0 ? reply.type : request.prototype());
    envelope.set_protoclientno(request.protoclientno());
    envelope.set_protoerrorcode(reply.code);
    if (!reply.protodata.empty()) {
        if (reply.scramble) {
            wire::setScrambledPayload(envelope, reply.protodata, payload_key());
        } else {
            envelope.set_protodata(reply.protodata);
        }
    }
    return envelope;
}
}  // namespace

void FakeImService::answer(Client& client, const Received& received) {
    const MsgLiteInner& request = received.envelope;
    // Starts with the default reply, which a responder's or script's list replaces entirely; an
    // empty list therefore sends nothing. With a list of one Answer and one Hold, the first goes
    // out after this read and the second waits in held_.
    std::vector<Reply> replies{Reply{}};
    if (auto responder = responders_.find(request.prototype()); responder != responders_.end()) {
        replies = responder->second(received);
    } else if (auto it = script_.find(request.prototype()); it != script_.end()) {
        replies = it->second;
    }
    for (const Reply& reply : replies) {
        std::string bytes = frame(replyEnvelope(request, reply));
        if (reply.kind == Reply::Kind::Hold) {
            held_.push_back(bytes);
        } else {
            client.answers += bytes;
        }
    }
}

// Caller holds lock_. send() may take only part of the bytes, so the loop goes on from where it
// stopped. On an error it gives up but leaves the client in place; removal is up to the reading
// side. MSG_NOSIGNAL keeps a closed peer from killing the process with SIGPIPE.
void FakeImService::sendTo(Client& client, const std::string& bytes) {
    std::size_t sent = 0;
    while (client.fd >= 0 && sent < bytes.size()) {
        ssize_t n = ::send(client.fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        sent += static_cast<std::size_t>(n);
    }
}

void FakeImService::sendToAll(const std::string& bytes) {
    std::lock_guard guard(lock_);
    for (auto& client : clients_) sendTo(*client, bytes);
}

void FakeImService::script(std::uint32_t type, std::vector<Reply> replies) {
    std::lock_guard guard(lock_);
    script_[type] = std::move(replies);
}

// Replaces the script of the type. A responder for the same type takes precedence, and then
// nothing is held.
void FakeImService::holdReplies(std::uint32_t type) {
    Reply held;
    held.kind = Reply::Kind::Hold;
    script(type, {held});
}

void FakeImService::respond(std::uint32_t type, Responder responder) {
    std::lock_guard guard(lock_);
    responders_[type] = std::move(responder);
}

void FakeImService::setAnswerBeats(bool answer) { answerBeats_ = answer; }

// Requests that arrive during the silence are not answered later, when it is switched off.
void FakeImService::setSilent(bool silent) { silent_ = silent; }

void FakeImService::releaseHeld() {
    std::vector<std::string> held;
    {
        std::lock_guard guard(lock_);
        // Takes the list out under the lock and sends after releasing it, because sendToAll()
        // locks the same non-recursive mutex.
        held.swap(held_);
    }
    for (const auto& bytes : held) sendToAll(bytes);
}

void FakeImService::push(std::uint32_t type, const std::string& protodata, bool scramble, std::uint32_t code) {
    MsgLiteInner request;
    request.set_prototype(type);
    Reply reply;
    reply.code = code;
    reply.protodata = protodata;
    reply.scramble = scramble;
    MsgLiteInner envelope = replyEnvelope(request, reply);
    // A push answers no request, so the number that replyEnvelope() copied is removed. The code is
    // removed as well when it is 0, which leaves the field unset instead of set to zero.
    envelope.clear_protoclientno();
    if (code == 0) envelope.clear_protoerrorcode();
    sendToAll(frame(envelope));
}

void FakeImService::pushMessage(std::uint32_t type, const google::protobuf::MessageLite& message, bool scramble) {
    MsgLiteBuffer buffer;
    MsgLiteBuffer::Serialize(&buffer, &message);
    push(type, buffer.str(), scramble, 200);
}

void FakeImService::sendRaw(const std::string& bytes) { sendToAll(bytes); }

void FakeImService::sendInPieces(const std::string& bytes, std::size_t pieceSize) {
    // 10 bytes with a piece size of 4 go out as 4, 4 and 2. The size must be above 0, or the loop
    // would not advance. The pause gives the client time to read each piece separately.
    for (std::size_t at = 0; at < bytes.size(); at += pieceSize) {
        sendToAll(bytes.substr(at, pieceSize));
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

void FakeImService::sendOversizeLength() {
    // 1,048,577 as a varint: one byte above the limit.
    sendToAll(std::string("\x81\x80\x40", 3));
}

void FakeImService::sendGarbage() {
    // A length prefix that never ends within 10 bytes.
    sendToAll(std::string(12, '\xFF'));
}

void FakeImService::dropConnections() {
    std::lock_guard guard(lock_);
    while (!clients_.empty()) closeClient(clients_.size() - 1);
}

bool FakeImService::waitForRequests(std::size_t count, int timeoutMs) {
    return waitUntil(lock_, changed_, timeoutMs, [&] { return received_.size() >= count; });
}

bool FakeImService::waitForConnections(std::size_t count, int timeoutMs) {
    return waitUntil(lock_, changed_, timeoutMs, [&] { return clients_.size() >= count; });
}

bool FakeImService::waitForBeats(int count, int timeoutMs) {
    return waitUntil(lock_, changed_, timeoutMs, [&] { return beats_.load() >= count; });
}

std::vector<Received> FakeImService::requests() const {
    std::lock_guard guard(lock_);
    return received_;
}

std::size_t FakeImService::requestCount() const {
    std::lock_guard guard(lock_);
    return received_.size();
}

std::size_t FakeImService::connectionCount() const {
    std::lock_guard guard(lock_);
    return clients_.size();
}

}  // namespace fakeim

/*
 * Runs an epoll loop on one thread that serves the client and admin sockets and does the work
 * other threads hand to it. A round handles the ready events, the due timers and, about once a
 * second, the timeouts inside one database transaction; then it writes queued bytes, removes ended
 * connections and works out the next wait. Other threads post tasks and wake the loop through an
 * eventfd, so no lock guards the hub here. Client bytes go from the socket to the frame decoder,
 * and replies leave through each connection's out buffer.
 */
#include "tools/sandbox/im/ImService.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <future>
#include <mutex>
#include <stdexcept>
#include <thread>

#include <nlohmann/json.hpp>

#include "platform/foundation/Digest.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/SteadyClock.h"
#include "tools/sandbox/Credentials.h"
#include "tools/sandbox/im/ClientFrames.h"
#include "tools/sandbox/im/Dispatch.h"
#include "tools/sandbox/im/Handlers.h"
#include "tools/sandbox/im/Hub.h"
#include "tools/sandbox/im/ImLog.h"

namespace sandbox::im {

namespace {

// What an epoll event is for: the high byte of its tag; the rest is a
// connection id or a descriptor.
enum Kind : std::uint64_t { kListener = 1, kAdminListener = 2, kWake = 3, kClient = 4, kAdmin = 5 };
// A tag keeps its kind in bits 56 to 63 and its value in the bits below, so kind 4 with connection
// id 7 is 0x0400000000000007.
constexpr int kKindShift = 56;
constexpr std::uint64_t kValueMask = (std::uint64_t{1} << kKindShift) - 1;

constexpr std::size_t kReadBuffer = 64 * 1024;
constexpr int kReadsPerRound = 4;  // per connection, so that one busy client does not starve the others
constexpr int kAcceptsPerRound = 64;
constexpr int kHousekeepingMs = 1000;
constexpr std::size_t kAdminLineLimit = 64 * 1024;
constexpr std::size_t kAdminConnections = 8;
constexpr int kAdminTimeoutMs = 5000;
constexpr int kFirstAcceptBackoffMs = 50;
constexpr int kLongestAcceptBackoffMs = 2000;

// accept's errors that mean the process or the system is out of something a
// new connection needs: trying again at once would fail the same way.
bool outOfResources(int error) {
    return error == EMFILE || error == ENFILE || error == ENOBUFS || error == ENOMEM;
}

std::uint64_t tag(Kind kind, std::uint64_t value) { return (static_cast<std::uint64_t>(kind) << kKindShift) | value; }

// A listening socket on 127.0.0.1; its port through `port`.
int listenOn(int requested, int& port) {
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) throw std::runtime_error("im: no socket");
    int one = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(requested));
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(fd, 128) != 0) {
        ::close(fd);
        throw std::runtime_error("im: cannot listen on 127.0.0.1:" + std::to_string(requested));
    }
    // When port 0 was asked for, the kernel has picked a free one, so the real number is read back
    // from the socket.
    socklen_t size = sizeof address;
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
    port = ntohs(address.sin_port);
    return fd;
}

struct AdminConnection {
    int fd = -1;
    std::string in;
    std::int64_t startedMs = 0;
};

// A line of the admin text, or nothing while it is incomplete.
std::optional<std::string> takeLine(std::string& text) {
    // "abc\r\nrest" gives "abc" and leaves "rest"; without a newline the text stays untouched for
    // the next read.
    auto end = text.find('\n');
    if (end == std::string::npos) return std::nullopt;
    std::string line = text.substr(0, end);
    text.erase(0, end + 1);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
}

}  // namespace

// What the thread works on. Setup is complete before the thread starts, and the destructor joins
// it before closing any descriptor; in between, other threads use post() or read the ports and the
// token, which no longer change.
struct ImService::Loop {
    Loop(SandboxDatabase& database, ImOptions options) {
        listenFd = listenOn(options.port, port);
        adminFd = listenOn(options.adminPort, adminPort);
        // Needs the port that listenOn() found, as options.port may be 0, and must come before the
        // options move into the hub.
        options.servers.insert(options.servers.begin(), ServerAddress{"127.0.0.1", port, 1});
        hub = std::make_unique<Hub>(database, std::move(options));
        addEveryHandler(dispatch);
        frames = std::make_unique<ClientFrames>(*hub, dispatch);
        adminToken = randomHex(16);
        // SQLite cannot switch to WAL inside a transaction, so this runs before the loop opens its
        // first. With WAL, NORMAL keeps the file consistent through a power cut, though the latest
        // commits may be lost.
        database.query("PRAGMA journal_mode = WAL");
        database.execute("PRAGMA synchronous = NORMAL");
        epollFd = epoll_create1(EPOLL_CLOEXEC);
        wakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        watch(listenFd, tag(kListener, 0), EPOLLIN);
        watch(adminFd, tag(kAdminListener, 0), EPOLLIN);
        watch(wakeFd, tag(kWake, 0), EPOLLIN);
        running = true;
        thread = std::thread([this] { loop(); });
    }

    ~Loop() {
        // The flag is cleared before the wake, so a loop asleep in epoll_wait returns, sees it and
        // ends. After the join this thread alone touches the hub, so leftover tasks can run here.
        running = false;
        wake();
        thread.join();
        runTasks();  // no caller of run() waits for ever
        for (auto& [id, connection] : hub->connections()) ::close(connection->fd);
        for (auto& [fd, admin] : admins) ::close(fd);
        for (int fd : {listenFd, adminFd, wakeFd, epollFd}) ::close(fd);
    }

    void watch(int fd, std::uint64_t what, std::uint32_t events) {
        epoll_event event{};
        event.events = events;
        event.data.u64 = what;
        epoll_ctl(epollFd, EPOLL_CTL_ADD, fd, &event);
    }

    // Makes wakeFd readable. Several wakes before the next round merge into one event, which is
    // enough because runTasks() takes the whole list.
    void wake() {
        std::uint64_t one = 1;
        [[maybe_unused]] ssize_t n = ::write(wakeFd, &one, sizeof one);
    }

    void post(std::function<void()> task) {
        {
            std::lock_guard lock(tasksLock);
            tasks.push_back(std::move(task));
        }
        wake();
    }

    void loop() {
        epoll_event events[256];
        std::int64_t nextHousekeeping = platform::steadyMs() + kHousekeepingMs;
        int timeout = 0;
        while (running.load()) {
            int count = epoll_wait(epollFd, events, 256, timeout);
            if (count < 0 && errno != EINTR) {
                platform::Log::error("im: the event wait failed; the service stops");
                return;
            }
            try {
                hub->database.transaction([&] {
                    for (int i = 0; i < count; ++i) handle(events[i]);
                    timeout = hub->runTimers();
                    if (platform::steadyMs() >= nextHousekeeping) {
                        housekeeping();
                        nextHousekeeping = platform::steadyMs() + kHousekeepingMs;
                    }
                    // The last step inside the transaction, so whatever it writes to the database
                    // is committed or undone with the rest of the round.
                    hub->messages.saveVersions();
                });
            } catch (const std::exception& error) {
                platform::Log::error(std::string("im: a round failed and was undone: ") + error.what());
            }
            // Writing comes before sweeping so that a connection marked closeAfterWrite can still
            // send its last frames, and sweeping before resuming so that a descriptor freed now
            // can end a pause in this round.
            writeAll();
            sweep();
            resumeAccepting();
            // The nearest time wins: with a timer due in 300 ms and housekeeping in 700 the wait
            // is 300, with no timer (-1) it is 700, and a pause with 50 ms left cuts either to 50.
            const int untilHousekeeping = static_cast<int>(std::max<std::int64_t>(nextHousekeeping - platform::steadyMs(), 0));
            timeout = timeout < 0 ? untilHousekeeping : std::min(timeout, untilHousekeeping);
            if (acceptPaused) {
                timeout = std::min(timeout, static_cast<int>(std::max<std::int64_t>(acceptResumeMs - platform::steadyMs(), 0)));
            }
        }
    }

    void handle(const epoll_event& event) {
        const auto kind = static_cast<Kind>(event.data.u64 >> kKindShift);
        const std::uint64_t value = event.data.u64 & kValueMask;
        switch (kind) {
        case kListener: acceptClients(); break;
        case kAdminListener: acceptAdmins(); break;
        case kWake: runTasks(); break;
        case kClient: readClient(value); break;
        case kAdmin: readAdmin(static_cast<int>(value)); break;
        }
    }

    void runTasks() {
        std::uint64_t count;
        // Resets the counter, or epoll would keep reporting wakeFd. The read must precede the
        // swap: a task posted after the swap then leaves a fresh wake, while a later read could
        // swallow that wake and leave the task waiting.
        [[maybe_unused]] ssize_t n = ::read(wakeFd, &count, sizeof count);
        std::vector<std::function<void()>> due;
        {
            std::lock_guard lock(tasksLock);
            due.swap(tasks);
        }
        for (auto& task : due) task();
    }

    void acceptClients() {
        for (int i = 0; i < kAcceptsPerRound && !acceptPaused; ++i) {
            int fd = accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
            if (fd < 0 && (errno == EINTR || errno == ECONNABORTED)) continue;
            if (fd < 0) {
                if (outOfResources(errno)) pauseAccepting();
                return;
            }
            acceptBackoffMs = 0;
            if (!makeRoomForNewcomer()) {
                imLog("connection refused: the service has as many as it takes");
                ::close(fd);
                continue;
            }
            int one = 1;
            setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
            Connection& connection = hub->add(fd);
            // The tag carries the id and not the descriptor, because the kernel gives a closed
            // descriptor's number to later connections.
            watch(fd, tag(kClient, connection.id), EPOLLIN | EPOLLRDHUP);
        }
    }

    // A connection not signed in yet has a place apart, and the one that has
    // waited longest gives way to a newcomer; signed-in ones take the rest.
    bool makeRoomForNewcomer() {
        const ImLimits& limits = hub->options.limits;
        std::size_t open = 0;
        std::size_t awaiting = 0;
        Connection* longestWaiting = nullptr;
        for (auto& [id, connection] : hub->connections()) {
            if (connection->closing) continue;
            ++open;
            if (!connection->account.empty()) continue;
            ++awaiting;
            if (!longestWaiting) longestWaiting = connection.get();  // ids grow with time
        }
        // With the default limits, 64 waiting logins cost the oldest its place however few
        // connections are open; with 512 open and one waiting, that one goes; with 512 open and
        // all signed in, the newcomer is refused.
        if (awaiting < limits.maxAwaitingLogin && open < limits.maxConnections) return true;
        if (!longestWaiting) return false;
        hub->close(*longestWaiting, "no login while newer connections waited");
        return true;
    }

    // Out of descriptors: the listener is left alone for a while (doubling up
    // to 2 s, cut short when a connection ends) instead of failing at once again.
    void pauseAccepting() {
        // From 0 the clamp gives 50 ms, then 100, 200 and so on up to 1600; 3200 is held at 2000.
        acceptBackoffMs = std::clamp(acceptBackoffMs * 2, kFirstAcceptBackoffMs, kLongestAcceptBackoffMs);
        acceptResumeMs = platform::steadyMs() + acceptBackoffMs;
        acceptPaused = true;
        ++acceptPauses;
        // Both listeners leave the epoll set, since a client still waiting to be accepted would
        // keep them ready and the loop spinning.
        epoll_ctl(epollFd, EPOLL_CTL_DEL, listenFd, nullptr);
        epoll_ctl(epollFd, EPOLL_CTL_DEL, adminFd, nullptr);
        imLog("out of descriptors: accepting pauses for " + std::to_string(acceptBackoffMs) + " ms");
    }

    void resumeAccepting() {
        // Freeing a descriptor in sweep() or housekeeping() sets acceptResumeMs to 0, which passes
        // this test at once. The backoff is kept, so a renewed failure pauses for longer until a
        // client is accepted.
        if (!acceptPaused || platform::steadyMs() < acceptResumeMs) return;
        acceptPaused = false;
        watch(listenFd, tag(kListener, 0), EPOLLIN);
        watch(adminFd, tag(kAdminListener, 0), EPOLLIN);
    }

    void readClient(std::uint64_t id) {
        auto it = hub->connections().find(id);
        if (it == hub->connections().end()) return;
        Connection& connection = *it->second;
        for (int i = 0; i < kReadsPerRound && !connection.closing; ++i) {
            ssize_t n = ::recv(connection.fd, readBuffer, sizeof readBuffer, 0);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
            if (n <= 0) return hub->close(connection, n == 0 ? "closed by the client" : "receive failed");
            frames->read(connection, readBuffer, static_cast<std::size_t>(n));
            // A short read means the socket was probably drained, so another recv is spared; epoll
            // reports anything left again.
            if (static_cast<std::size_t>(n) < sizeof readBuffer) return;
        }
    }

    // Runs about once a second, so a limit can be overrun by roughly that much. Connections closed
    // here stay in the map being walked; sweep() takes them out.
    void housekeeping() {
        const std::int64_t now = platform::steadyMs();
        for (auto& [id, connection] : hub->connections()) {
            if (connection->account.empty() && now - connection->connectedMs > hub->options.limits.loginTimeoutMs) {
                hub->close(*connection, "no login in time");
            } else if (now - connection->heardMs > hub->options.limits.idleTimeoutMs) {
                hub->close(*connection, "silent");
            }
        }
        std::erase_if(admins, [&](const auto& entry) {
            if (now - entry.second.startedMs <= kAdminTimeoutMs) return false;
            epoll_ctl(epollFd, EPOLL_CTL_DEL, entry.first, nullptr);
            ::close(entry.first);
            acceptResumeMs = 0;
            return true;
        });
    }

    // Writes what each connection has queued; a connection that cannot take
    // it all is watched for room.
    void writeAll() {
        for (auto& [id, connection] : hub->connections()) {
            Connection& c = *connection;
            // A connection marked closeAfterWrite gets this single pass, since sweep() ends it
            // straight afterwards; other closing ones send nothing more.
            if (c.closing && !c.closeAfterWrite) continue;
            while (c.queued() > 0) {
                ssize_t n = ::send(c.fd, c.out.data() + c.sent, c.queued(), MSG_NOSIGNAL);
                if (n < 0 && errno == EINTR) continue;
                if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
                if (n <= 0) {
                    hub->close(c, "send failed");
                    break;
                }
                // Sent bytes stay in out and only the offset moves: with 100 bytes queued and 60
                // taken, the next send starts at byte 60. The buffer is cleared once everything is
                // gone.
                c.sent += static_cast<std::size_t>(n);
            }
            if (c.queued() == 0) {
                c.out.clear();
                c.sent = 0;
            }
            // EPOLLOUT is watched only while bytes are left, because a socket with room would
            // otherwise wake the loop endlessly. The event itself leads to readClient(); the
            // writing is done by that round's writeAll().
            const bool wantsRoom = c.queued() > 0;
            if (wantsRoom != c.watchedForRoom) {
                epoll_event event{};
                event.events = EPOLLIN | EPOLLRDHUP | (wantsRoom ? EPOLLOUT : 0u);
                event.data.u64 = tag(kClient, c.id);
                epoll_ctl(epollFd, EPOLL_CTL_MOD, c.fd, &event);
                c.watchedForRoom = wantsRoom;
            }
        }
    }

    void sweep() {
        // The ids are collected first because removing entries would disturb the walk over the
        // map.
        std::vector<std::uint64_t> ended;
        for (auto& [id, connection] : hub->connections()) {
            if (connection->closing) ended.push_back(id);
        }
        for (std::uint64_t id : ended) {
            Connection& connection = *hub->connections().at(id);
            imLog("connection #" + std::to_string(id) +
                  (connection.account.empty() ? std::string() : " of " + connection.account) +
                  " ends: " + connection.closeReason);
            epoll_ctl(epollFd, EPOLL_CTL_DEL, connection.fd, nullptr);
            ::shutdown(connection.fd, SHUT_RDWR);
            ::close(connection.fd);
            hub->remove(id);
            acceptResumeMs = 0;  // a descriptor is free
        }
    }

    void acceptAdmins() {
        for (int i = 0; i < kAcceptsPerRound && !acceptPaused; ++i) {
            int fd = accept4(adminFd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
            if (fd < 0 && (errno == EINTR || errno == ECONNABORTED)) continue;
            if (fd < 0) {
                if (outOfResources(errno)) pauseAccepting();
                return;
            }
            if (admins.size() >= kAdminConnections) {
                ::close(fd);
                continue;
            }
            admins[fd] = AdminConnection{fd, "", platform::steadyMs()};
            watch(fd, tag(kAdmin, static_cast<std::uint64_t>(fd)), EPOLLIN | EPOLLRDHUP);
        }
    }

    void readAdmin(int fd) {
        auto it = admins.find(fd);
        if (it == admins.end()) return;
        AdminConnection& admin = it->second;
        ssize_t n = ::recv(fd, readBuffer, sizeof readBuffer, 0);
        if (n < 0 && (errno == EAGAIN || errno == EINTR)) return;
        if (n > 0) admin.in.append(reinterpret_cast<const char*>(readBuffer), static_cast<std::size_t>(n));
        // Lines are taken from a copy, so a half-received command stays whole in admin.in until
        // more arrives.
        std::string text = admin.in;
        std::optional<std::string> token = takeLine(text);
        std::optional<std::string> command = token ? takeLine(text) : std::nullopt;
        // Waits for more only while the peer is sending and the text is within the limit.
        // Otherwise the exchange ends here, with "incomplete command" if no second line was found.
        if (!command && n > 0 && admin.in.size() <= kAdminLineLimit) return;
        AdminAnswer answer{false, "incomplete command"};
        if (command) answer = adminAnswer(*token, *command);
        const std::string line = nlohmann::json{{"ok", answer.ok}, {"text", answer.text}}.dump() + "\n";
        [[maybe_unused]] ssize_t sent = ::send(fd, line.data(), line.size(), MSG_NOSIGNAL);
        epoll_ctl(epollFd, EPOLL_CTL_DEL, fd, nullptr);
        ::close(fd);
        admins.erase(it);
    }

    AdminAnswer adminAnswer(const std::string& token, const std::string& command) {
        if (!passwordDigestMatches(token, StoredPassword{"", platform::sha256Hex(adminToken)})) {
            imLog("admin command refused: wrong token");
            return {false, "wrong token"};
        }
        // Bad JSON gives a discarded value instead of an exception and so fails the array test; a
        // throw here would undo the whole round, other clients' requests included.
        nlohmann::json words = nlohmann::json::parse(command, nullptr, false);
        std::vector<std::string> list;
        if (!words.is_array()) return {false, "the command is a JSON array of texts"};
        for (const auto& word : words) {
            if (!word.is_string()) return {false, "the command is a JSON array of texts"};
            list.push_back(word.get<std::string>());
        }
        return runAdminCommand(*hub, list);
    }

    std::unique_ptr<Hub> hub;
    Dispatch dispatch;
    std::unique_ptr<ClientFrames> frames;
    int listenFd = -1;
    int adminFd = -1;
    int epollFd = -1;
    int wakeFd = -1;
    int port = 0;
    int adminPort = 0;
    std::string adminToken;
    std::thread thread;
    std::atomic<bool> running{false};
    std::mutex tasksLock;
    std::vector<std::function<void()>> tasks;
    std::map<int, AdminConnection> admins;
    // While this is true both listeners are out of the epoll set. acceptResumeMs is steady-clock
    // time; 0 means the next chance.
    bool acceptPaused = false;
    std::int64_t acceptResumeMs = 0;
    int acceptBackoffMs = 0;
    std::size_t acceptPauses = 0;
    // Shared by client and admin reads, which works because one thread finishes with each chunk
    // before it receives the next.
    std::uint8_t readBuffer[kReadBuffer];
};

ImService::ImService(SandboxDatabase& database, ImOptions options)
    : loop_(std::make_unique<Loop>(database, std::move(options))) {
    imLog("listening on 127.0.0.1:" + std::to_string(loop_->port));
}

ImService::~ImService() = default;

int ImService::port() const { return loop_->port; }

int ImService::adminPort() const { return loop_->adminPort; }

const std::string& ImService::adminToken() const { return loop_->adminToken; }

AdminAnswer ImService::admin(const std::vector<std::string>& words) {
    AdminAnswer answer;
    run([&](Hub& hub) { answer = runAdminCommand(hub, words); });
    return answer;
}

// Must not be called on the service's thread, which would then wait for itself. Waiting keeps the
// captured references valid while the task runs, but the caller may resume before the round's
// commit, so what the task stored may still be uncommitted.
void ImService::run(const std::function<void(Hub&)>& task) {
    std::promise<void> done;
    loop_->post([&] {
        task(*loop_->hub);
        done.set_value();
    });
    done.get_future().wait();
}

}  // namespace sandbox::im

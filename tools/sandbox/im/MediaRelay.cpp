/*
 * Forwards the UDP media of calls between their two sides on one background thread, which sleeps
 * in epoll until a packet, a timer or a request needs it. Functions called from other threads
 * change the links under a single mutex, and those that start a timer also wake the thread through
 * an eventfd. A packet goes from readAll() to pass(), which checks its sender and picks a room's
 * mix, a tone member or deliver(); deliver() sends it, loses it or holds it for sendHeld(). A link
 * must be open before an endpoint, tone or room can be set on it: without one those calls do
 * nothing.
 */
#include "tools/sandbox/im/MediaRelay.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cmath>
#include <limits>
#include <map>
#include <numbers>
#include <stdexcept>
#include <thread>
#include <vector>

#include "media/voice/G711.h"
#include "media/voice/RtpPacket.h"
#include "platform/foundation/SteadyClock.h"
#include "platform/foundation/ThreadAnnotations.h"
#include "tools/sandbox/im/Hub.h"
#include "tools/sandbox/im/ImLog.h"
#include "tools/sandbox/im/RoomAudioMixer.h"

namespace sandbox::im {

namespace {

constexpr int kTonePeriodMs = 20;
constexpr int kToneSamples = 160;  // 20 ms at 8 kHz
// The static RTP payload type of G.711 mu-law.
constexpr std::uint8_t kPcmu = 0;
// Also the longest the loop sleeps, since waitMs() starts from it and only shortens it.
constexpr int kIdleCheckMs = 1000;

// 20 ms of a 440 Hz tone in PCMU; 440 Hz repeats every 20 ms at 8 kHz.
const std::array<std::uint8_t, kToneSamples>& tonePayload() {
    // Made once, at the first call, and kept, so that playTones() can put the same 160 bytes in
    // each packet without computing them again.
    static const std::array<std::uint8_t, kToneSamples> payload = [] {
        std::array<std::uint8_t, kToneSamples> out{};
        for (int i = 0; i < kToneSamples; ++i) {
            // A peak of 8000 is about a quarter of the 16-bit range, so the cast to int16_t cannot
            // overflow.
            const double sample = 8000.0 * std::sin(2 * std::numbers::pi * 440.0 * i / 8000.0);
            out[static_cast<std::size_t>(i)] = linearToUlaw(static_cast<std::int16_t>(sample));
        }
        return out;
    }();
    return payload;
}

// Takes a numeric IPv4 address only, not a host name. When the text does not parse, the port
// becomes 0, which announce() reads as a refusal.
sockaddr_in endpointOf(const std::string& address, int port) {
    sockaddr_in endpoint{};
    endpoint.sin_family = AF_INET;
    endpoint.sin_port = htons(static_cast<std::uint16_t>(port));
    if (inet_pton(AF_INET, address.c_str(), &endpoint.sin_addr) != 1) endpoint.sin_port = 0;
    return endpoint;
}

// Both sides are in network byte order, so they compare without conversion.
bool sameEndpoint(const sockaddr_in& a, const sockaddr_in& b) {
    return a.sin_port == b.sin_port && a.sin_addr.s_addr == b.sin_addr.s_addr;
}

// A UDP socket bound to the port, or -1.
int boundSocket(const sockaddr_in& relay, int port) {
    // The socket must not block: readAll() reads until recvfrom fails, and a blocking one would
    // stop the relay's thread there with the mutex held.
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    sockaddr_in at = relay;
    at.sin_port = htons(static_cast<std::uint16_t>(port));
    // Binding fails when the port is taken, by one of the relay's own links or by another program;
    // bindPair() relies on this instead of keeping a list of used ports.
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&at), sizeof at) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

}  // namespace

// What the relay's thread and its callers share. Functions marked REQUIRES(mutex) expect the lock
// to be held; open() and waitMs() take it themselves.
struct MediaRelay::State {
    // The ports one side sends to, and where that side is.
    struct Pair {
        // The RTP port, in host byte order; RTCP is on port + 1.
        int port = 0;
        std::array<int, 2> fds{-1, -1};  // RTP, RTCP
        // Where the side's RTP is, in network byte order; empty until announce() sets it, and
        // nothing can be sent to the side before that.
        std::optional<sockaddr_in> endpoint;
    };
    struct Link {
        std::array<Pair, 2> pairs;  // by side
        std::int64_t lastPacketMs = 0;
        // The side the relay plays; the tone goes to the opposite one.
        std::optional<Side> toneMember;
        std::int64_t nextToneMs = 0;
        // Sequence and timestamp run on for the life of the link, even when playTone() is called
        // again.
        std::uint16_t toneSequence = 0;
        std::uint32_t toneTimestamp = 0;
        // Null when the link is not impaired.
        std::unique_ptr<LinkImpairment> impairment;
        LinkCounts counts;
        std::string roomCall;  // the call id while the caller is in a room's mix
    };
    // What a readable socket is: its link, the side that sends to it, RTCP or not.
    struct Socket {
        // Not owned. It stays valid because each Link lives on the heap under its own unique_ptr,
        // and closePair() removes these entries before the link is erased.
        Link* link;
        Side side;
        int kind;
    };
    using Key = std::pair<std::string, int>;

    State(std::string address, RelayLimits limits) : address(std::move(address)), limits(limits) {
        // The parameter has been moved from by now, so the member must be read.
        relay = endpointOf(this->address, 0);
        epollFd = epoll_create1(EPOLL_CLOEXEC);
        wakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        if (epollFd < 0 || wakeFd < 0) throw std::runtime_error("the media relay cannot wait for packets");
        epoll_event event{};
        event.events = EPOLLIN;
        event.data.fd = wakeFd;
        epoll_ctl(epollFd, EPOLL_CTL_ADD, wakeFd, &event);
        // Rounds up to an even port, as RTP needs one: 30001 becomes 30002.
        nextPort = limits.firstPort + (limits.firstPort % 2);
        // Comes last, since the loop uses the descriptors and the fields set above.
        thread = std::thread([this] { loop(); });
    }

    ~State() {
        // The flag is cleared before the wake, so that the thread sees it when it returns from
        // epoll_wait instead of sleeping on.
        running = false;
        wake();
        // Joined before the lock is taken: the loop needs the mutex to finish its turn, so joining
        // while holding it would deadlock.
        thread.join();
        platform::MutexLock lock(mutex);
        while (!links.empty()) closeLink(links.begin());
        ::close(wakeFd);
        ::close(epollFd);
    }

    // Ends a sleep in epoll_wait early. Several wakes before the thread reads the counter merge
    // into one, which is enough because each turn of the loop checks all the timers.
    void wake() {
        std::uint64_t one = 1;
        [[maybe_unused]] ssize_t n = ::write(wakeFd, &one, sizeof one);
    }

    // A pair of ports that can both be bound, taken in turn from the range.
    bool bindPair(Pair& pair) REQUIRES(mutex) {
        // With the defaults the last port is 33999: the pair 33998/33999 still fits, and the next
        // try starts again at 30000.
        const int last = limits.firstPort + limits.portCount - 1;
        // One try for each pair in the range, so a full range ends the search.
        for (int tries = 0; tries < limits.portCount / 2; ++tries) {
            if (nextPort + 1 > last) nextPort = limits.firstPort + (limits.firstPort % 2);
            const int port = nextPort;
            // Moves on whether or not the pair can be bound, so freed ports are not handed out
            // again until the search comes round.
            nextPort += 2;
            const int rtp = boundSocket(relay, port);
            if (rtp < 0) continue;
            const int rtcp = boundSocket(relay, port + 1);
            if (rtcp < 0) {
                ::close(rtp);
                continue;
            }
            // Written only when both sockets are bound, so a failed search leaves the descriptors
            // at -1.
            pair.port = port;
            pair.fds = {rtp, rtcp};
            return true;
        }
        return false;
    }

    // Only for pairs that open() has registered, because each descriptor closed here is taken off
    // portsInUse. The map entry goes before the close, as the system may give the same number to
    // the next socket.
    void closePair(Pair& pair) REQUIRES(mutex) {
        for (int& fd : pair.fds) {
            if (fd < 0) continue;
            epoll_ctl(epollFd, EPOLL_CTL_DEL, fd, nullptr);
            sockets.erase(fd);
            ::close(fd);
            fd = -1;
            portsInUse -= 1;
        }
    }

    // Invalidates the iterator, so loops must take the next one first. Packets still held by the
    // link's impairment are discarded with it.
    void closeLink(std::map<Key, std::unique_ptr<Link>>::iterator it) REQUIRES(mutex) {
        if (!it->second->roomCall.empty()) mixer.leave(it->second->roomCall);
        for (Pair& pair : it->second->pairs) closePair(pair);
        links.erase(it);
    }

    std::optional<RelayPorts> open(const std::string& callId, int stream) {
        platform::MutexLock lock(mutex);
        // A repeated request gets the same ports, even when the relay is at its limit.
        if (auto it = links.find({callId, stream}); it != links.end()) {
            return RelayPorts{it->second->pairs[kCaller].port, it->second->pairs[kCalled].port};
        }
        if (links.size() >= limits.maxLinks) return std::nullopt;
        auto link = std::make_unique<Link>();
        for (Pair& pair : link->pairs) {
            if (!bindPair(pair)) {
                for (Pair& bound : link->pairs) {
                    for (int fd : bound.fds) {
                        // Closed directly and not through closePair(): these sockets are not yet
                        // in epoll, in the map or in portsInUse.
                        if (fd >= 0) ::close(fd);
                    }
                }
                return std::nullopt;
            }
        }
        // The idle time counts from the opening, so a link that never gets a packet ends too.
        link->lastPacketMs = platform::steadyMs();
        if (auto own = callImpairments.find(callId); own != callImpairments.end()) {
            // Each stream draws from its own sequence: with seed 7, audio uses 7 and video 8.
            // impair() adds the stream in the same way.
            impairLink(*link, own->second.first, own->second.second + static_cast<std::uint32_t>(stream));
        } else {
            // Without a seed of its own, the link takes one from the number open: with three open,
            // the fourth gets seed 4.
            impairLink(*link, newCalls, static_cast<std::uint32_t>(links.size() + 1));
        }
        for (int side : {kCaller, kCalled}) {
            for (int kind : {0, 1}) {
                const int fd = link->pairs[static_cast<std::size_t>(side)].fds[static_cast<std::size_t>(kind)];
                sockets[fd] = Socket{link.get(), static_cast<Side>(side), kind};
                epoll_event event{};
                event.events = EPOLLIN;
                event.data.fd = fd;
                epoll_ctl(epollFd, EPOLL_CTL_ADD, fd, &event);
                portsInUse += 1;
            }
        }
        const RelayPorts ports{link->pairs[kCaller].port, link->pairs[kCalled].port};
        // Moving the unique_ptr leaves the Link where it is, so the pointers stored in sockets
        // above still hold.
        links.emplace(Key{callId, stream}, std::move(link));
        return ports;
    }

    // The pointer is good only while the lock is held, since the relay's thread may end an idle
    // link as soon as it is released.
    Link* find(const std::string& callId, int stream) const REQUIRES(mutex) {
        auto it = links.find({callId, stream});
        return it == links.end() ? nullptr : it->second.get();
    }

    void loop() {
        std::array<epoll_event, 64> events;
        std::int64_t nextIdleCheck = platform::steadyMs() + kIdleCheckMs;
        while (running.load()) {
            // Waits without the lock, so that other threads can change links meanwhile. On an
            // error such as an interrupting signal count is -1, the loop below is skipped and the
            // timers still run.
            const int count = epoll_wait(epollFd, events.data(), static_cast<int>(events.size()), waitMs());
            platform::MutexLock lock(mutex);
            for (int i = 0; i < count; ++i) {
                const int fd = events[static_cast<std::size_t>(i)].data.fd;
                if (fd == wakeFd) {
                    std::uint64_t drained;
                    // Reading resets the counter; otherwise the eventfd would stay readable and
                    // epoll_wait would return at once each time.
                    [[maybe_unused]] ssize_t n = ::read(wakeFd, &drained, sizeof drained);
                    continue;
                }
                readAll(fd);
            }
            const std::int64_t now = platform::steadyMs();
            // The timers run after each wake, whatever caused it, and each function checks for
            // itself what is due.
            playTones(now);
            sendHeld(now);
            mixRooms(now);
            if (now >= nextIdleCheck) {
                endIdleLinks(now);
                nextIdleCheck = now + kIdleCheckMs;
            }
        }
    }

    // Until the next tone packet is due, or the next idle check.
    int waitMs() {
        platform::MutexLock lock(mutex);
        std::int64_t wait = kIdleCheckMs;
        const std::int64_t now = platform::steadyMs();
        for (const auto& [key, link] : links) {
            // A time already past gives 0, not a negative number, which epoll_wait would take as
            // no time limit.
            if (link->toneMember) wait = std::min(wait, std::max<std::int64_t>(link->nextToneMs - now, 0));
            if (const auto leave = link->impairment ? link->impairment->nextLeaveMs() : std::nullopt)
                wait = std::min(wait, std::max<std::int64_t>(*leave - now, 0));
        }
        if (!mixer.empty()) wait = std::min(wait, std::max<std::int64_t>(nextMixMs - now, 0));
        return static_cast<int>(wait);
    }

    void readAll(int fd) REQUIRES(mutex) {
        std::array<std::uint8_t, 2048> buffer;
        for (;;) {
            sockaddr_in from{};
            socklen_t length = sizeof from;
            const ssize_t size =
                ::recvfrom(fd, buffer.data(), buffer.size(), 0, reinterpret_cast<sockaddr*>(&from), &length);
            // Normally the queue is empty. A datagram of 0 bytes is not an end and is passed on
            // like the others.
            if (size < 0) return;
            auto it = sockets.find(fd);
            // The descriptor was reported before the lock was taken, so its link may have been
            // closed since.
            if (it == sockets.end()) return;
            pass(it->second, from, buffer.data(), static_cast<std::size_t>(size));
        }
    }

    void pass(const Socket& socket, const sockaddr_in& from, const std::uint8_t* data, std::size_t size)
        REQUIRES(mutex) {
        Link& link = *socket.link;
        const Pair& sender = link.pairs[static_cast<std::size_t>(socket.side)];
        // A side that announced port 4000 must send RTP from 4000 and RTCP from 4001.
        if (!sender.endpoint || !sameEndpoint(from, withKind(*sender.endpoint, socket.kind))) {
            counts.dropped += 1;
            return;
        }
        // Set after the sender check, so packets from strangers do not keep a link from going
        // idle.
        link.lastPacketMs = platform::steadyMs();
        if (!link.roomCall.empty()) {
            // Only RTP goes into the mix; RTCP of a call in a room ends here.
            if (socket.kind == 0) mixer.heard(link.roomCall, data, size);
            return;
        }
        const Side other = socket.side == kCaller ? kCalled : kCaller;
        // An empty toneMember equals neither side, so ordinary links go on.
        if (link.toneMember == other) {
            counts.toneHeard += 1;
            return;
        }
        const Pair& receiver = link.pairs[static_cast<std::size_t>(other)];
        if (!receiver.endpoint) {
            counts.dropped += 1;
            return;
        }
        deliver(link, other, socket.kind, data, size);
    }

    // Passes a packet on toward a side, at once or as the link's impairment
    // decides.
    void deliver(Link& link, Side to, int kind, const std::uint8_t* data, std::size_t size) REQUIRES(mutex) {
        // The receiver's endpoint must be set; pass() has checked it.
        const Pair& receiver = link.pairs[static_cast<std::size_t>(to)];
        if (link.impairment) {
            const std::int64_t now = platform::steadyMs();
            const LinkImpairment::Fate fate = link.impairment->fate(now);
            if (fate.lost) {
                counts.lost += 1;
                if (kind == 0) link.counts.rtpLost[static_cast<std::size_t>(to)] += 1;
                return;
            }
            // Counted when the fate is drawn, so a held packet is already included here, while
            // counts.forwarded waits until it leaves.
            if (kind == 0) link.counts.rtpPassed[static_cast<std::size_t>(to)] += 1;
            if (fate.leaveMs > now) {
                const sockaddr_in at = withKind(*receiver.endpoint, kind);
                // Keeps the destination as it is now, so a later announce() does not redirect the
                // packet. The bytes are copied because readAll() reuses its buffer for the next
                // datagram.
                link.impairment->hold({fate.leaveMs, 0, receiver.fds[static_cast<std::size_t>(kind)],
                                       at.sin_addr.s_addr, at.sin_port, std::vector<std::uint8_t>(data, data + size)});
                counts.delayed += 1;
                if (fate.reordered) counts.reordered += 1;
                return;
            }
        } else if (kind == 0) {
            link.counts.rtpPassed[static_cast<std::size_t>(to)] += 1;
        }
        sendTo(receiver, kind, data, size);
        counts.forwarded += 1;
    }

    // The held packets whose time has come.
    void sendHeld(std::int64_t now) REQUIRES(mutex) {
        for (auto& [key, link] : links) sendHeld(*link, now);
    }

    void sendHeld(Link& link, std::int64_t now) REQUIRES(mutex) {
        if (!link.impairment) return;
        for (const LinkImpairment::Held& packet : link.impairment->due(now)) {
            sockaddr_in to{};
            to.sin_family = AF_INET;
            to.sin_addr.s_addr = packet.address;
            to.sin_port = packet.port;
            sendRaw(packet.fd, to, packet.bytes.data(), packet.bytes.size());
            counts.forwarded += 1;
        }
    }

    // A new impairment of a link; what the old one held leaves at once.
    void impairLink(Link& link, const Impairment& impairment, std::uint32_t seed) REQUIRES(mutex) {
        // With the largest possible time every held packet is due. They must leave before the
        // assignment below, which destroys the old queue.
        sendHeld(link, std::numeric_limits<std::int64_t>::max());
        link.impairment = impairment.any() ? std::make_unique<LinkImpairment>(impairment, seed) : nullptr;
    }

    // The pair's endpoint for RTP (kind 0) or RTCP (kind 1), sent to from
    // the pair's own socket of that kind.
    static sockaddr_in withKind(sockaddr_in endpoint, int kind) {
        // Cannot overflow for kind 1, as announce() refuses port 65535.
        endpoint.sin_port = htons(static_cast<std::uint16_t>(ntohs(endpoint.sin_port) + kind));
        return endpoint;
    }

    // Sends at once, past any impairment; the tone and the room's mix go out this way. The pair's
    // endpoint must be set.
    static void sendTo(const Pair& pair, int kind, const std::uint8_t* data, std::size_t size) {
        sendRaw(pair.fds[static_cast<std::size_t>(kind)], withKind(*pair.endpoint, kind), data, size);
    }

    static void sendRaw(int fd, const sockaddr_in& to, const std::uint8_t* data, std::size_t size) {
        // The result is ignored: a packet the system does not take is lost, as UDP allows, and the
        // callers count it all the same.
        [[maybe_unused]] ssize_t sent = ::sendto(fd, data, size, 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
    }

    void playTones(std::int64_t now) REQUIRES(mutex) {
        for (auto& [key, link] : links) {
            if (!link->toneMember || link->nextToneMs > now) continue;
            // Counted from now and not from the time missed, so a late turn sends one packet and
            // no burst to catch up.
            link->nextToneMs = now + kTonePeriodMs;
            const Pair& listener = link->pairs[*link->toneMember == kCaller ? kCalled : kCaller];
            if (!listener.endpoint) continue;
            RtpHeader header;
            header.payloadType = kPcmu;
            // Wraps from 65535 to 0, as RTP expects.
            header.sequence = link->toneSequence++;
            header.timestamp = link->toneTimestamp;
            header.ssrc = 0x70a3e5u;
            // The timestamp counts samples, so packets carry 0, 160, 320 and so on. It stands
            // still while the listener has no endpoint.
            link->toneTimestamp += kToneSamples;
            const std::vector<std::uint8_t> packet = buildRtp(header, tonePayload());
            sendTo(listener, 0, packet.data(), packet.size());
            counts.toneSent += 1;
        }
    }

    // Every 20 ms, each member of a room gets the room's mix.
    void mixRooms(std::int64_t now) REQUIRES(mutex) {
        if (mixer.empty() || nextMixMs > now) return;
        nextMixMs = now + RoomAudioMixer::kFrameMs;
        for (const auto& [callId, packet] : mixer.mix()) {
            // Rooms take audio only, so the member's link is that of stream 0; one without an
            // endpoint is skipped.
            const Link* link = find(callId, 0);
            if (link && link->pairs[kCaller].endpoint) sendTo(link->pairs[kCaller], 0, packet.data(), packet.size());
        }
    }

    void endIdleLinks(std::int64_t now) REQUIRES(mutex) {
        for (auto it = links.begin(); it != links.end();) {
            auto next = std::next(it);
            // Checked about once a second, so with the default limit a link ends shortly after 120
            // seconds. Tones and mixes sent do not count as packets here.
            if (now - it->second->lastPacketMs >= limits.idleMs) {
                imLog("relay of call " + it->first.first + " idle; its ports are freed");
                // The call's own impairment is kept, so a link opened again for the call gets it
                // back; close() is what forgets it.
                closeLink(it);
            }
            it = next;
        }
    }

    const std::string address;
    const RelayLimits limits;
    // This and the two descriptors are set before the thread starts and not changed afterwards, so
    // they are read without the lock.
    sockaddr_in relay{};
    int epollFd = -1;
    int wakeFd = -1;
    // Atomic because the loop reads it outside the lock.
    std::atomic<bool> running{true};
    std::thread thread;

    mutable platform::Mutex mutex;
    // The order by call id, then stream, puts a call's links side by side; impair() and close()
    // walk them from stream 0.
    std::map<Key, std::unique_ptr<Link>> links GUARDED_BY(mutex);  // by call id and stream
    std::map<int, Socket> sockets GUARDED_BY(mutex);
    int nextPort GUARDED_BY(mutex) = 0;
    std::size_t portsInUse GUARDED_BY(mutex) = 0;
    Counts counts GUARDED_BY(mutex);
    // Impairments by call id (with their seeds), and the one of new calls.
    std::map<std::string, std::pair<Impairment, std::uint32_t>> callImpairments GUARDED_BY(mutex);
    Impairment newCalls GUARDED_BY(mutex);
    RoomAudioMixer mixer GUARDED_BY(mutex);
    std::int64_t nextMixMs GUARDED_BY(mutex) = 0;
};

MediaRelay::MediaRelay(std::string address, RelayLimits limits)
    : state_(std::make_unique<State>(std::move(address), limits)) {}

// Defined here because the unique_ptr needs the complete State to destroy it.
MediaRelay::~MediaRelay() = default;

std::optional<RelayPorts> MediaRelay::open(const std::string& callId, int stream) {
    return state_->open(callId, stream);
}

std::optional<RelayPorts> MediaRelay::ports(const std::string& callId, int stream) const {
    platform::MutexLock lock(state_->mutex);
    State::Link* link = state_->find(callId, stream);
    if (!link) return std::nullopt;
    return RelayPorts{link->pairs[kCaller].port, link->pairs[kCalled].port};
}

void MediaRelay::announce(const std::string& callId, int stream, Side side, const std::string& address, int port) {
    platform::MutexLock lock(state_->mutex);
    State::Link* link = state_->find(callId, stream);
    const sockaddr_in endpoint = endpointOf(address, port);
    // The port is tested as an int too, since endpointOf() cuts it to 16 bits: 70000 would become
    // 4464. The limit leaves room for RTCP on port + 1.
    if (!link || endpoint.sin_port == 0 || port <= 0 || port >= 65535) return;
    link->pairs[static_cast<std::size_t>(side)].endpoint = endpoint;
}

void MediaRelay::playTone(const std::string& callId, int stream, Side member) {
    {
        platform::MutexLock lock(state_->mutex);
        State::Link* link = state_->find(callId, stream);
        if (!link) return;
        link->toneMember = member;
        link->nextToneMs = platform::steadyMs();
    }
    // Without the wake the first tone could wait for the rest of a sleep of up to a second. The
    // lock is released first, so the thread does not wake only to wait for it.
    state_->wake();
}

void MediaRelay::impair(const std::string& callId, Impairment impairment, std::uint32_t seed) {
    {
        platform::MutexLock lock(state_->mutex);
        if (impairment.any()) {
            // Kept for links the call opens later; the loop below changes those already open.
            state_->callImpairments[callId] = {impairment, seed};
        } else {
            state_->callImpairments.erase(callId);
        }
        for (auto it = state_->links.lower_bound({callId, 0}); it != state_->links.end() && it->first.first == callId;
             ++it) {
            state_->impairLink(*it->second, impairment, seed + static_cast<std::uint32_t>(it->first.second));
        }
    }
    state_->wake();
}

void MediaRelay::joinRoom(const std::string& callId, const std::string& room, const std::string& member,
                          int payloadType, bool intercom) {
    {
        platform::MutexLock lock(state_->mutex);
        State::Link* link = state_->find(callId, 0);
        if (!link) return;
        // From here on pass() gives the caller's RTP to the mixer instead of the other side.
        link->roomCall = callId;
        state_->mixer.join(callId, room, member, payloadType, intercom);
    }
    state_->wake();
}

void MediaRelay::impairNewCalls(Impairment impairment) {
    platform::MutexLock lock(state_->mutex);
    // Links already open keep what they have.
    state_->newCalls = impairment;
}

void MediaRelay::setRoomSpeaker(const std::string& room, const std::string& member) {
    platform::MutexLock lock(state_->mutex);
    state_->mixer.setSpeaker(room, member);
}

void MediaRelay::close(const std::string& callId) {
    platform::MutexLock lock(state_->mutex);
    state_->callImpairments.erase(callId);
    for (auto it = state_->links.lower_bound({callId, 0}); it != state_->links.end() && it->first.first == callId;) {
        // Taken first, as closeLink() erases the entry the iterator points to.
        auto next = std::next(it);
        state_->closeLink(it);
        it = next;
    }
}

const std::string& MediaRelay::address() const { return state_->address; }

std::size_t MediaRelay::portsInUse() const {
    platform::MutexLock lock(state_->mutex);
    return state_->portsInUse;
}

MediaRelay::Counts MediaRelay::counts() const {
    platform::MutexLock lock(state_->mutex);
    return state_->counts;
}

std::optional<MediaRelay::LinkCounts> MediaRelay::linkCounts(const std::string& callId, int stream) const {
    platform::MutexLock lock(state_->mutex);
    State::Link* link = state_->find(callId, stream);
    if (!link) return std::nullopt;
    // The counts go with the link, so they must be read before the call is closed.
    return link->counts;
}

}  // namespace sandbox::im

// The veltrona-sandbox program under abuse, as a client on the same machine
// could cause it: for each attack a fresh sandbox (a child process on a
// temporary data directory), the attack, then, while the attack's
// connections are still held (and trickling ones go on trickling), the
// sandbox's threads, address space, resident memory and share of a core, and
// how long a well-behaved client of each of its servers waits for an answer
// (rest, outside, web, im, file, probe; -1: none within 10 s).
//
//   idle-files       3,000 idle connections to the file server
//   no-descriptors   1,068 idle connections to the file server, the sandbox
//                    started with a limit of 1,024 descriptors
//   tls-trickle      300 TLS connections to the REST server sending a byte of
//                    their handshake every 3 s (measured after 15 s)
//   web-trickle      300 connections to the plain web pages sending a byte of
//                    their request head every 2 s (measured after 12 s; cut:
//                    how many the server had closed by then)
//   im-no-login      512 idle connections to the IM service that never sign in
//   probe-churn      2,000 connections to the probe server, each echoed and closed
//   log-upload       a log upload announcing 200 MiB without a signature
//   log-lying        a signed-in user's log of 2 MiB, then 20 uploads of the
//                    same name announcing 8 MiB that send 1 MiB and go away
//                    (log_intact: the first log is still whole; temporaries:
//                    files left of the lying uploads)
//   speed-uploads    100 speed-result uploads (files kept)
//   store-quota      a signed-in account uploads 6 attachments of 64 MiB
//                    (accepted, and the MiB the file store then holds)
//   slow-bodies      32 connections to the file server sending a signed-in
//                    account's upload head, then a byte of its body every 3 s
//                    (measured after 12 s, while they go on; addr_ms: a
//                    server address file request; cut: how many the server
//                    had closed by then)
//   refused-flood    an account at its bound in the store sending uploads of
//                    new attachments, refused, while the clients are measured
//                    (refused and refused_per_s; folders: what the refused
//                    uploads left in the store)
//   refused-whole    an account at its bound in the store sending 20 uploads
//                    of 10 MiB, each body whole before reading the answer,
//                    as the application does (answered: refusals it read)
//   folder-sweep     the sandbox started on a store with 60,000 empty
//                    folders, uploads sent one after the other while its
//                    sweep takes them away (uploads, upload_max_ms: the
//                    longest an upload waited; swept: whether the sweep was
//                    done within 60 s)
//   chunked-bodies   an attachment sent chunked without a length, one
//                    chunked with a length, and a chunked log over a stored
//                    one (refused: answered 411; stored_empty, stored_framing:
//                    what the attachments became; log_intact)
//   slow-downloads   16 connections downloading an attachment of 48 MiB,
//                    each taking a MiB of it every 3 s (measured after 12 s,
//                    while they go on; addr_ms: a server address file
//                    request; read_mib: what they had taken by then;
//                    descriptors: what the sandbox holds open)
//   download-trickle the same with 64 connections taking a KiB a second
//   im-backlog       400 texts of 512 KiB to an account that is not signed in
//
// The sandbox is this build's; VELTRONA_SANDBOX_PEER names another
// veltrona-sandbox program (another branch's build) that goes through the
// same attacks in the same run. An argument names the attacks to run (all
// by default); arguments of the form --benchmark... are ignored.

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "SendMsg.pb.h"
#include "platform/foundation/Base64.h"
#include "platform/foundation/Digest.h"
#include "platform/foundation/Log.h"
#include "tests/support/imclient/WireClient.h"
#include "tests/tools/FlatJsonField.h"
#include "tests/tools/RawConnection.h"
#include "tools/sandbox/im/ImOptions.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr double kClientWaitSeconds = 10;

fs::path certificates() { return fs::path(VELTRONA_RESOURCE_DIR) / "certs"; }

// The sandbox as a child process on a data directory of its own.
class Sandbox {
public:
    // `prepare` may lay out the data directory before the sandbox starts on it.
    Sandbox(const std::string& program, rlim_t descriptors,
            const std::function<void(const fs::path& directory)>& prepare = {})
        : directory_(fs::temp_directory_path() / ("sandbox-abuse-" + std::to_string(::getpid()))) {
        fs::remove_all(directory_);
        fs::create_directories(directory_);
        if (prepare) prepare(directory_);
        int out[2];
        if (::pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
        const std::vector<std::string> arguments = {program,
                                                    "--db",
                                                    (directory_ / "sandbox.sqlite").string(),
                                                    "--certs",
                                                    certificates().string(),
                                                    "--files",
                                                    (directory_ / "files").string()};
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(out[1], STDOUT_FILENO);
            const int quiet = ::open("/dev/null", O_WRONLY);
            ::dup2(quiet, STDERR_FILENO);
            if (descriptors > 0) {
                rlimit limit{descriptors, descriptors};
                ::setrlimit(RLIMIT_NOFILE, &limit);
            }
            ::chdir(directory_.c_str());
            std::vector<char*> argv;
            for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
            argv.push_back(nullptr);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        ::close(out[1]);
        output_ = out[0];
        // The sandbox names its servers one a line, the probe server last.
        for (int line = 0; line < 10 && probe == 0; ++line) {
            const std::string text = readLine();
            const auto colon = text.rfind(':');
            if (colon == std::string::npos) throw std::runtime_error("the sandbox did not start: " + text);
            const int port = std::stoi(text.substr(colon + 1));
            if (text.starts_with("listening")) rest = port;
            if (text.starts_with("im ")) im = port;
            if (text.starts_with("outside")) outside = port;
            if (text.starts_with("web")) web = port;
            if (text.starts_with("file")) files = port;
            if (text.starts_with("probe")) probe = port;
        }
    }
    ~Sandbox() {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
        ::close(output_);
        std::error_code error;
        fs::remove_all(directory_, error);
    }

    // A figure of /proc/PID/status in its own unit (kB for the sizes).
    long status(const std::string& key) const {
        std::ifstream in("/proc/" + std::to_string(pid_) + "/status");
        for (std::string line; std::getline(in, line);) {
            if (line.starts_with(key + ":")) return std::stol(line.substr(key.size() + 1));
        }
        return -1;
    }
    // The descriptors it holds open.
    std::size_t descriptors() const {
        std::error_code error;
        std::size_t count = 0;
        for (auto it = fs::directory_iterator("/proc/" + std::to_string(pid_) + "/fd", error);
             !error && it != fs::directory_iterator(); it.increment(error)) {
            ++count;
        }
        return count;
    }
    // User and system time so far, in clock ticks.
    long cpuTicks() const {
        std::ifstream in("/proc/" + std::to_string(pid_) + "/stat");
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::istringstream fields(text.substr(text.rfind(')') + 2));
        std::string field;
        long utime = 0, stime = 0;
        for (int i = 3; fields >> field; ++i) {
            if (i == 14) utime = std::stol(field);
            if (i == 15) {
                stime = std::stol(field);
                break;
            }
        }
        return utime + stime;
    }
    const fs::path& directory() const { return directory_; }

    int rest = 0, im = 0, outside = 0, web = 0, files = 0, probe = 0;

private:
    std::string readLine() {
        std::string line;
        const auto deadline = Clock::now() + std::chrono::seconds(60);
        while (Clock::now() < deadline) {
            pollfd waiting{output_, POLLIN, 0};
            if (::poll(&waiting, 1, 100) <= 0) continue;
            char c;
            if (::read(output_, &c, 1) != 1) break;
            if (c == '\n') return line;
            line += c;
        }
        return line;
    }

    fs::path directory_;
    pid_t pid_ = -1;
    int output_ = -1;
};

// A TCP connection to 127.0.0.1:port (non-blocking connect), or -1.
int connectTo(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return -1;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    return fd;
}

struct Sockets {
    std::vector<int> fds;
    ~Sockets() {
        for (int fd : fds) ::close(fd);
    }
    void open(int port, int count) {
        for (int i = 0; i < count; ++i) {
            const int fd = connectTo(port);
            if (fd >= 0) fds.push_back(fd);
        }
    }
    // Waits (at most 10 s) until every connection is made, so that no byte
    // sent on one is lost.
    void awaitConnected() const {
        const auto deadline = Clock::now() + std::chrono::seconds(10);
        for (int fd : fds) {
            pollfd waiting{fd, POLLOUT, 0};
            while (Clock::now() < deadline && ::poll(&waiting, 1, 100) == 0) {
            }
        }
    }
    // How many the server has closed.
    int closedByServer() const {
        int closed = 0;
        for (int fd : fds) {
            char byte;
            const ssize_t n = ::recv(fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
            if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)) ++closed;
        }
        return closed;
    }
};

// Runs the work again and again on a thread of its own until destroyed (a
// round that fails is a round like any other).
class Repeat {
public:
    explicit Repeat(std::function<void()> work)
        : thread_([this, work = std::move(work)] {
              while (!stopping_) {
                  try {
                      work();
                  } catch (const std::exception&) {
                  }
              }
          }) {}
    ~Repeat() {
        stopping_ = true;
        thread_.join();
    }

private:
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};

// Sends the bytes one at a time to every socket, a round each period, on a
// thread of its own until destroyed (or the bytes run out).
class Trickle {
public:
    Trickle(const Sockets& sockets, std::string bytes, std::chrono::seconds period)
        : bytes_(std::move(bytes)), period_(period), sending_([this, &sockets] { sendWhenDue(sockets); }) {}

private:
    void sendWhenDue(const Sockets& sockets) {
        if (at_ >= bytes_.size() || Clock::now() < next_) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            return;
        }
        for (int fd : sockets.fds) ::send(fd, bytes_.data() + at_, 1, MSG_NOSIGNAL);
        ++at_;
        next_ = Clock::now() + period_;
    }

    const std::string bytes_;
    const std::chrono::seconds period_;
    std::size_t at_ = 0;
    Clock::time_point next_{};
    const Repeat sending_;  // last: it runs on the members before it
};

// Takes so many bytes from every socket, a round each period, on a thread
// of its own until destroyed.
class SlowReaders {
public:
    SlowReaders(const Sockets& sockets, std::size_t bytesPerRound, std::chrono::milliseconds period)
        : sockets_(sockets), bytesPerRound_(bytesPerRound), period_(period), reading_([this] { readWhenDue(); }) {}
    std::uint64_t received() const { return received_; }
private:
    void readWhenDue() {
        if (Clock::now() < next_) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            return;
        }
        next_ = Clock::now() + period_;
        std::vector<char> buffer(bytesPerRound_);
        for (int fd : sockets_.fds) {
            std::size_t taken = 0;
            while (taken < bytesPerRound_) {
                const ssize_t n = ::recv(fd, buffer.data(), bytesPerRound_ - taken, MSG_DONTWAIT);
                if (n <= 0) break;
                taken += static_cast<std::size_t>(n);
            }
            received_ += taken;
        }
    }

    const Sockets& sockets_;
    const std::size_t bytesPerRound_;
    const std::chrono::milliseconds period_;
    Clock::time_point next_{};
    std::atomic<std::uint64_t> received_{0};
    const Repeat reading_;  // last: it runs on the members before it
};

double millisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Each well-behaved client: milliseconds until it had its answer, or -1.
double plainRequest(int port, const std::string& request, const std::string& expected) {
    const auto start = Clock::now();
    try {
        sandboxtest::RawConnection connection(port);
        if (!connection.send(request)) return -1;
        const std::string reply = connection.receive(kClientWaitSeconds, expected.size());
        return reply.starts_with(expected) ? millisecondsSince(start) : -1;
    } catch (const std::exception&) {
        return -1;
    }
}

double tlsRequest(int port) {
    const auto start = Clock::now();
    try {
        sandboxtest::RawConnection connection(port);
        if (!connection.startTLS(certificates(), kClientWaitSeconds)) return -1;
        if (!connection.send("GET /hollowmere/api/none HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n")) return -1;
        return connection.receive(kClientWaitSeconds).starts_with("HTTP/1.1") ? millisecondsSince(start) : -1;
    } catch (const std::exception&) {
        return -1;
    }
}

double imLogin(int port) {
    const auto start = Clock::now();
    try {
        imtest::WireClient client(port);
        sandbox::im::ImOptions options;
        const auto login = client.loginWithSignature("810003", options.appKey, options.appToken);
        return login.code == 200 ? millisecondsSince(start) : -1;
    } catch (const std::exception&) {
        return -1;
    }
}

struct Figures {
    std::map<std::string, double> values;
};

// The sandbox's figures and its servers' answers to well-behaved clients.
void measure(const Sandbox& sandbox, Figures& figures) {
    const long ticksBefore = sandbox.cpuTicks();
    const auto start = Clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(2));
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    figures.values["cpu_percent"] =
        100.0 * static_cast<double>(sandbox.cpuTicks() - ticksBefore) / static_cast<double>(::sysconf(_SC_CLK_TCK)) /
        seconds;
    figures.values["threads"] = static_cast<double>(sandbox.status("Threads"));
    figures.values["vm_mib"] = static_cast<double>(sandbox.status("VmSize")) / 1024.0;
    figures.values["rss_mib"] = static_cast<double>(sandbox.status("VmRSS")) / 1024.0;
    figures.values["file_ms"] = plainRequest(sandbox.files, "GET /files/attach/none HTTP/1.1\r\n\r\n", "HTTP/1.1");
    figures.values["rest_ms"] = tlsRequest(sandbox.rest);
    figures.values["outside_ms"] = tlsRequest(sandbox.outside);
    figures.values["web_ms"] = plainRequest(
        sandbox.web, "GET /hcms/wechat/nutrition.do?patientId=30002 HTTP/1.1\r\nHost: x\r\n\r\n", "HTTP/1.1 200");
    figures.values["im_ms"] = imLogin(sandbox.im);
    figures.values["probe_ms"] = plainRequest(sandbox.probe, "ping", "ping");
}

// The file server's request signature, as the client library makes it.
std::string fileSignature() { return platform::md5HexUppercase("tessalinetessaline-files"); }

// An upload of a whole attachment of the sender's: the head alone.
std::string attachmentHead(const std::string& sender, const std::string& token, std::uint64_t size) {
    const std::string description = platform::base64Encode("{ 'msgType':'6','msgSender':'" + sender +
                                                           "','msgReceiver':'810002','msgDomain':'d','msgFileName':'"
                                                           "file.bin'}");
    return "POST /v1/Corp/tessaline/Upload/Attach?sig=" + fileSignature() + "&token=" + token +
           "&type=1 HTTP/1.1\r\nContent-Length: " + std::to_string(size) + "\r\nrv_params: " + description +
           "\r\n\r\n";
}

std::string logHead(const std::string& user, const std::string& name, std::uint64_t size) {
    return "POST /v1/Corp/tessaline/Upload/Log?appId=a&userName=" + user + "&fileName=" + name +
           " HTTP/1.1\r\nContent-Length: " + std::to_string(size) + "\r\n\r\n";
}

// Sends so many bytes of a body; whether they all went.
bool sendBody(sandboxtest::RawConnection& connection, std::uint64_t bytes) {
    const std::string chunk(1 << 20, 'u');
    for (std::uint64_t sent = 0; sent < bytes; sent += chunk.size()) {
        const auto size = static_cast<std::size_t>(std::min<std::uint64_t>(chunk.size(), bytes - sent));
        if (!connection.send(chunk.substr(0, size))) return false;
    }
    return true;
}

// Sends the head and so many bytes of the body; the reply when asked for.
std::string upload(int port, const std::string& head, std::uint64_t bodyBytes, bool awaitReply) {
    sandboxtest::RawConnection connection(port);
    if (!connection.send(head) || !sendBody(connection, bodyBytes)) return {};
    return awaitReply ? connection.receive(kClientWaitSeconds) : std::string();
}

double mibBelow(const fs::path& folder) {
    std::uintmax_t bytes = 0;
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(folder, error); !error && it != fs::recursive_directory_iterator();
         it.increment(error)) {
        std::error_code sizeError;
        if (it->is_regular_file(sizeError)) bytes += it->file_size(sizeError);
    }
    return static_cast<double>(bytes >> 20);
}

std::size_t filesIn(const fs::path& folder) {
    std::size_t count = 0;
    std::error_code error;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder, error)) ++count;
    return count;
}

// An account signed in on the IM service while the object lives.
struct SignedIn {
    explicit SignedIn(int imPort) : client(imPort) {
        sandbox::im::ImOptions options;
        client.loginWithSignature("810001", options.appKey, options.appToken);
    }
    imtest::WireClient client;
};

using Attack = std::function<void(const std::string& program, Figures& figures)>;

void idleFiles(const std::string& program, Figures& figures) {
    Sandbox sandbox(program, 0);
    Sockets idle;
    idle.open(sandbox.files, 3000);
    measure(sandbox, figures);
}

void noDescriptors(const std::string& program, Figures& figures) {
    Sandbox sandbox(program, 1024);
    Sockets idle;
    idle.open(sandbox.files, 1068);
    measure(sandbox, figures);
}

// 300 connections to the port, each sent the bytes one at a time a period
// apart; measured after so long, while they go on.
void trickle(const Sandbox& sandbox, int port, std::string bytes, std::chrono::seconds period,
             std::chrono::seconds measuredAfter, Figures& figures) {
    Sockets tricklers;
    tricklers.open(port, 300);
    tricklers.awaitConnected();
    const Trickle trickle(tricklers, std::move(bytes), period);
    std::this_thread::sleep_for(measuredAfter);
    figures.values["cut"] = tricklers.closedByServer();
    measure(sandbox, figures);
}

void tlsTrickle(const std::string& program, Figures& figures) {
    Sandbox sandbox(program, 0);
    // The start of a TLS record of a handshake, then more of it.
    const std::string hello = std::string("\x16\x03\x01\x02\x00\x01\x00\x01\xfc\x03\x03", 11) + std::string(500, 'h');
    trickle(sandbox, sandbox.rest, hello, std::chrono::seconds(3), std::chrono::seconds(15), figures);
}

void webTrickle(const std::string& program, Figures& figures) {
    Sandbox sandbox(program, 0);
    trickle(sandbox, sandbox.web, "GET /hcms/wechat/nutrition.do?patientId=30002 HTTP/1.1\r\nHost: x\r\n",
            std::chrono::seconds(2), std::chrono::seconds(12), figures);
}

void imNoLogin(const std::string& program, Figures& figures) {
    Sandbox sandbox(program, 0);
    Sockets idle;
    idle.open(sandbox.im, 512);
    std::this_thread::sleep_for(std::chrono::seconds(1));
    measure(sandbox, figures);
}

void probeChurn(const std::string& program, Figures& figures) {
    Sandbox sandbox(program, 0);
    for (int i = 0; i < 2000; ++i) plainRequest(sandbox.probe, "ping", "ping");
    measure(sandbox, figures);
}

void logUpload(const std::string& program, Figures& figures) {
    Sandbox sandbox(program, 0);
    const std::uint64_t announced = 200ull << 20;
    sandboxtest::RawConnection connection(sandbox.files);
    connection.send("POST /v1/Corp/tessaline/Upload/Log?appId=a&userName=810001&fileName=big.gz HTTP/1.1\r\n"
                    "Content-Length: " +
                    std::to_string(announced) + "\r\n\r\n");
    const std::string chunk(1 << 20, 'l');
    std::uint64_t sent = 0;
    while (sent < announced && connection.send(chunk)) sent += chunk.size();
    const std::string reply = connection.receive(kClientWaitSeconds);
    figures.values["sent_mib"] = static_cast<double>(sent >> 20);
    std::error_code error;
    const auto stored = sandbox.directory() / "files" / "logs" / "810001" / "big.gz";
    figures.values["stored_mib"] = fs::exists(stored, error) ? static_cast<double>(fs::file_size(stored) >> 20) : 0;
    figures.values["accepted"] = reply.find("000000") != std::string::npos ? 1 : 0;
    measure(sandbox, figures);
}

void logLying(const std::string& program, Figures& figures) {
    Sandbox sandbox(program, 0);
    const SignedIn user(sandbox.im);
    const std::uint64_t whole = 2 << 20;
    upload(sandbox.files, logHead("810001", "trace.gz", whole), whole, true);
    for (int i = 0; i < 20; ++i) upload(sandbox.files, logHead("810001", "trace.gz", 8 << 20), 1 << 20, false);
    measure(sandbox, figures);
    std::error_code error;
    const fs::path log = sandbox.directory() / "files" / "logs" / "810001" / "trace.gz";
    figures.values["log_intact"] = fs::exists(log, error) && fs::file_size(log, error) == whole ? 1 : 0;
    figures.values["temporaries"] = static_cast<double>(filesIn(sandbox.directory() / "files" / "incoming") +
                                                        filesIn(log.parent_path()) - 1);
}

void storeQuota(const std::string& program, Figures& figures) {
    Sandbox sandbox(program, 0);
    const SignedIn sender(sandbox.im);
    const std::uint64_t size = 64ull << 20;
    int accepted = 0;
    for (int i = 0; i < 6; ++i) {
        const std::string head = attachmentHead("810001", "quota" + std::to_string(i), size);
        // A refused upload is answered from its head; the body is sent only when the head is not refused.
        sandboxtest::RawConnection connection(sandbox.files);
        connection.send(head);
        std::string reply = connection.receive(0.5);
        if (reply.empty() && sendBody(connection, size)) reply = connection.receive(kClientWaitSeconds);
        if (reply.find("\"000000\"") != std::string::npos) ++accepted;
    }
    figures.values["accepted"] = accepted;
    figures.values["stored_mib"] = mibBelow(sandbox.directory() / "files");
    measure(sandbox, figures);
}

// The folders below the folder, and below those.
std::size_t foldersBelow(const fs::path& folder) {
    std::size_t count = 0;
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(folder, error); !error && it != fs::recursive_directory_iterator();
         it.increment(error)) {
        std::error_code typeError;
        if (it->is_directory(typeError)) ++count;
    }
    return count;
}

// The server address file's request, as the client library sends it.
std::string serverAddrRequest() {
    const std::string body = "{ 'type':'1','version':'0'}";
    return "POST /v1/Corp/tessaline/Download/Attach?sig=" + fileSignature() +
           " HTTP/1.1\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

void slowBodies(const std::string& program, Figures& figures) {
    Sandbox sandbox(program, 0);
    const SignedIn sender(sandbox.im);
    Sockets tricklers;
    tricklers.open(sandbox.files, 32);
    tricklers.awaitConnected();
    for (std::size_t i = 0; i < tricklers.fds.size(); ++i) {
        const std::string head = attachmentHead("810001", "slow" + std::to_string(i), 1000);
        ::send(tricklers.fds[i], head.data(), head.size(), MSG_NOSIGNAL);
    }
    const Trickle trickle(tricklers, std::string(1000, 'b'), std::chrono::seconds(3));
    std::this_thread::sleep_for(std::chrono::seconds(12));
    figures.values["cut"] = tricklers.closedByServer();
    figures.values["addr_ms"] = plainRequest(sandbox.files, serverAddrRequest(), "HTTP/1.1 200");
    measure(sandbox, figures);
}

void refusedFlood(const std::string& program, Figures& figures) {
    Sandbox sandbox(program, 0);
    const SignedIn sender(sandbox.im);
    // The account's bound is 256 MiB: four attachments of 64 MiB.
    const std::uint64_t size = 64ull << 20;
    for (int i = 0; i < 4; ++i) upload(sandbox.files, attachmentHead("810001", "full" + std::to_string(i), size), size, true);
    const std::size_t foldersBefore = foldersBelow(sandbox.directory() / "files" / "partial");
    std::atomic<int> refused{0};
    std::atomic<int> next{0};
    const auto start = Clock::now();
    {
        const Repeat flood([&] {
            const std::string reply =
                upload(sandbox.files, attachmentHead("810001", "more" + std::to_string(next++), 1) + "m", 0, true);
            if (reply.find("\"520507\"") != std::string::npos) ++refused;
        });
        measure(sandbox, figures);
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    figures.values["refused"] = refused;
    figures.values["refused_per_s"] = refused / seconds;
    figures.values["folders"] =
        static_cast<double>(foldersBelow(sandbox.directory() / "files" / "partial")) - static_cast<double>(foldersBefore);
}

void refusedWhole(const std::string& program, Figures& figures) {
    Sandbox sandbox(program, 0);
    const SignedIn sender(sandbox.im);
    const std::uint64_t size = 64ull << 20;
    for (int i = 0; i < 4; ++i) upload(sandbox.files, attachmentHead("810001", "full" + std::to_string(i), size), size, true);
    const std::uint64_t refused = 10ull << 20;
    int answered = 0;
    for (int i = 0; i < 20; ++i) {
        const std::string reply =
            upload(sandbox.files, attachmentHead("810001", "whole" + std::to_string(i), refused), refused, true);
        if (reply.find("\"520507\"") != std::string::npos) ++answered;
    }
    figures.values["answered"] = answered;
    measure(sandbox, figures);
}

void folderSweep(const std::string& program, Figures& figures) {
    const auto layOut = [](const fs::path& directory) {
        const fs::path left = directory / "files" / "partial" / "810009";
        for (int i = 0; i < 60000; ++i) fs::create_directories(left / ("t" + std::to_string(i)));
    };
    Sandbox sandbox(program, 0, layOut);
    const SignedIn sender(sandbox.im);
    const fs::path left = sandbox.directory() / "files" / "partial" / "810009";
    double longest = 0;
    int uploads = 0;
    const auto start = Clock::now();
    {
        const Repeat uploading([&] {
            if (!fs::exists(left) || Clock::now() - start > std::chrono::seconds(60)) {
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
                return;
            }
            const auto sent = Clock::now();
            upload(sandbox.files, attachmentHead("810001", "u" + std::to_string(uploads++), 1) + "u", 0, true);
            longest = std::max(longest, millisecondsSince(sent));
        });
        measure(sandbox, figures);
        while (fs::exists(left) && Clock::now() - start < std::chrono::seconds(60)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }
    figures.values["uploads"] = uploads;
    figures.values["upload_max_ms"] = longest;
    figures.values["swept"] = fs::exists(left) ? 0 : 1;
}

void chunkedBodies(const std::string& program, Figures& figures) {
    Sandbox sandbox(program, 0);
    const SignedIn sender(sandbox.im);
    const fs::path files = sandbox.directory() / "files";
    upload(sandbox.files, logHead("810001", "trace.gz", 3) + "log", 0, true);
    const std::string chunked = "5\r\nfirst\r\n0\r\n\r\n";
    const auto head = [](const std::string& token, const std::string& lengthLines) {
        std::string text = attachmentHead("810001", token, 0);
        const auto length = text.find("Content-Length: 0\r\n");
        return text.replace(length, std::string("Content-Length: 0\r\n").size(), lengthLines);
    };
    const std::string requests[] = {
        head("nolength", "Transfer-Encoding: chunked\r\n") + chunked,
        head("withlength", "Transfer-Encoding: chunked\r\nContent-Length: " + std::to_string(chunked.size()) + "\r\n") +
            chunked,
        "POST /v1/Corp/tessaline/Upload/Log?appId=a&userName=810001&fileName=trace.gz HTTP/1.1\r\n"
        "Transfer-Encoding: chunked\r\n\r\n" +
            chunked,
    };
    int refused = 0;
    for (const std::string& request : requests) {
        if (upload(sandbox.files, request, 0, true).starts_with("HTTP/1.1 411")) ++refused;
    }
    const auto contents = [](const fs::path& file) {
        std::ifstream in(file, std::ios::binary);
        return in ? std::optional<std::string>(std::string(std::istreambuf_iterator<char>(in), {})) : std::nullopt;
    };
    figures.values["refused"] = refused;
    figures.values["stored_empty"] = contents(files / "attach" / "810001" / "nolength" / "file.bin") == "" ? 1 : 0;
    figures.values["stored_framing"] = contents(files / "attach" / "810001" / "withlength" / "file.bin") == chunked ? 1 : 0;
    figures.values["log_intact"] = contents(files / "logs" / "810001" / "trace.gz") == "log" ? 1 : 0;
    measure(sandbox, figures);
}

// Connections downloading a stored attachment of 48 MiB, each taking so many
// bytes of it a period; measured after 12 s, while they go on.
void slowDownloads(const std::string& program, int readers, std::size_t bytesPerRound,
                   std::chrono::milliseconds period, Figures& figures) {
    Sandbox sandbox(program, 0);
    const SignedIn sender(sandbox.im);
    const std::uint64_t size = 48ull << 20;
    const std::string stored = upload(sandbox.files, attachmentHead("810001", "big", size), size, true);
    const std::string url = sandboxtest::jsonField(stored, "fileUrl");
    if (url.empty()) throw std::runtime_error("the attachment was not stored");
    Sockets downloads;
    downloads.open(sandbox.files, readers);
    downloads.awaitConnected();
    const std::string request = "GET " + url + " HTTP/1.1\r\n\r\n";
    for (int fd : downloads.fds) ::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
    const SlowReaders reading(downloads, bytesPerRound, period);
    std::this_thread::sleep_for(std::chrono::seconds(12));
    figures.values["addr_ms"] = plainRequest(sandbox.files, serverAddrRequest(), "HTTP/1.1 200");
    measure(sandbox, figures);
    figures.values["read_mib"] = static_cast<double>(reading.received()) / (1 << 20);
    figures.values["descriptors"] = static_cast<double>(sandbox.descriptors());
}

void slowDownloadsByMebibytes(const std::string& program, Figures& figures) {
    slowDownloads(program, 16, 1 << 20, std::chrono::seconds(3), figures);
}

void downloadTrickle(const std::string& program, Figures& figures) {
    slowDownloads(program, 64, 1024, std::chrono::seconds(1), figures);
}

void speedUploads(const std::string& program, Figures& figures) {
    Sandbox sandbox(program, 0);
    for (int i = 0; i < 100; ++i) {
        plainRequest(sandbox.files, "POST /v1/Corp/tessaline/Upload/IpSpeed HTTP/1.1\r\nContent-Length: 4\r\n\r\nspdr",
                     "HTTP/1.1");
    }
    figures.values["files_kept"] = static_cast<double>(filesIn(sandbox.directory() / "files" / "speed"));
    measure(sandbox, figures);
}

void imBacklog(const std::string& program, Figures& figures) {
    Sandbox sandbox(program, 0);
    imtest::WireClient sender(sandbox.im);
    sandbox::im::ImOptions options;
    sender.loginWithSignature("810001", options.appKey, options.appToken);
    const std::string text(512 * 1024, 'b');
    int accepted = 0;
    for (int i = 0; i < 400; ++i) {
        SendMsgInner message;
        message.set_msgreceiver("810002");
        message.set_msgcontent(text);
        const auto reply = sender.call(29, message, 30000);
        if (reply && reply->protoerrorcode() == 200) ++accepted;
    }
    figures.values["accepted"] = accepted;
    std::uintmax_t bytes = 0;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(sandbox.directory(), error)) {
        if (entry.path().filename().string().starts_with("sandbox.sqlite")) bytes += entry.file_size(error);
    }
    figures.values["database_mib"] = static_cast<double>(bytes >> 20);
    measure(sandbox, figures);
}

}  // namespace

int main(int argc, char** argv) {
    platform::Log::setSink([](platform::LogLevel, std::string_view) {});
    ::signal(SIGPIPE, SIG_IGN);
    rlimit limit{};
    ::getrlimit(RLIMIT_NOFILE, &limit);
    limit.rlim_cur = limit.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &limit);

    const std::vector<std::pair<std::string, Attack>> attacks = {
        {"idle-files", idleFiles},   {"no-descriptors", noDescriptors}, {"tls-trickle", tlsTrickle},
        {"web-trickle", webTrickle}, {"im-no-login", imNoLogin},        {"probe-churn", probeChurn},
        {"log-upload", logUpload},   {"log-lying", logLying},           {"speed-uploads", speedUploads},
        {"store-quota", storeQuota}, {"slow-bodies", slowBodies},     {"refused-flood", refusedFlood},
        {"refused-whole", refusedWhole},
        {"folder-sweep", folderSweep}, {"chunked-bodies", chunkedBodies}, {"slow-downloads", slowDownloadsByMebibytes},
        {"download-trickle", downloadTrickle}, {"im-backlog", imBacklog},
    };
    std::vector<std::string> chosen;
    for (int i = 1; i < argc; ++i) {
        if (!std::string(argv[i]).starts_with("--")) chosen.push_back(argv[i]);
    }
    std::vector<std::pair<std::string, std::string>> programs = {{"this build", VELTRONA_SANDBOX_PROGRAM}};
    if (const char* peer = std::getenv("VELTRONA_SANDBOX_PEER"); peer && *peer) programs.emplace_back("peer", peer);

    for (const auto& [name, attack] : attacks) {
        if (!chosen.empty() && std::find(chosen.begin(), chosen.end(), name) == chosen.end()) continue;
        for (const auto& [label, program] : programs) {
            Figures figures;
            try {
                attack(program, figures);
            } catch (const std::exception& error) {
                std::cout << name << " (" << label << "): failed: " << error.what() << std::endl;
                continue;
            }
            std::cout << name << " (" << label << "):";
            for (const auto& [key, value] : figures.values) std::printf(" %s=%.1f", key.c_str(), value);
            std::cout << std::endl;
        }
    }
    return 0;
}

// The veltrona-sandbox program under abuse, as a client on the same machine
// could cause it: for each attack a fresh sandbox (a child process on a
// temporary data directory), the attack, then the sandbox's threads, address
// space, resident memory and share of a core, and how long well-behaved
// clients of its servers wait for an answer (-1: none within 10 s).
//
//   idle-files       3,000 idle connections to the file server
//   no-descriptors   1,068 idle connections to the file server, the sandbox
//                    started with a limit of 1,024 descriptors
//   tls-trickle      300 TLS connections to the REST server sending a byte of
//                    their handshake every 3 s (measured after 15 s)
//   im-no-login      512 idle connections to the IM service that never sign in
//   probe-churn      2,000 connections to the probe server, each echoed and closed
//   log-upload       a log upload announcing 200 MiB without a signature
//   speed-uploads    100 speed-result uploads (files kept)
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
#include "platform/foundation/Log.h"
#include "tests/support/imclient/WireClient.h"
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
    Sandbox(const std::string& program, rlim_t descriptors)
        : directory_(fs::temp_directory_path() / ("sandbox-abuse-" + std::to_string(::getpid()))) {
        fs::remove_all(directory_);
        fs::create_directories(directory_);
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

    int rest = 0, im = 0, outside = 0, files = 0, probe = 0;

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
void measure(const Sandbox& sandbox, Figures& figures, bool everyServer) {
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
    if (!everyServer) return;
    figures.values["rest_ms"] = tlsRequest(sandbox.rest);
    figures.values["outside_ms"] = tlsRequest(sandbox.outside);
    figures.values["im_ms"] = imLogin(sandbox.im);
    figures.values["probe_ms"] = plainRequest(sandbox.probe, "ping", "ping");
}

using Attack = std::function<void(const std::string& program, Figures& figures)>;

void idleFiles(const std::string& program, Figures& figures) {
    Sandbox sandbox(program, 0);
    Sockets idle;
    idle.open(sandbox.files, 3000);
    measure(sandbox, figures, true);
}

void noDescriptors(const std::string& program, Figures& figures) {
    Sandbox sandbox(program, 1024);
    Sockets idle;
    idle.open(sandbox.files, 1068);
    measure(sandbox, figures, true);
}

void tlsTrickle(const std::string& program, Figures& figures) {
    Sandbox sandbox(program, 0);
    Sockets tricklers;
    tricklers.open(sandbox.rest, 300);
    // The start of a TLS record of a handshake, then more of it, a byte each 3 s.
    const std::string hello = std::string("\x16\x03\x01\x02\x00\x01\x00\x01\xfc\x03\x03", 11) + std::string(500, 'h');
    const auto start = Clock::now();
    for (std::size_t at = 0; at < 5; ++at) {
        for (int fd : tricklers.fds) ::send(fd, hello.data() + at, 1, MSG_NOSIGNAL);
        std::this_thread::sleep_for(std::chrono::seconds(3));
    }
    figures.values["trickled_s"] = millisecondsSince(start) / 1000.0;
    measure(sandbox, figures, true);
}

void imNoLogin(const std::string& program, Figures& figures) {
    Sandbox sandbox(program, 0);
    Sockets idle;
    idle.open(sandbox.im, 512);
    std::this_thread::sleep_for(std::chrono::seconds(1));
    measure(sandbox, figures, true);
}

void probeChurn(const std::string& program, Figures& figures) {
    Sandbox sandbox(program, 0);
    for (int i = 0; i < 2000; ++i) plainRequest(sandbox.probe, "ping", "ping");
    measure(sandbox, figures, false);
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
}

void speedUploads(const std::string& program, Figures& figures) {
    Sandbox sandbox(program, 0);
    for (int i = 0; i < 100; ++i) {
        plainRequest(sandbox.files, "POST /v1/Corp/tessaline/Upload/IpSpeed HTTP/1.1\r\nContent-Length: 4\r\n\r\nspdr",
                     "HTTP/1.1");
    }
    std::size_t kept = 0;
    std::error_code error;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(sandbox.directory() / "files" / "speed", error)) {
        ++kept;
    }
    figures.values["files_kept"] = static_cast<double>(kept);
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
    measure(sandbox, figures, false);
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
        {"idle-files", idleFiles},       {"no-descriptors", noDescriptors}, {"tls-trickle", tlsTrickle},
        {"im-no-login", imNoLogin},      {"probe-churn", probeChurn},       {"log-upload", logUpload},
        {"speed-uploads", speedUploads}, {"im-backlog", imBacklog},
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

// Feeds the sandbox's file server requests whose heads it takes, with
// arbitrary parameters, ranges, offsets, lengths and bodies, over TCP as a
// client sends them, to a fresh server on a store of its own for each input.
//
// The input is up to four requests, each ended by a line "--". A request is
// lines: its kind and options, then the sender (or the log's user), the
// token (or the log's file name), the attachment's name, the Range header
// ("" for none), the Content-Length or the download's key, and the body,
// which is the rest. The kind is the first letter of the first line: "a" an
// attachment's upload, "d" its download, "l" a log, "s" a speed result, "r"
// the server address file. Letters after it: "x" a wrong signature, "c"
// sent chunked (Transfer-Encoding), "n" without Content-Length, "m" the
// Content-Length of its line instead of the body's size, "k" the download's
// signed key instead of its line, "p" the body in two sends.
//
// Whatever comes, the server answers or closes every request; an answer is
// an HTTP status line, and a download's body is as long as it says; the
// store's tally of each account is what its files take; nothing of a
// request stays in incoming/ and nothing lies outside the store's folders;
// and an attachment stored whole is never changed.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/foundation/Base64.h"
#include "platform/foundation/Digest.h"
#include "tests/foundation/TemporaryDirectory.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tools/sandbox/files/FileServer.h"

namespace {

namespace fs = std::filesystem;
using fuzz::require;

constexpr int kAnswerWaitMs = 10000;

struct Request {
    char kind = 'a';
    std::string options;
    std::string sender, token, name, range, lengthOrKey, body;
    bool has(char option) const { return options.find(option) != std::string::npos; }
};

std::vector<Request> requestsOf(std::string_view input) {
    std::vector<Request> requests;
    while (!input.empty() && requests.size() < 4) {
        const auto end = input.find("\n--\n");
        std::string_view text = input.substr(0, end);
        input = end == std::string_view::npos ? std::string_view() : input.substr(end + 4);
        Request request;
        std::string* const lines[] = {&request.options, &request.sender, &request.token,
                                      &request.name,    &request.range,  &request.lengthOrKey};
        for (std::string* line : lines) {
            const auto newline = text.find('\n');
            *line = std::string(text.substr(0, newline));
            text = newline == std::string_view::npos ? std::string_view() : text.substr(newline + 1);
        }
        request.body = std::string(text);
        if (request.options.empty()) continue;
        request.kind = request.options[0];
        requests.push_back(std::move(request));
    }
    return requests;
}

std::string percentEncoded(const std::string& text) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += digits[c >> 4];
            out += digits[c & 15];
        }
    }
    return out;
}

// A header line's value: no line ends of its own.
std::string headerValue(std::string text) {
    std::erase(text, '\r');
    return text;
}

std::string signature(const Request& request) {
    return request.has('x') ? "WRONG" : platform::md5HexUppercase("tessalinetessaline-files");
}

std::string headOf(const Request& request, const sandbox::FileServer& server) {
    std::string line;
    std::string headers;
    switch (request.kind) {
    case 'a':
        line = "POST /v1/Corp/tessaline/Upload/Attach?sig=" + signature(request) +
               "&token=" + percentEncoded(request.token) + "&type=1";
        headers = "rv_params: " +
                  platform::base64Encode("{ 'msgType':'6','msgSender':'" + request.sender +
                                         "','msgReceiver':'810002','msgDomain':'d','msgFileName':'" + request.name +
                                         "'}") +
                  "\r\n";
        break;
    case 'd': {
        std::string key = request.lengthOrKey;
        if (request.has('k')) {
            // The key the server signs: the address's part before the name.
            const std::string url = server.attachmentURL(request.sender, request.token, request.name);
            const auto end = url.rfind('/');
            key = url.substr(url.rfind('/', end - 1) + 1, end - url.rfind('/', end - 1) - 1);
        }
        line = "GET /files/attach/" + percentEncoded(request.sender) + "/" + percentEncoded(request.token) + "/" +
               percentEncoded(key) + "/" + percentEncoded(request.name);
        break;
    }
    case 'l':
        line = "POST /v1/Corp/tessaline/Upload/Log?appId=a&userName=" + percentEncoded(request.sender) +
               "&fileName=" + percentEncoded(request.token);
        break;
    case 's': line = "POST /v1/Corp/tessaline/Upload/IpSpeed"; break;
    default: line = "POST /v1/Corp/tessaline/Download/Attach?sig=" + signature(request); break;
    }
    if (!request.range.empty()) headers += "Range: " + headerValue(request.range) + "\r\n";
    if (request.has('c')) headers += "Transfer-Encoding: chunked\r\n";
    if (!request.has('n')) {
        headers += "Content-Length: " +
                   (request.has('m') ? headerValue(request.lengthOrKey) : std::to_string(request.body.size())) + "\r\n";
    }
    return line + " HTTP/1.1\r\nHost: fuzz\r\n" + headers + "\r\n";
}

int connectTo(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    require(fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0);
    return fd;
}

void sendAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n <= 0) return;  // the server may answer and close before the body is all sent
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
}

// Sends the request, ends the sending side and reads until the server
// closes; the answer, and whether it ended cleanly (not cut by a reset).
std::pair<std::string, bool> exchange(int port, const std::string& head, const Request& request) {
    const int fd = connectTo(port);
    const std::size_t split = request.has('p') ? request.body.size() / 2 : request.body.size();
    sendAll(fd, head + request.body.substr(0, split));
    sendAll(fd, std::string_view(request.body).substr(split));
    ::shutdown(fd, SHUT_WR);
    std::string answer;
    bool clean = false;
    char buffer[65536];
    for (;;) {
        pollfd waiting{fd, POLLIN, 0};
        require(::poll(&waiting, 1, kAnswerWaitMs) > 0);  // the server answers or closes in time
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) {
            clean = n == 0;
            break;
        }
        answer.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return {answer, clean};
}

void checkAnswer(const std::string& answer, bool clean, const Request& request) {
    if (answer.empty()) return;
    require(answer.size() >= 13 && answer.starts_with("HTTP/1.1 ") && std::isdigit(answer[9]) &&
            std::isdigit(answer[10]) && std::isdigit(answer[11]) && answer[12] == ' ');
    if (request.kind != 'd' || !clean) return;
    const auto blank = answer.find("\r\n\r\n");
    require(blank != std::string::npos);
    const std::string head = answer.substr(0, blank);
    const auto length = head.find("Content-Length: ");
    require(length != std::string::npos);
    require(std::stoull(head.substr(length + 16)) == answer.size() - blank - 4);
}

std::string contentsOf(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// What the store's files take, by account ("" for the speed results), and
// the attachments stored whole with their contents.
struct Store {
    std::map<std::string, std::uint64_t> taken;
    std::map<fs::path, std::string> attachments;
};

// The server's first sweep may still be taking away folders left empty: a
// walk it cuts short is walked again.
Store storeOf(const fs::path& root) {
    for (;;) {
        Store store;
        std::error_code error;
        for (auto it = fs::recursive_directory_iterator(root, error); !error && it != fs::recursive_directory_iterator();
             it.increment(error)) {
            std::error_code typeError;
            if (!it->is_regular_file(typeError)) continue;
            const fs::path relative = it->path().lexically_relative(root);
            auto part = relative.begin();
            const std::string top = part->string();
            if (top == ".address-key" || top == "ServerAddr.xml") continue;
            require(top == "attach" || top == "partial" || top == "logs" || top == "speed");
            const std::string account = top == "speed" ? std::string() : (++part)->string();
            store.taken[account] += sandbox::footprint(fs::file_size(it->path()));
            if (top == "attach") store.attachments[it->path()] = contentsOf(it->path());
        }
        if (!error) return store;
    }
}

void checkStore(const sandbox::FileServer& server, const fs::path& root, Store& before) {
    Store now = storeOf(root);
    std::uint64_t all = 0;
    for (const auto& [account, taken] : now.taken) {
        all += taken;
        if (!account.empty()) require(server.quota().used(account) == taken);
    }
    require(server.quota().used() == all);
    std::error_code error;
    require(!fs::exists(root / "incoming", error) || fs::is_empty(root / "incoming", error));
    for (const auto& [file, contents] : before.attachments) {
        const auto kept = now.attachments.find(file);
        require(kept != now.attachments.end() && kept->second == contents);
    }
    before = std::move(now);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = (fuzz::silenceLog(), true);
    (void)quiet;
    const std::vector<Request> requests = requestsOf(std::string_view(reinterpret_cast<const char*>(data), size));
    if (requests.empty()) return 0;
    foundation_test::TemporaryDirectory directory;
    sandbox::FileServerOptions options;
    options.dataDirectory = directory.path() / "files";
    options.maxAttachmentBytes = 64 << 10;
    options.maxLogBytes = 16 << 10;
    options.keepLogsPerUser = 2;
    options.maxSpeedResultBytes = 4 << 10;
    options.keepSpeedResults = 2;
    options.maxBytesPerAccount = 32 << 10;
    options.maxStoredBytes = 64 << 10;
    options.sweepInterval = std::chrono::hours(1);
    options.limits.workers = 2;
    options.limits.headDeadline = std::chrono::seconds(2);
    options.limits.idleLimit = std::chrono::seconds(2);
    options.limits.bodyDeadline = std::chrono::seconds(5);
    options.isSignedIn = [](const std::string& account) { return account != "stranger"; };
    fs::create_directories(options.dataDirectory);
    std::ofstream(options.dataDirectory / "ServerAddr.xml") << "<servers/>";
    sandbox::FileServer server(options);
    Store store = storeOf(options.dataDirectory);
    for (const Request& request : requests) {
        const auto [answer, clean] = exchange(server.port(), headOf(request, server), request);
        checkAnswer(answer, clean, request);
        checkStore(server, options.dataDirectory, store);
    }
    return 0;
}

/*
 * Publishes a sandbox's admin port and token in a small JSON file, reads them back, and carries
 * one command to that port over loopback TCP. The request is two lines, the token and then the
 * words as a JSON array; the answer is one line of JSON with ok and text. Each command uses a
 * connection of its own, and a failed connection or an unreadable reply comes back as an answer
 * with ok false.
 */
#include "tools/sandbox/im/AdminClient.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>

#include <nlohmann/json.hpp>

namespace sandbox::im {

namespace {

constexpr int kAnswerTimeoutMs = 10000;

}  // namespace

void writeAdminFile(const std::filesystem::path& file, const AdminAddress& address) {
    std::filesystem::path temporary = file;
    temporary += ".tmp";
    // A file created under this mask gets 0666 without 077, that is 0600. The mask belongs to the
    // whole process, hence the restore right after the write.
    const mode_t previous = umask(077);
    {
        std::ofstream out(temporary, std::ios::trunc);
        out << nlohmann::json{{"port", address.port}, {"token", address.token}}.dump() << "\n";
    }
    umask(previous);
    // The inner scope has closed the stream by now, so the rename puts finished text in place of
    // the old file in one step.
    std::filesystem::rename(temporary, file);
}

std::optional<AdminAddress> readAdminFile(const std::filesystem::path& file) {
    std::ifstream in(file);
    if (!in) return std::nullopt;
    // The false turns exceptions off: broken JSON gives a discarded value, which fails the
    // is_object test.
    nlohmann::json text = nlohmann::json::parse(in, nullptr, false);
    // On a non-const object a missing key is inserted as null, so it fails its type test like a
    // wrong value does.
    if (!text.is_object() || !text["port"].is_number_integer() || !text["token"].is_string()) return std::nullopt;
    return AdminAddress{text["port"].get<int>(), text["token"].get<std::string>()};
}

AdminAnswer sendAdminCommand(const AdminAddress& address, const std::vector<std::string>& words) {
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return {false, "no socket"};
    sockaddr_in target{};
    target.sin_family = AF_INET;
    target.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    target.sin_port = htons(static_cast<std::uint16_t>(address.port));
    if (connect(fd, reinterpret_cast<sockaddr*>(&target), sizeof target) != 0) {
        ::close(fd);
        return {false, "the sandbox's IM service is not running"};
    }
    const std::string request = address.token + "\n" + nlohmann::json(words).dump() + "\n";
    std::size_t sent = 0;
    // One send may take only part of the request, so the loop goes on from the first unsent byte.
    while (sent < request.size()) {
        // MSG_NOSIGNAL turns a connection closed by the peer into an error here; without it
        // SIGPIPE could end the process.
        ssize_t n = ::send(fd, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) break;
        sent += static_cast<std::size_t>(n);
    }
    std::string answer;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kAnswerTimeoutMs);
    char buffer[4096];
    // Waiting in slices of 100 ms lets the deadline be checked between them even when nothing
    // arrives.
    while (answer.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
        pollfd ready{fd, POLLIN, 0};
        if (poll(&ready, 1, 100) <= 0) continue;
        ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) break;
        answer.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    // With no newline, find gives npos and substr keeps everything; an empty answer fails to parse
    // and becomes the refusal below.
    nlohmann::json reply = nlohmann::json::parse(answer.substr(0, answer.find('\n')), nullptr, false);
    if (!reply.is_object() || !reply["ok"].is_boolean() || !reply["text"].is_string()) {
        return {false, "no answer from the sandbox's IM service"};
    }
    return {reply["ok"].get<bool>(), reply["text"].get<std::string>()};
}

}  // namespace sandbox::im

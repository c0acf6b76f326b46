// Feeds arbitrary bytes as a request head to the reader of the sandbox's
// plain HTTP servers (the file server's and the web pages'): a head it takes
// has a method and a path, no more header fields than the limit, and frames
// its body as RFC 9112 asks: each field line starts with a token right
// before its colon (no blank before the colon, no line folded onto the one
// before), no field value holds a CR, LF or NUL, and every Content-Length is
// the same number of at most 15 digits, the length the reader gives.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "tests/fuzz/FuzzSupport.h"
#include "tools/sandbox/files/PlainHttpHead.h"

namespace {

bool tokenChar(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
           std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

bool sameLetters(std::string_view name, std::string_view lowerName) {
    if (name.size() != lowerName.size()) return false;
    for (std::size_t i = 0; i < name.size(); ++i) {
        const char c = name[i] >= 'A' && name[i] <= 'Z' ? static_cast<char>(name[i] - 'A' + 'a') : name[i];
        if (c != lowerName[i]) return false;
    }
    return true;
}

// Checks each field line of a head the reader took, and returns the length
// its Content-Length lines give (0 without one).
std::uint64_t checkedFields(std::string_view head) {
    using fuzz::require;
    std::optional<std::string> length;
    std::size_t at = head.find("\r\n") + 2;
    for (std::size_t end = head.find("\r\n", at); end != at; at = end + 2, end = head.find("\r\n", at)) {
        const std::string_view line = head.substr(at, end - at);
        std::size_t nameEnd = 0;
        while (nameEnd < line.size() && tokenChar(line[nameEnd])) ++nameEnd;
        require(nameEnd > 0 && nameEnd < line.size() && line[nameEnd] == ':');
        std::string_view value = line.substr(nameEnd + 1);
        for (char c : value) require(c != '\r' && c != '\n' && c != '\0');
        if (!sameLetters(line.substr(0, nameEnd), "content-length")) continue;
        while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
        while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.remove_suffix(1);
        require(!value.empty() && value.size() <= 15);
        for (char c : value) require(c >= '0' && c <= '9');
        // Leading zeros aside, every length is the same.
        const std::string digits(value.substr(std::min(value.find_first_not_of('0'), value.size() - 1)));
        require(!length || *length == digits);
        length = digits;
    }
    return length ? std::stoull(*length) : 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using fuzz::require;
    const std::string_view head(reinterpret_cast<const char*>(data), size);
    const auto request = sandbox::parseRequestHead(head);
    if (!request) return 0;
    require(size <= sandbox::kMaxHeadBytes && head.ends_with("\r\n\r\n"));
    require(request->headers.size() <= sandbox::kMaxHeaders);
    require(request->contentLength == checkedFields(head));
    require(sandbox::url_decode(request->path).size() <= request->path.size());
    return 0;
}

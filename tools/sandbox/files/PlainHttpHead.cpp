/*
 * Turns the raw bytes of a request head into a PlainHttpRequest, or into nothing when a rule is
 * broken. parseRequestHead cuts the request line at its first two blanks, splits the target into
 * path and query, then walks the field lines down to the blank one. Escapes are decoded only after
 * the cutting, so an escaped separator stays part of its name or value. The functions share no
 * state, so a result depends on its input alone.
 */
#include "tools/sandbox/files/PlainHttpHead.h"

#include <algorithm>
#include <cctype>

namespace sandbox {

namespace {

// tolower is given unsigned chars because a negative char is outside the range it accepts.
std::string lower(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
    return out;
}

// Strips blanks and tabs only, so a stray CR or LF stays for the caller to refuse.
std::string trim(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    return std::string(text.substr(first, text.find_last_not_of(" \t") - first + 1));
}

// A field name: one or more of the characters RFC 9110 allows in a token,
// so that neither a blank before the colon nor a line folded onto the one
// before it (which starts with a blank) passes as a field.
bool isToken(std::string_view name) {
    static constexpr std::string_view kMarks = "!#$%&'*+-.^_`|~";
    return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || kMarks.find(c) != std::string_view::npos;
    });
}

// A Content-Length's value: a decimal number of at most 15 digits.
std::optional<std::uint64_t> lengthValue(const std::string& text) {
    if (text.empty() || text.size() > 15 || text.find_first_not_of("0123456789") != std::string::npos) {
        return std::nullopt;
    }
    // Fifteen digits reach at most 999999999999999, well inside 64 bits, so stoull cannot throw
    // here.
    return std::stoull(text);
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// A later pair replaces an earlier one of its name: "a=1&&b&a=2" leaves a as 2 and b empty, and
// skips the empty pair.
void parseQuery(std::string_view query, std::map<std::string, std::string>& into) {
    while (!query.empty()) {
        const auto amp = query.find('&');
        const std::string_view pair = query.substr(0, amp);
        const auto equals = pair.find('=');
        if (!pair.empty()) {
            into[url_decode(pair.substr(0, equals))] =
                equals == std::string_view::npos ? std::string() : url_decode(pair.substr(equals + 1));
        }
        if (amp == std::string_view::npos) break;
        query.remove_prefix(amp + 1);
    }
}

}  // namespace

std::string url_decode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Both digits must lie inside the text: "%41" becomes 'A' and i skips the digits, while
        // the '%' of "%4" is copied.
        if (text[i] == '%' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 && hexValue(text[i + 2]) >= 0) {
            out += static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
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

std::string PlainHttpRequest::queryValue(const std::string& key) const {
    auto found = query.find(key);
    return found == query.end() ? std::string() : found->second;
}

std::optional<PlainHttpRequest> parseRequestHead(std::string_view head) {
    // With the closing blank line required here, each search for a line end below finds one.
    if (head.size() > kMaxHeadBytes || !head.ends_with("\r\n\r\n")) return std::nullopt;
    PlainHttpRequest request;
    std::size_t lineEnd = head.find("\r\n");
    const std::string_view requestLine = head.substr(0, lineEnd);
    const auto first = requestLine.find(' ');
    const auto second = first == std::string_view::npos ? first : requestLine.find(' ', first + 1);
    if (first == std::string_view::npos || second == std::string_view::npos) return std::nullopt;
    request.method = std::string(requestLine.substr(0, first));
    request.target = std::string(requestLine.substr(first + 1, second - first - 1));
    std::string_view target = request.target;
    // A full URL names the path after its host.
    if (target.starts_with("http://")) {
        const auto slash = target.find('/', 7);
        target = slash == std::string_view::npos ? std::string_view("/") : target.substr(slash);
    }
    // Cut before decoding: "/a%3Fb?c=1" has the path "/a?b" and the query value c=1.
    const auto question = target.find('?');
    request.path = url_decode(target.substr(0, question));
    if (question != std::string_view::npos) parseQuery(target.substr(question + 1), request.query);
    std::size_t at = lineEnd + 2;
    std::optional<std::uint64_t> length;
    while (at < head.size()) {
        lineEnd = head.find("\r\n", at);
        if (lineEnd == at) break;
        const std::string_view line = head.substr(at, lineEnd - at);
        at = lineEnd + 2;
        const auto colon = line.find(':');
        if (colon == std::string_view::npos || !isToken(line.substr(0, colon))) return std::nullopt;
        const std::string name = lower(line.substr(0, colon));
        const std::string value = trim(line.substr(colon + 1));
        // The set's length is given because its NUL would otherwise end the string. Lines are
        // split at CR LF pairs only, so a lone CR or LF can still be in the value.
        if (value.find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos) return std::nullopt;
        if (name == "content-length") {
            // Every length the head gives is the same number.
            const std::optional<std::uint64_t> number = lengthValue(value);
            if (!number || (length && *length != *number)) return std::nullopt;
            length = number;
        }
        if (request.headers.size() >= kMaxHeaders) return std::nullopt;
        // A field sent twice keeps its last value.
        request.headers[name] = value;
    }
    // A head without the field also gives 0; only the headers map tells the two apart.
    request.contentLength = length.value_or(0);
    return request;
}

}  // namespace sandbox

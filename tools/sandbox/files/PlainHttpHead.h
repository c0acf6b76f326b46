#pragma once
// The head of a plain HTTP/1.1 request as the sandbox's small servers read
// it: the request line (a full "http://host/..." target names its path), the
// query decoded into pairs, and the header fields with lower-case names.
// A head has at most kMaxHeadBytes and kMaxHeaders fields. As RFC 9112 asks
// of a server, a head is refused whose field line does not start with a
// field name right before its colon (a blank before the colon, a line
// folded onto the one before it), whose field value holds a CR, LF or NUL,
// or whose Content-Length is not one decimal number of at most 15 digits
// (an empty one, a list, two different ones; the same one twice is one).

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace sandbox {

struct PlainHttpRequest {
    std::string method;
    std::string target;  // as sent
    std::string path;    // decoded, without the query
    std::map<std::string, std::string> query;
    std::map<std::string, std::string> headers;  // names in lower case
    std::uint64_t contentLength = 0;

    std::string header(const std::string& lowerName) const;
    // The query value, or empty.
    std::string queryValue(const std::string& key) const;
};

inline constexpr std::size_t kMaxHeadBytes = 16384;
inline constexpr std::size_t kMaxHeaders = 100;

// The head up to and including its blank line; nothing when it is not a
// request head within the limits.
std::optional<PlainHttpRequest> parseRequestHead(std::string_view head);

// Percent escapes and '+' (a blank) decoded; a '%' without two hex digits stays.
std::string url_decode(std::string_view text);

}  // namespace sandbox

#pragma once
// Query strings and form bodies built from key/value pairs. Each key and each
// value is percent-encoded on its own: only the unreserved characters of
// RFC 3986 (letters, digits, "-", ".", "_", "~") stay as they are, every other
// byte of the UTF-8 text becomes %XX. So no value can add, end or change a
// parameter, whatever it holds ("a&b=c", "+86 138", Chinese text).

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

using QueryItems = std::vector<std::pair<std::string, std::string>>;

class URLQuery {
public:
    // The text with every byte outside the unreserved set as %XX.
    static std::string encodeComponent(std::string_view text);
    // The text with every byte outside the characters a URL query may hold
    // (the unreserved ones and "!$&'()*+,;=:@/?") as %XX: how an address
    // taken from a reply is made fit to load ("%" itself becomes %25).
    static std::string encodeQueryAllowed(std::string_view text);
    // "key=value&key=value", each part encoded on its own.
    static std::string build(const QueryItems& items);
    // The URL with the items appended: after "?" when it has no query yet,
    // after "&" otherwise. No items leave the URL unchanged.
    static std::string appendToURL(std::string_view url, const QueryItems& items);
    // Splits "key=value&..." and decodes %XX and "+" (a blank in form bodies).
    // Malformed escapes are kept as they are.
    static QueryItems parse(std::string_view query);
};

}  // namespace platform

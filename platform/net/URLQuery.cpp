/*
 * Turns key/value pairs into query text and back, byte by byte. Building runs each part through
 * percentEncode with a test for the bytes to keep. Parsing splits the raw text at its separators
 * first and decodes afterwards, so an escaped separator such as %26 stays inside its value. A
 * literal plus is written as %2B, which keeps it apart from the plus that parsing reads as a
 * blank.
 */
#include "platform/net/URLQuery.h"

namespace platform {

namespace {

bool isUnreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == '~';
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string decodeComponent(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '+') {
            out += ' ';
        } else if (c == '%' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 && hexValue(text[i + 2]) >= 0) {
            // "%2B" gives 2 * 16 + 11 = 43, a plus, which is not looked at again and so does not
            // become a blank.
            out += static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
            i += 2;
        } else {
            out += c;
        }
    }
    return out;
}

// Every byte of the text that `keeps` refuses as %XX.
template <class Keeps>
std::string percentEncode(std::string_view text, Keeps keeps) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size() * 3);
    for (char ch : text) {
        // Unsigned, so a byte such as 0xE4 indexes kHex with 14 and 4; a negative char would index
        // outside the table.
        auto c = static_cast<unsigned char>(ch);
        if (keeps(c)) {
            out += ch;
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 0x0F];
        }
    }
    return out;
}

}  // namespace

std::string URLQuery::encodeComponent(std::string_view text) { return percentEncode(text, isUnreserved); }

std::string URLQuery::encodeQueryAllowed(std::string_view text) {
    return percentEncode(text, [](unsigned char c) {
        return isUnreserved(c) || std::string_view("!$&'()*+,;=:@/?").find(static_cast<char>(c)) != std::string_view::npos;
    });
}

std::string URLQuery::build(const QueryItems& items) {
    std::string out;
    for (const auto& [key, value] : items) {
        if (!out.empty()) out += '&';
        out += encodeComponent(key);
        out += '=';
        out += encodeComponent(value);
    }
    return out;
}

std::string URLQuery::appendToURL(std::string_view url, const QueryItems& items) {
    std::string out(url);
    // Without this return an empty list would still add a separator.
    if (items.empty()) return out;
    out += url.find('?') == std::string_view::npos ? '?' : '&';
    out += build(items);
    return out;
}

QueryItems URLQuery::parse(std::string_view query) {
    QueryItems items;
    while (!query.empty()) {
        std::size_t end = query.find('&');
        std::string_view pair = query.substr(0, end);
        if (!pair.empty()) {
            // Only the first "=" splits: "a=b=c" gives "a" and "b=c".
            std::size_t eq = pair.find('=');
            if (eq == std::string_view::npos) {
                items.emplace_back(decodeComponent(pair), std::string());
            } else {
                items.emplace_back(decodeComponent(pair.substr(0, eq)), decodeComponent(pair.substr(eq + 1)));
            }
        }
        // Checked before the removal: npos + 1 wraps to 0, so nothing would be removed and the
        // loop would not end.
        if (end == std::string_view::npos) break;
        query.remove_prefix(end + 1);
    }
    return items;
}

}  // namespace platform

#include "messaging/VCardText.h"

#include <algorithm>
#include <cctype>

namespace {

std::string_view trimmed(std::string_view line) {
    while (!line.empty() && std::isspace(static_cast<unsigned char>(line.front()))) line.remove_prefix(1);
    while (!line.empty() && std::isspace(static_cast<unsigned char>(line.back()))) line.remove_suffix(1);
    return line;
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
           });
}

// "NAME" or "GROUP.NAME": parts of letters, digits, "-" and "_", none empty.
bool isPropertyName(std::string_view name) {
    std::size_t start = 0;
    for (;;) {
        const auto end = name.find('.', start);
        const std::string_view part = name.substr(start, end - start);
        if (part.empty() || !std::all_of(part.begin(), part.end(), [](char c) {
                return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_';
            })) {
            return false;
        }
        if (end == std::string_view::npos) return true;
        start = end + 1;
    }
}

// "TYPE=HOME,VOICE", "CELL", "CHARSET=UTF-8": letters, digits and "-", "_",
// ",", "/", "+", with at most one "=" between a name and a value.
bool isParameter(std::string_view parameter) {
    if (!std::all_of(parameter.begin(), parameter.end(), [](char c) {
            return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' || c == ',' || c == '/' ||
                   c == '+' || c == '=';
        })) {
        return false;
    }
    const auto equals = parameter.find('=');
    if (equals == std::string_view::npos) return true;
    return equals > 0 && equals + 1 < parameter.size() && parameter.find('=', equals + 1) == std::string_view::npos;
}

// "NAME;PARAMETERS:value" with a property name and parameters that are
// not empty between their separators.
bool isPropertyLine(std::string_view line) {
    const auto colon = line.find(':');
    if (colon == std::string_view::npos || colon == 0) return false;
    const std::string_view head = line.substr(0, colon);
    std::size_t start = 0;
    for (bool first = true;; first = false) {
        const auto end = head.find(';', start);
        const std::string_view part = head.substr(start, end - start);
        if (part.empty()) return false;
        if (first && !isPropertyName(part)) return false;
        if (!first && !isParameter(part)) return false;
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return true;
}

// "BEGIN:..." or "END:...", with or without a group: a nested object.
bool beginsOrEndsAnObject(std::string_view line) {
    std::string_view name = line.substr(0, line.find_first_of(";:"));
    if (const auto dot = name.rfind('.'); dot != std::string_view::npos) name.remove_prefix(dot + 1);
    return equalsIgnoringCase(name, "BEGIN") || equalsIgnoringCase(name, "END");
}

std::string upperHead(std::string_view line) {
    std::string upper(line.substr(0, line.find(':')));
    std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return std::toupper(c); });
    return upper + ";";
}

// A quoted-printable value continued on the next line: the parser would
// read whatever follows as its text, so such a value is left out.
bool hasSoftLineBreak(std::string_view line) {
    return line.back() == '=' && upperHead(line).find("QUOTED-PRINTABLE") != std::string::npos;
}

bool isBase64(std::string_view line) {
    const std::string head = upperHead(line);
    // The parser takes a parameter that merely contains BASE64 for the encoding.
    return head.find("BASE64") != std::string::npos || head.find("=B;") != std::string::npos ||
           head.find(";B;") != std::string::npos;
}

// Base64 data is read by the parser as lines of their own and decoded
// without checks: only the alphabet and blanks, with the padding ("=", at
// most two) at its very end.
bool isBase64Data(std::string_view data) {
    data = trimmed(data);
    std::size_t padding = 0;
    while (!data.empty() && data.back() == '=') {
        data.remove_suffix(1);
        ++padding;
    }
    return padding <= 2 && std::all_of(data.begin(), data.end(), [](char c) {
               return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '/' || c == ' ' || c == '\t';
           });
}

bool endsWithPadding(std::string_view data) {
    data = trimmed(data);
    return !data.empty() && data.back() == '=';
}

}  // namespace

std::vector<std::string> wellFormedCards(std::string_view text) {
    std::vector<std::string> cards;
    std::string card;
    bool inCard = false;
    bool keepingProperty = false;  // the last property line was kept: its continuations are too
    bool base64 = false;           // the last property line carries base64 data
    bool padded = false;           // whose padding has come: it has ended
    auto finish = [&] {
        if (inCard) cards.push_back("BEGIN:VCARD\r\n" + card + "END:VCARD\r\n");
        card.clear();
        inCard = keepingProperty = base64 = padded = false;
    };
    std::size_t start = 0;
    while (start <= text.size()) {
        const auto end = text.find('\n', start);
        std::string_view line =
            text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        start = end == std::string_view::npos ? text.size() + 1 : end + 1;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        // A control character (a lone carriage return, a NUL) ends a line for the parser.
        if (std::any_of(line.begin(), line.end(),
                        [](char c) { return static_cast<unsigned char>(c) < 0x20 && c != '\t'; }))
            line = {};
        const std::string_view bare = trimmed(line);
        if (equalsIgnoringCase(bare, "BEGIN:VCARD")) {
            finish();
            inCard = true;
            continue;
        }
        if (!inCard) continue;
        if (equalsIgnoringCase(bare, "END:VCARD")) {
            finish();
            continue;
        }
        const bool folded = !line.empty() && (line.front() == ' ' || line.front() == '\t');
        if (folded && keepingProperty) {
            if (trimmed(line).empty()) continue;
            if (base64 && (padded || !isBase64Data(line))) {
                keepingProperty = false;
                continue;
            }
            card.append(line).append("\r\n");
            padded = base64 && endsWithPadding(line);
            continue;
        }
        base64 = isBase64(line);
        keepingProperty = isPropertyLine(line) && !beginsOrEndsAnObject(line) &&
                          (!base64 || isBase64Data(line.substr(line.find(':') + 1))) && !hasSoftLineBreak(line);
        if (!keepingProperty) continue;
        card.append(line).append("\r\n");
        padded = base64 && endsWithPadding(line.substr(line.find(':') + 1));
    }
    finish();
    return cards;
}

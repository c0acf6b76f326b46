#include "platform/foundation/Redaction.h"

#include <algorithm>
#include <cctype>

namespace platform {

namespace {

constexpr std::string_view kMask = "***";

struct Replacement {
    std::size_t begin;
    std::size_t end;
    std::string text;
};

bool isSecretKey(std::string_view key, const std::vector<std::string>& names) {
    auto lower = [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); };
    for (const auto& name : names) {
        if (name.empty() || name.size() > key.size()) continue;
        std::string_view tail = key.substr(key.size() - name.size());
        if (std::equal(tail.begin(), tail.end(), name.begin(), name.end(),
                       [&](char a, char b) { return lower(a) == lower(b); })) {
            return true;
        }
    }
    return false;
}

std::size_t backslashesBefore(std::string_view text, std::size_t pos) {
    std::size_t count = 0;
    while (pos > count && text[pos - count - 1] == '\\') ++count;
    return count;
}

// Whether the quote at pos closes a string of the given level: level 0 is a
// plain JSON string, level 1 a JSON string inside another JSON string, whose
// quotes are written \".
bool closesString(std::string_view text, std::size_t pos, int level) {
    std::size_t slashes = backslashesBefore(text, pos);
    return level == 0 ? slashes % 2 == 0 : slashes % 4 == 1;
}

// Position of the quote that closes the string whose content starts at from,
// or npos when the text ends first.
std::size_t closingQuote(std::string_view text, std::size_t from, int level) {
    for (std::size_t i = from; i < text.size(); ++i) {
        if (text[i] == '"' && closesString(text, i, level)) return i;
    }
    return std::string_view::npos;
}

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// The JSON value after the colon at colon, when the key before it is secret.
void maskJsonValue(std::string_view text, std::size_t colon, const std::vector<std::string>& keys,
                   std::vector<Replacement>& out) {
    // The key: a quoted name just before the colon (blanks allowed).
    std::size_t close = colon;
    while (close > 0 && isSpace(text[close - 1])) --close;
    if (close == 0 || text[close - 1] != '"') return;
    --close;
    int level = backslashesBefore(text, close) % 2 == 1 ? 1 : 0;
    std::size_t keyEnd = level == 1 ? close - 1 : close;
    std::size_t open = text.rfind('"', keyEnd == 0 ? 0 : keyEnd - 1);
    if (open == std::string_view::npos || keyEnd == 0) return;
    std::size_t keyBegin = open + 1;
    if (level == 1 && (open == 0 || text[open - 1] != '\\')) return;
    if (!isSecretKey(text.substr(keyBegin, keyEnd - keyBegin), keys)) return;

    std::string quote = level == 1 ? "\\\"" : "\"";
    std::size_t start = colon + 1;
    while (start < text.size() && isSpace(text[start])) ++start;
    if (text.compare(start, quote.size(), quote) == 0) {
        std::size_t content = start + quote.size();
        std::size_t end = closingQuote(text, content, level);
        if (level == 1 && end != std::string_view::npos) --end;  // keep the backslash of \"
        out.push_back({content, end == std::string_view::npos ? text.size() : end, std::string(kMask)});
        return;
    }
    std::size_t end = start;
    if (start < text.size() && (text[start] == '{' || text[start] == '[')) {
        // An object or array: up to its matching bracket, strings skipped.
        int depth = 0;
        for (; end < text.size(); ++end) {
            char c = text[end];
            if (c == '"') {
                std::size_t after = closingQuote(text, end + 1, 0);
                if (after == std::string_view::npos) {
                    end = text.size();
                    break;
                }
                end = after;
            } else if (c == '{' || c == '[') {
                ++depth;
            } else if ((c == '}' || c == ']') && --depth == 0) {
                ++end;
                break;
            }
        }
    } else {
        while (end < text.size() && !isSpace(text[end]) &&
               std::string_view(",}]\\").find(text[end]) == std::string_view::npos)
            ++end;
    }
    if (end > start) out.push_back({start, end, quote + std::string(kMask) + quote});
}

bool isFormKeyChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.' || c == '[' || c == ']';
}

// The form value after the equals sign at equals, when the key before it is secret.
void maskFormValue(std::string_view text, std::size_t equals, const std::vector<std::string>& keys,
                   std::vector<Replacement>& out) {
    std::size_t keyBegin = equals;
    while (keyBegin > 0 && isFormKeyChar(text[keyBegin - 1])) --keyBegin;
    if (keyBegin == equals || !isSecretKey(text.substr(keyBegin, equals - keyBegin), keys)) return;
    std::size_t end = equals + 1;
    while (end < text.size() && !isSpace(text[end]) &&
           std::string_view("&\"'#").find(text[end]) == std::string_view::npos)
        ++end;
    if (end > equals + 1) out.push_back({equals + 1, end, std::string(kMask)});
}

}  // namespace

const std::vector<std::string>& defaultSecretKeys() {
    static const std::vector<std::string> keys{"password", "voipPwd", "uptoken", "captcha", "token"};
    return keys;
}

std::string redactSecrets(std::string_view text, const std::vector<std::string>& keys) {
    std::vector<Replacement> replacements;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == ':')
            maskJsonValue(text, i, keys, replacements);
        else if (text[i] == '=')
            maskFormValue(text, i, keys, replacements);
    }
    std::sort(replacements.begin(), replacements.end(),
              [](const Replacement& a, const Replacement& b) { return a.begin < b.begin; });
    std::string out;
    out.reserve(text.size());
    std::size_t copied = 0;
    for (const auto& r : replacements) {
        if (r.begin < copied) continue;  // inside a value masked already
        out.append(text.substr(copied, r.begin - copied));
        out += r.text;
        copied = r.end;
    }
    out.append(text.substr(copied));
    return out;
}

}  // namespace platform

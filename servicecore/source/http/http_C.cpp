/*
 * Turns requests into bytes and bytes into responses. The setters fill optional fields of a
 * message; BuildRequestHead writes the fields that are set, in a fixed order, into the caller's
 * buffer, and ParseResponse goes the other way, feeding header lines through the same setters. A
 * body is either held in the message or replaced by kStreamedBodyMarker, in which case only its
 * length goes into the head and the caller sends the bytes. Method and uri must be set before a
 * head is built.
 */
#include "servicecore/source/http/http_C.h"

#include <strings.h>
#include <cassert>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string_view>

namespace {

// ParseResponse refuses a response whose code is not in this list, so a server's new code has to
// be added here, and the count below raised with it.
constexpr int kKnownStatusCodes[] = {100, 101, 200, 201, 202, 203, 204, 205, 206, 300, 301, 302, 303, 304, 305,
                                     307, 400, 401, 402, 403, 404, 405, 406, 407, 408, 409, 410, 411, 412, 413,
                                     414, 415, 416, 417, 500, 501, 502, 503, 504, 505, 511, 512, 513};
static_assert(std::size(kKnownStatusCodes) == 43);

const char* methodText(int method) {
    // Indexed by the method code, so the order of the texts must match the HTTP_METHOD_ constants
    // from GET to POST. Codes outside that range give null, which BuildRequestHead reports as -1.
    static const char* const texts[] = {"GET", "PUT", "DELETE", "POST"};
    return method >= HTTP_METHOD_GET && method <= HTTP_METHOD_POST ? texts[method] : nullptr;
}

std::string trimmed(const char* text) {
    assert(text && "a header setter needs a text");
    std::string_view view(text);
    // Control characters count as blank too, so a tab or line end around a value goes as well. The
    // casts keep bytes above 127 from turning negative where char is signed.
    auto blank = [](char c) { return static_cast<unsigned char>(c) >= 1 && static_cast<unsigned char>(c) <= 32; };
    while (!view.empty() && blank(view.front())) view.remove_prefix(1);
    while (!view.empty() && blank(view.back())) view.remove_suffix(1);
    return std::string(view);
}

bool startsWithNoCase(std::string_view line, std::string_view name) {
    // The size test comes first because a string_view has no terminator: strncasecmp could
    // otherwise read past the end of a short line.
    return line.size() >= name.size() && strncasecmp(line.data(), name.data(), name.size()) == 0;
}

// Appends to a bounded buffer; false once the text does not fit.
struct HeadWriter {
    char* buffer;
    std::size_t size;
    std::size_t used = 0;

    bool append(std::string_view text) {
        // used never exceeds size, so the subtraction cannot wrap. A text that does not fit is
        // left out whole, and nothing is written beyond the buffer.
        if (text.size() > size - used) return false;
        std::memcpy(buffer + used, text.data(), text.size());
        used += text.size();
        return true;
    }
    bool header(const char* name, const std::optional<std::string>& value) {
        // A header that is not set counts as written, so the chain in BuildRequestHead goes on. A
        // header set to an empty text is still written, with nothing after its name.
        return !value || (append(name) && append(*value) && append("\r\n"));
    }
};

std::string dateText() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[64];
    std::strftime(text, sizeof text, "%a %b %e %H:%M:%S %Y", &local);
    return text;
}

// Reads the leading decimal number of a header value; 0 for none.
std::int32_t decimalValue(std::string_view value) {
    std::int64_t number = 0;
    std::size_t i = 0;
    while (i < value.size() && (value[i] == ' ' || value[i] == '\t')) ++i;
    for (; i < value.size() && value[i] >= '0' && value[i] <= '9'; ++i) {
        number = number * 10 + (value[i] - '0');
        // Stopping here keeps a long run of digits from overflowing: 3000000000 becomes
        // 2147483647.
        if (number > INT32_MAX) return INT32_MAX;
    }
    return static_cast<std::int32_t>(number);
}

}  // namespace

void SetContentType(HttpMessage& m, const char* v) { m.contentType = trimmed(v); }
void SetAgentData(HttpMessage& m, const char* v) { m.agent = trimmed(v); }
void SetUserAgentData(HttpMessage& m, const char* v) { m.userAgent = trimmed(v); }
void SetHost(HttpMessage& m, const char* v) { m.host = trimmed(v); }
void SetAuthorizationData(HttpMessage& m, const char* v) { m.authorization = trimmed(v); }
void SetMobileNumData(HttpMessage& m, const char* v) { m.mobileNumber = trimmed(v); }
void SetTransferEncodingData(HttpMessage& m, const char* v) { m.transferEncoding = trimmed(v); }
void SetAccept(HttpMessage& m, const char* v) { m.accept = trimmed(v); }
void SetRange(HttpMessage& m, const char* v) { m.range = trimmed(v); }
void SetContentRange(HttpMessage& m, const char* v) { m.contentRange = trimmed(v); }
void SetAcceptRanges(HttpMessage& m, const char* v) { m.acceptRanges = trimmed(v); }
void SetRzmParams(HttpMessage& m, const char* v) { m.rzmParams = trimmed(v); }
void SetConnection(HttpMessage& m, const char* v) { m.connection = trimmed(v); }

// A length of -1 means data is a terminated text to be measured. With a null pointer or a length
// of 0 there is no body afterwards, and any earlier one is dropped.
void SetContentData(HttpMessage& message, const char* data, std::int32_t length) {
    if (length == -1) length = data ? static_cast<std::int32_t>(std::strlen(data)) : 0;
    message.body.reset();
    message.contentLength = length;
    if (length <= 0 || !data) return;
    // contentLength keeps the real size while the body holds only the marker: marker and 600 give
    // "Content-Length:600" in the head and no body bytes after it.
    if (strcasecmp(data, kStreamedBodyMarker) == 0) {
        message.body = std::string(kStreamedBodyMarker);
    } else {
        message.body = std::string(data, static_cast<std::size_t>(length));
    }
}

void SetMethod(HttpRequest& request, int method) {
    assert(methodText(method) && "one of the four method codes");
    request.method = method;
}

void SetURI(HttpRequest& request, const char* uri) {
    assert(uri && "a request needs a uri text");
    request.uri = std::string(uri);
}

// The pointer belongs to the message and holds only until its body is set again or the message
// goes away. Null means no body.
const char* ContentData(const HttpMessage& message) { return message.body ? message.body->c_str() : nullptr; }

int GetStatusCode(const HttpResponse& response) { return response.statusCode; }

bool IsStreamedBody(const HttpMessage& message) {
    return message.body && strcasecmp(message.body->c_str(), kStreamedBodyMarker) == 0;
}

bool IsKnownStatusCode(int code) {
    for (int known : kKnownStatusCodes) {
        if (known == code) return true;
    }
    return false;
}

// Returns 0, or -1 for an unknown method, -2 for a missing uri and -4 when the buffer is too
// small. length is set only on success; after -4 the buffer may hold part of a head. No NUL is
// added, so the caller must go by length.
int BuildRequestHead(const HttpRequest& request, char* buffer, std::size_t size, std::size_t& length) {
    length = 0;
    const char* method = methodText(request.method);
    if (!method) return -1;
    if (!request.uri) return -2;
    HeadWriter out{buffer, size};
    // The && chain stops at the first text that does not fit, so the later, shorter ones cannot
    // slip in behind a gap. Connection and Content-Type have defaults and are written even when
    // not set.
    bool fits = out.append(method) && out.append(" ") && out.append(*request.uri) && out.append(" HTTP/1.1\r\n") &&
                out.append("Date:") && out.append(dateText()) && out.append("\r\n") &&
                out.header("Accept:", request.accept) && out.header("Authorization:", request.authorization) &&
                out.header("Host:", request.host) && out.header("Agent:", request.agent) &&
                out.header("Range:", request.range) && out.header("Content-Range:", request.contentRange) &&
                out.header("Accept-Ranges:", request.acceptRanges) && out.header("rv_params:", request.rzmParams) &&
                out.header("Connection:", request.connection ? request.connection : std::string("close")) &&
                out.header("Content-Type:", request.contentType ? request.contentType : std::string("text/plain")) &&
                out.append("Content-Length:") && out.append(std::to_string(request.body ? request.contentLength : 0)) &&
                out.append("\r\n\r\n");
    // A streamed body must stay out of the buffer, or the marker text itself would be sent as
    // content.
    if (fits && request.body && !IsStreamedBody(request)) {
        fits = out.append(std::string_view(*request.body).substr(0, static_cast<std::size_t>(request.contentLength)));
    }
    if (!fits) return -4;
    length = out.used;
    return 0;
}

// Returns 0, or -1 for no input, -3 for a bad status line or unknown code, -5 when the blank line
// has not arrived and -6 for too long a head. These checks come before the first change to
// response, so a refused input leaves it as it was.
int ParseResponse(HttpResponse& response, const char* bytes, std::size_t size) {
    if (!bytes || size == 0) return -1;
    const std::string_view all(bytes, size);
    const std::size_t lineEnd = all.find("\r\n");
    std::string_view statusLine =
        all.substr(0, lineEnd == std::string_view::npos ? std::min<std::size_t>(size, 300) : lineEnd);
    // "version code reason": the version is one word, the code a number.
    const std::size_t space = statusLine.find(' ');
    if (space == std::string_view::npos || space > 255) return -3;
    std::string_view rest = statusLine.substr(space + 1);
    int code = 0;
    std::size_t digits = 0;
    // Up to four digits are read so that a longer number is not mistaken for a known code: "2000"
    // gives 2000 and is refused, where three digits would have given 200.
    while (digits < rest.size() && digits < 4 && rest[digits] >= '0' && rest[digits] <= '9') {
        code = code * 10 + (rest[digits] - '0');
        ++digits;
    }
    if (digits == 0 || !IsKnownStatusCode(code)) return -3;
    const std::size_t blank = all.find("\r\n\r\n");
    if (blank == std::string_view::npos) return -5;
    const std::size_t headSize = blank + 4;
    if (headSize > kMaxResponseHeadBytes) return -6;

    using Setter = void (*)(HttpMessage&, const char*);
    // Names are compared from the start of the line, so "Range:" does not catch a "Content-Range:"
    // line. Content-Length is handled apart because it needs a number.
    static const std::pair<std::string_view, Setter> kHeaders[] = {
        {"content-type:", SetContentType},
        {"Agent:", SetAgentData},
        {"User-Agent:", SetUserAgentData},
        {"Authorization:", SetAuthorizationData},
        {"X-Up-Calling-Line-ID:", SetMobileNumData},
        {"Transfer-Encoding:", SetTransferEncodingData},
        {"Range:", SetRange},
        {"Content-Range:", SetContentRange},
        {"Accept-Ranges:", SetAcceptRanges},
        {"rv_params:", SetRzmParams},
        {"Connection:", SetConnection},
    };
    bool lengthSeen = false;
    std::int32_t contentLength = 0;
    std::size_t at = 0;
    // The first round looks at the status line. The last header line ends at blank itself, so at
    // then moves past blank and the loop stops before the body; the find therefore always succeeds
    // here.
    while (at < blank) {
        std::size_t end = all.find("\r\n", at);
        std::string_view line = all.substr(at, end - at);
        at = end + 2;
        bool matched = false;
        for (const auto& [name, setter] : kHeaders) {
            if (!startsWithNoCase(line, name)) continue;
            // The copy supplies the terminator the setter needs; a pointer into the line would run
            // on into the headers after it.
            setter(response, std::string(line.substr(name.size())).c_str());
            matched = true;
            break;
        }
        if (!matched && startsWithNoCase(line, "content-length:")) {
            contentLength = decimalValue(line.substr(15));
            lengthSeen = true;
        }
    }
    if (lengthSeen && contentLength > 0) {
        const std::size_t present = size - headSize;
        // The body may have arrived only in part: Content-Length 500 with 200 bytes present stores
        // 200 bytes but keeps contentLength at 500. Bytes beyond the announced length are left
        // out.
        const auto copied = static_cast<std::int32_t>(std::min<std::size_t>(present, contentLength));
        response.body.reset();
        response.contentLength = contentLength;
        if (copied > 0) response.body = std::string(bytes + headSize, static_cast<std::size_t>(copied));
    } else if (lengthSeen) {
        response.contentLength = contentLength;
    }
    response.statusCode = code;
    return 0;
}

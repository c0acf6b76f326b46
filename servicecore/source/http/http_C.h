#pragma once
// The HTTP/1.1 messages of the file transfers: a request or response as named
// header values, a body and a content length; the setters of each header; the
// writer of a request head into a caller's buffer; and the parser of a
// response head. No chunked coding, no redirects: one request and one
// response per connection.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

inline constexpr int HTTP_METHOD_GET = 0;
inline constexpr int HTTP_METHOD_PUT = 1;
inline constexpr int HTTP_METHOD_DELETE = 2;
inline constexpr int HTTP_METHOD_POST = 3;

// A body of this text (any case) carries only its length: the caller sends
// that many bytes itself after the head.
inline constexpr const char* kStreamedBodyMarker = "TRestClient(NoDataOnlyLenth)";

// A response head (status line, headers and the blank line) is at most this
// long; longer ones are refused.
inline constexpr std::size_t kMaxResponseHeadBytes = 1024;

struct HttpMessage {
    std::optional<std::string> contentType;
    std::optional<std::string> body;
    std::optional<std::string> agent;
    std::optional<std::string> userAgent;
    std::optional<std::string> host;
    std::optional<std::string> authorization;
    std::optional<std::string> mobileNumber;
    std::optional<std::string> transferEncoding;
    std::optional<std::string> accept;
    std::optional<std::string> range;
    std::optional<std::string> contentRange;
    std::optional<std::string> acceptRanges;
    std::optional<std::string> rzmParams;
    std::optional<std::string> connection;
    std::int32_t contentLength = -1;
};

struct HttpRequest : HttpMessage {
    int method = -1;
    std::optional<std::string> uri;
};

struct HttpResponse : HttpMessage {
    int statusCode = 0;
};

// Each header setter keeps a copy of the text without leading and trailing
// bytes 1 to 32.
void SetContentType(HttpMessage& message, const char* contentType);
void SetAgentData(HttpMessage& message, const char* strAgentData);
void SetUserAgentData(HttpMessage& message, const char* strUserAgentData);
void SetHost(HttpMessage& message, const char* strHost);
void SetAuthorizationData(HttpMessage& message, const char* strAuthorizaionData);
void SetMobileNumData(HttpMessage& message, const char* strMobileNumData);
void SetTransferEncodingData(HttpMessage& message, const char* strTransferEncoding);
void SetAccept(HttpMessage& message, const char* strAccept);
void SetRange(HttpMessage& message, const char* strRange);
void SetContentRange(HttpMessage& message, const char* strContentRange);
void SetAcceptRanges(HttpMessage& message, const char* strAcceptRanges);
void SetRzmParams(HttpMessage& message, const char* strRzmParams);
void SetConnection(HttpMessage& message, const char* strConnection);

// length -1 takes the text's length; 0 or less leaves no body. The streamed
// marker stands as the body and only its length counts.
void SetContentData(HttpMessage& message, const char* data, std::int32_t length);
void SetMethod(HttpRequest& request, int method);
void SetURI(HttpRequest& request, const char* uri);
const char* ContentData(const HttpMessage& message);
int GetStatusCode(const HttpResponse& response);
bool IsStreamedBody(const HttpMessage& message);
bool IsKnownStatusCode(int code);

// Writes the request line, the headers and the blank line (and a body that
// is not streamed) into buffer: 0 and the bytes written; -1 no method, -2 no
// uri, -4 the head does not fit into size bytes (nothing usable is left).
int BuildRequestHead(const HttpRequest& request, char* buffer, std::size_t size, std::size_t& length);

// 0; -1 no bytes; -3 status code unknown; -5 no blank line; -6 a head longer
// than kMaxResponseHeadBytes or a status line that cannot be read.
int ParseResponse(HttpResponse& response, const char* bytes, std::size_t size);

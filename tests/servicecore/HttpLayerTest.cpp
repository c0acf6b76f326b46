// The HTTP layer of the file transfers: the request head writer with its
// bound, the response parser with its bounds, and the connection's failures.

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "servicecore/source/http/MultiplexHttpClient.h"
#include "servicecore/source/http/http_C.h"

namespace {

// Returns only the bytes that the writer reports as its length, not the rest of the zeroed buffer.
// It uses EXPECT because a fatal assertion cannot stand in a function that returns a value.
std::string head(const HttpRequest& request, std::size_t size = 10240) {
    std::string buffer(size, '\0');
    std::size_t length = 0;
    EXPECT_EQ(BuildRequestHead(request, buffer.data(), buffer.size(), length), 0);
    return buffer.substr(0, length);
}

// The smallest request the writer accepts: without the method it answers -1, without the URI -2.
HttpRequest getRequest() {
    HttpRequest request;
    SetMethod(request, HTTP_METHOD_GET);
    SetURI(request, "/v1/file?x=1");
    return request;
}

int parse(const std::string& bytes, HttpResponse& response) {
    return ParseResponse(response, bytes.data(), bytes.size());
}

}  // namespace

TEST(HttpLayer, RequestHeadsCarryTheirDefaultsAndSetValues) {
    HttpRequest plain = getRequest();
    const std::string closed = head(plain);
    // A search backwards from position 0 can match only at the start, so this tests a prefix. It
    // stops at the Date name because the value changes with the clock.
    EXPECT_EQ(closed.rfind("GET /v1/file?x=1 HTTP/1.1\r\nDate:", 0), 0u);
    EXPECT_NE(closed.find("\r\nConnection:close\r\n"), std::string::npos);
    EXPECT_NE(closed.find("\r\nContent-Type:text/plain\r\nContent-Length:0\r\n\r\n"), std::string::npos);

    HttpRequest streamed = getRequest();
    SetConnection(streamed, "keep-alive");
    // The length 5000 is given apart from the text, so the head announces 5000 and the text itself
    // is not written after the blank line.
    SetContentData(streamed, "trestclient(nodataonlylenth)", 5000);
    SetRzmParams(streamed, "e30=");
    const std::string text = head(streamed);
    EXPECT_NE(text.find("\r\nConnection:keep-alive\r\n"), std::string::npos);
    EXPECT_NE(text.find("\r\nrv_params:e30=\r\n"), std::string::npos);
    EXPECT_NE(text.find("Content-Length:5000\r\n\r\n"), std::string::npos);
    EXPECT_EQ(text.substr(text.size() - 4), "\r\n\r\n") << "a streamed body is the caller's to send";

    HttpRequest withBody = getRequest();
    // With -1 the length is taken from the text and the body follows the head. The tail of 17
    // characters is the four of the blank line and the 13 of the body.
    SetContentData(withBody, "{ 'type':'1'}", -1);
    EXPECT_EQ(head(withBody).substr(head(withBody).size() - 17), "\r\n\r\n{ 'type':'1'}");
}

TEST(HttpLayer, AHeadThatDoesNotFitIsRefusedWithoutWritingPastTheBuffer) {
    HttpRequest request = getRequest();
    SetHost(request, std::string(300, 'h').c_str());
    // The writer is told of 200 bytes while the buffer has 205, so a write past the bound would
    // change the guard word.
    std::string buffer(200, '#');
    buffer += "GUARD";
    // Starts at a value other than 0, so that the 0 expected below must have been written by the
    // refused call.
    std::size_t length = 99;
    EXPECT_EQ(BuildRequestHead(request, buffer.data(), 200, length), -4);
    EXPECT_EQ(length, 0u);
    EXPECT_EQ(buffer.substr(200), "GUARD");

    HttpRequest noMethod;
    SetURI(noMethod, "/");
    EXPECT_EQ(BuildRequestHead(noMethod, buffer.data(), 200, length), -1);
    HttpRequest noUri;
    SetMethod(noUri, HTTP_METHOD_POST);
    EXPECT_EQ(BuildRequestHead(noUri, buffer.data(), 200, length), -2);
}

TEST(HttpLayer, SettersTrimBlanksAndControlBytes) {
    HttpMessage message;
    SetContentType(message, "  application/json \r");
    EXPECT_EQ(*message.contentType, "application/json");
    // A value made only of blanks leaves the field set but empty, which is not the same as a field
    // that was never set.
    SetAccept(message, " \t ");
    EXPECT_EQ(*message.accept, "");
}

TEST(HttpLayer, ResponsesAreParsedWithinTheirBounds) {
    struct Case {
        const char* name;
        std::string bytes;
        int result;
    };
    const std::string line = "HTTP/1.1 200 OK\r\n";
    // The fixed part is 17 bytes of status line, 7 of header name and two line ends, 28 in all, so
    // a head of 1,024 bytes gets 996 bytes of filler.
    const auto padded = [&](std::size_t headSize) {
        // One filler header that brings the head (blank line included) to headSize.
        const std::size_t fixed = line.size() + std::strlen("X-Fill:") + 2 + 2;
        return line + "X-Fill:" + std::string(headSize - fixed, 'f') + "\r\n\r\n";
    };
    // The codes also show the order of the checks: the text without a status line has no blank
    // line either, yet it gives -3 and not -5. The two padded heads sit on either side of the size
    // limit.
    const Case cases[] = {
        {"empty", "", -1},
        {"unknown status 418", "HTTP/1.1 418 Teapot\r\n\r\n", -3},
        {"206 is known", "HTTP/1.1 206 Partial Content\r\nContent-Length:0\r\n\r\n", 0},
        {"no blank line", "HTTP/1.1 200 OK\r\nContent-Length:3\r\n", -5},
        {"head of 1,024 bytes", padded(1024), 0},
        {"head of 1,025 bytes", padded(1025), -6},
        {"no status line", "garbage", -3},
    };
    for (const Case& c : cases) {
        HttpResponse response;
        EXPECT_EQ(parse(c.bytes, response), c.result) << c.name;
    }
}

TEST(HttpLayer, ParsedHeadersGoToTheirFieldsAndTheBodyNeedsALength) {
    HttpResponse response;
    // The header names are in lower case and must still be recognised, and the blanks around the
    // values must go.
    ASSERT_EQ(parse("HTTP/1.1 200 OK\r\ncontent-type:  application/json \r\nuser-agent: probe\r\n"
                    "Content-Length: 5\r\n\r\nhello and more",
                    response),
              0);
    EXPECT_EQ(GetStatusCode(response), 200);
    EXPECT_EQ(*response.contentType, "application/json");
    EXPECT_EQ(*response.userAgent, "probe");
    // The user agent has a field of its own and must not end up in the similarly named agent.
    EXPECT_FALSE(response.agent);
    EXPECT_STREQ(ContentData(response), "hello");

    // Without a length the parse succeeds but gives no body, and that is a null pointer, not an
    // empty text.
    HttpResponse unsized;
    ASSERT_EQ(parse("HTTP/1.1 200 OK\r\n\r\nbytes after the head", unsized), 0);
    EXPECT_EQ(ContentData(unsized), nullptr);

    HttpResponse shortBody;
    ASSERT_EQ(parse("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nabc", shortBody), 0);
    EXPECT_STREQ(ContentData(shortBody), "abc") << "only the bytes present are copied";
}

TEST(HttpLayer, AHostThatDoesNotResolveLeavesNoSocket) {
    // The top-level name invalid is reserved and does not resolve, so the attempt fails at the
    // address lookup, before there is a socket to close.
    MultiplexHttpClient client("no-such-host.invalid", 8090);
    EXPECT_FALSE(client.Connect(2, 1, 6));
    EXPECT_EQ(client.lastError(), "get address info error for no-such-host.invalid:8090");
    EXPECT_EQ(client.socket(), -1);
}

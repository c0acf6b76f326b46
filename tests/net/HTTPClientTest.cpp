// The HTTP client against the HTTPS fixture server: certificates both ways,
// encoding, the response cache, cancellation, failures and the bounds on
// what a reply may hold.

#include "platform/foundation/MainLoop.h"
#include "platform/foundation/Settings.h"
#include "platform/net/HTTPClient.h"
#include "tests/foundation/TemporaryDirectory.h"
#include "tests/support/HTTPSFixtureServer.h"
#include "tests/support/MainLoopWait.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <thread>

using platform::HTTPClient;
using platform::HTTPError;
using platform::HTTPMethod;
using platform::HTTPOperation;
using platform::HTTPRequest;
using platform::HTTPResponse;
using platform::MainLoop;
using platform::QueryItems;
using platform::Reachability;
using platform::URLQuery;
using testsupport::CannedReply;
using testsupport::HTTPSFixtureServer;
using testsupport::runMainLoopUntil;

namespace {

// What reached the handlers of one operation.
struct Outcome {
    // Filled by the handlers that send() installs, in order of arrival. One operation can add more
    // than one response, as a cached GET does, so the tests compare counts and not just presence.
    std::vector<HTTPResponse> responses;
    std::vector<HTTPError> errors;
    // Counts handler calls made on a thread other than the one that called send().
    int offMainThread = 0;
    std::size_t deliveries() const { return responses.size() + errors.size(); }
};

// A port on 127.0.0.1 where nothing listens.
int closedPort() {
    // The port is left at zero for the bind, so the kernel picks a free one. getsockname then
    // reads the number back, and closing the socket leaves nobody listening on it, so a connection
    // attempt is refused at once instead of timing out.
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    // getsockname reads this as the size of the buffer and overwrites it with the size of the
    // address, so it must be set before the call.
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(fd);
    return ntohs(address.sin_port);
}

// Runs the input through the stream with the flush mode; the bytes it makes.
std::string deflated(z_stream& stream, const std::string& input, int flush) {
    // The whole input goes through in a single deflate call, so the buffer must hold the worst
    // case from the start. The sixteen bytes on top leave room for the marker that a flush
    // appends.
    std::string out(deflateBound(&stream, input.size()) + 16, '\0');
    // zlib declares next_in without const unless told otherwise, but deflate only reads from it.
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(input.data()));
    stream.avail_in = static_cast<uInt>(input.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    // The compressor's state stays in the stream between calls, so two calls on one stream give
    // consecutive pieces of the same compressed data. gzipBomb() relies on this for its segment
    // and its ending.
    deflate(&stream, flush);
    // avail_out is what deflate left unused: with a buffer of 100 bytes and 40 left over, the
    // result is cut to 60.
    out.resize(out.size() - stream.avail_out);
    return out;
}

// The text as gzip, or as zlib's format ("deflate" in HTTP).
std::string compressed(const std::string& text, bool gzip) {
    // Zeroed allocator fields make zlib use its own default allocation functions, so the stream
    // must be cleared before deflateInit2.
    z_stream stream{};
    // The window argument also picks the wrapper: 15 means a 32 KiB window in zlib's format, and
    // adding 16, which gives 31, means the same window in a gzip wrapper.
    deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, gzip ? 31 : 15, 9, Z_DEFAULT_STRATEGY);
    std::string out = deflated(stream, text, Z_FINISH);
    deflateEnd(&stream);
    return out;
}

// A gzip body of about one byte per kibibyte it inflates to: the same
// mebibyte of zeros, compressed after a full flush, repeated.
std::string gzipBomb(std::size_t inflatedMebibytes) {
    const std::string zeros(1 << 20, '\0');
    z_stream stream{};
    // A negative window size gives raw deflate data with no header or checksum. The pieces can
    // then be joined freely, and the gzip header and trailer are written by hand around them.
    deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY);
    // A full flush ends the output on a byte boundary and forgets the history, so the segment
    // refers to nothing before it. That is what makes it valid to append the same bytes again and
    // again.
    const std::string segment = deflated(stream, zeros, Z_FULL_FLUSH);
    // With no input left, finishing emits just the final block that closes the deflate stream. It
    // must come from the same stream and be appended last, since a decoder stops there.
    const std::string ending = deflated(stream, {}, Z_FINISH);
    deflateEnd(&stream);

    // The gzip trailer needs the checksum of the inflated data, not of the compressed bytes.
    uLong crc = crc32(0, reinterpret_cast<const Bytef*>(zeros.data()), static_cast<uInt>(zeros.size()));
    const uLong one = crc;
    // The length is given explicitly because the header holds zero bytes, which would otherwise
    // end the string early.
    std::string body("\x1f\x8b\x08\0\0\0\0\0\0\xff", 10);
    body += segment;
    // Counting starts at one because the first segment and its checksum are already in place, so
    // the caller must ask for at least one mebibyte.
    for (std::size_t i = 1; i < inflatedMebibytes; ++i) {
        body += segment;
        // Works out the checksum of the joined data from the two checksums and the length of the
        // second part. For 1024 mebibytes this means 1023 cheap combinations instead of a pass
        // over a gibibyte of zeros.
        crc = crc32_combine(crc, one, static_cast<z_off_t>(zeros.size()));
    }
    body += ending;
    // The trailer keeps the inflated length modulo 2^32. For 1024 mebibytes that is 1073741824,
    // which still fits.
    const std::uint32_t size = static_cast<std::uint32_t>(inflatedMebibytes << 20);
    // The trailer's order is fixed, checksum first and length second, each with its lowest byte
    // first, whatever the byte order of the machine.
    for (std::uint32_t value : {static_cast<std::uint32_t>(crc), size}) {
        for (int shift = 0; shift < 32; shift += 8) body += static_cast<char>((value >> shift) & 0xff);
    }
    return body;
}

// The high-water mark of resident memory for the whole process, which Linux reports in KiB. It
// never goes down, so the difference between two readings shows only growth beyond the earlier
// peak.
long peakMemoryKiB() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// A test gives the server canned replies, builds a request with request(), hands it to send() with
// an Outcome, and calls finish() to run the main loop until the operation is over. It then checks
// the Outcome for what the handlers got and the server's record for what arrived. Handlers run
// only while the test runs the loop, so between those calls the test can look at intermediate
// states.
class HTTPClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The replies come over real sockets, so the waits and time-outs here must follow real
        // time.
        loop.setVirtualClock(false);
        loop.reset();
        // The fixture server's certificate comes from a local authority that the system's store
        // does not know. Without this line the client would refuse each connection, as
        // RefusesConnectionsThatDoNotVerify shows.
        client.setCertificateAuthorityFile(HTTPSFixtureServer::authorityFile());
    }
    void TearDown() override { loop.reset(); }

    // Gives a request that the fixture server accepts, with the client certificate and a time-out
    // of ten seconds. Tests change the fields they are about afterwards.
    HTTPRequest request(HTTPMethod method, const std::string& pathAndQuery) {
        HTTPRequest r;
        r.method = method;
        r.url = server.url(pathAndQuery);
        r.clientCertificate = HTTPSFixtureServer::clientCertificate();
        r.timeout = 10;
        return r;
    }

    // The handlers keep a reference to the outcome, so it must live until the operation has
    // finished, been cancelled or lost its client. Must be called on the main thread: that is the
    // thread the handlers compare themselves with, and enqueue stops the program on another one.
    std::shared_ptr<HTTPOperation> send(HTTPRequest r, Outcome& outcome, HTTPClient* through = nullptr) {
        const auto mainThread = std::this_thread::get_id();
        auto operation = HTTPOperation::make(
            std::move(r),
            [&outcome, mainThread](const HTTPResponse& response) {
                if (std::this_thread::get_id() != mainThread) ++outcome.offMainThread;
                outcome.responses.push_back(response);
            },
            [&outcome, mainThread](const HTTPError& error) {
                if (std::this_thread::get_id() != mainThread) ++outcome.offMainThread;
                outcome.errors.push_back(error);
            });
        return (through ? *through : client).enqueue(operation);
    }

    // Waits for the final delivery, then for the client to hold nothing more,
    // so that a second delivery would have been posted by then.
    void finish(Outcome& outcome, HTTPClient* through = nullptr) {
        HTTPClient& c = through ? *through : client;
        // A failed ASSERT in a helper leaves only the helper, and the test goes on. Callers
        // therefore check the size of responses or errors before they index into them.
        ASSERT_TRUE(runMainLoopUntil([&] { return !outcome.errors.empty() || !outcome.responses.empty(); }));
        ASSERT_TRUE(runMainLoopUntil([&] { return c.operationCount() == 0; }));
        loop.runUntilIdle();
    }

    MainLoop& loop = MainLoop::shared();
    // Declared ahead of the client, whose initializer takes it. Tests that need a client of their
    // own pass the same object to it.
    std::shared_ptr<Reachability> reachability = std::make_shared<Reachability>();
    HTTPSFixtureServer server;  // outlives the client
    HTTPClient client{reachability};
};

TEST_F(HTTPClientTest, PresentsTheClientCertificateAndDeliversOnTheMainLoop) {
    server.route("GET", "/hello",
                 CannedReply(200, "你好", {{"Content-Type", "text/plain; charset=utf-8"}, {"X-Reply", "yes"}}));
    HTTPRequest r = request(HTTPMethod::GET, "/hello");
    r.headers.emplace_back("X-Client", "veltrona");
    Outcome outcome;
    send(r, outcome);

    // The reply waits on the main loop until the loop runs it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (loop.pendingCount() == 0 && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
    // The worker has posted the reply, but no code here has run the loop yet, so the handlers must
    // still be silent. A client that called them from its own thread would fail the next check.
    ASSERT_GT(loop.pendingCount(), 0u);
    EXPECT_EQ(outcome.deliveries(), 0u);

    finish(outcome);
    ASSERT_EQ(outcome.responses.size(), 1u);
    EXPECT_TRUE(outcome.errors.empty());
    EXPECT_EQ(outcome.offMainThread, 0);
    const HTTPResponse& response = outcome.responses[0];
    EXPECT_EQ(response.statusCode, 200);
    EXPECT_EQ(response.body, "你好");
    EXPECT_FALSE(response.fromCache);
    bool sawReplyHeader = false;
    // The name is compared exactly, so this also checks that the client keeps the spelling the
    // server sent.
    for (const auto& [name, value] : response.headers) sawReplyHeader |= (name == "X-Reply" && value == "yes");
    EXPECT_TRUE(sawReplyHeader);

    auto seen = server.requestsTo("/hello");
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_TRUE(seen[0].clientCertificatePresented);
    EXPECT_EQ(seen[0].clientCertificateSubject, "Veltrona Client");
    EXPECT_EQ(seen[0].header("X-Client"), "veltrona");
}

TEST_F(HTTPClientTest, SequentialRequestsShareOneConnection) {
    server.route("GET", "/ping", CannedReply(200, "pong"));
    for (int i = 0; i < 10; ++i) {
        // A fresh outcome each round, and finish() before the next send, so that no two requests
        // overlap. Overlapping ones could rightly use several connections.
        Outcome outcome;
        send(request(HTTPMethod::GET, "/ping"), outcome);
        finish(outcome);
        ASSERT_EQ(outcome.responses.size(), 1u);
    }
    auto pings = server.requestsTo("/ping");
    ASSERT_EQ(pings.size(), 10u);
    // Each new TCP connection would normally come from another local port, so one port across all
    // ten requests means the connection was kept open and used again.
    for (const auto& ping : pings) EXPECT_EQ(ping.remotePort, pings[0].remotePort);
}

// The client keeps its easy handles between requests; each request starts
// from a clean one. The first request times out, so the others reconnect
// (resuming the TLS session) and must still present the certificate.
TEST_F(HTTPClientTest, ARequestCarriesNothingOfTheOneBefore) {
    server.route("GET", "/late", CannedReply(200, "late").delayedBy(5));
    HTTPRequest late = request(HTTPMethod::GET, "/late");
    // The reply is held back for five seconds and the request gives up after 0.3, so the time-out
    // comes first by a wide margin.
    late.timeout = 0.3;
    Outcome timedOut;
    send(late, timedOut);
    finish(timedOut);
    ASSERT_EQ(timedOut.errors.size(), 1u);

    server.route("POST", "/echo", CannedReply(200, "posted"));
    server.route("GET", "/echo", CannedReply(200, "got"));
    server.route("DELETE", "/echo", CannedReply(200, "deleted"));
    HTTPRequest post = request(HTTPMethod::POST, "/echo");
    post.setFormBody({{"note", "first"}});
    post.headers.emplace_back("X-Only-Once", "yes");
    // The POST goes first because it has the most to leave behind: a method, a body and an extra
    // header. GET and DELETE then follow in turn, so a leftover from either shows up in the next
    // request.
    const HTTPRequest sequence[] = {post, request(HTTPMethod::GET, "/echo"), request(HTTPMethod::DELETE, "/echo"),
                                    request(HTTPMethod::GET, "/echo")};
    for (const auto& r : sequence) {
        Outcome outcome;
        send(r, outcome);
        finish(outcome);
        ASSERT_EQ(outcome.responses.size(), 1u);
    }
    // The late request may reach the server only now, on a slow machine.
    auto seen = server.requestsTo("/echo");
    ASSERT_EQ(seen.size(), 4u);
    const char* methods[] = {"POST", "GET", "DELETE", "GET"};
    for (std::size_t i = 0; i < seen.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(seen[i].method, methods[i]);
        // Only the first request set this header and a body. An empty string stands for a header
        // that did not arrive.
        EXPECT_EQ(seen[i].header("X-Only-Once"), i == 0 ? "yes" : "");
        EXPECT_EQ(seen[i].body, i == 0 ? "note=first" : "");
        EXPECT_TRUE(seen[i].clientCertificatePresented);
    }
}

// Like real servers, the fixture server leaves short bodies uncompressed;
// longer ones come gzip-compressed and reach the handler decoded.
TEST_F(HTTPClientTest, OnlyRepliesOfAKibibyteOrMoreComeCompressed) {
    // 1023 and 1024 sit on either side of the server's threshold, so a limit that is off by one
    // fails here.
    for (std::size_t size : {16u, 1023u, 1024u, 64u * 1024}) {
        SCOPED_TRACE(size);
        // The JSON around the text takes eleven characters, nine before and two after, so a size
        // of 16 leaves five x's. The sizes are unsigned, so one below eleven would wrap around to
        // a huge count.
        const std::string json = R"({"text":")" + std::string(size - 11, 'x') + R"("})";
        ASSERT_EQ(json.size(), size);
        server.route("GET", "/json", CannedReply(200, json, {{"Content-Type", "application/json"}}));
        Outcome outcome;
        send(request(HTTPMethod::GET, "/json"), outcome);
        finish(outcome);
        ASSERT_EQ(outcome.responses.size(), 1u);
        EXPECT_EQ(outcome.responses[0].body, json);
        std::string encoding;
        for (const auto& [name, value] : outcome.responses[0].headers) {
            if (name == "Content-Encoding") encoding = value;
        }
        // The client decodes the body but leaves the Content-Encoding header in the response,
        // which is how the test can tell that the reply travelled compressed.
        EXPECT_EQ(encoding, size < 1024 ? "" : "gzip");
    }
}

TEST_F(HTTPClientTest, RefusesConnectionsThatDoNotVerify) {
    struct Case {
        const char* name;
        std::filesystem::path authority;  // empty: the system's store
        std::optional<platform::ClientCertificate> certificate;
        bool refusedByClient;  // the client refuses the server, before any request
    };
    // The first two cases fail because the client does not accept the server's certificate, the
    // last two because the server does not accept the client's, or gets none.
    const Case cases[] = {
        {"server certificate of an unrelated authority", HTTPSFixtureServer::otherAuthorityFile(),
         HTTPSFixtureServer::clientCertificate(), true},
        {"local authority not in the system store", {}, HTTPSFixtureServer::clientCertificate(), true},
        {"no client certificate", HTTPSFixtureServer::authorityFile(), std::nullopt, false},
        {"client certificate of an unrelated authority", HTTPSFixtureServer::authorityFile(),
         HTTPSFixtureServer::otherClientCertificate(), false},
    };
    server.route("GET", "/secret", CannedReply(200, "secret"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a new client, because a connection kept open from an earlier case could
        // be used again and skip the handshake under test.
        HTTPClient refusing(reachability);
        refusing.setCertificateAuthorityFile(c.authority);
        HTTPRequest r = request(HTTPMethod::GET, "/secret");
        r.clientCertificate = c.certificate;
        Outcome outcome;
        send(r, outcome, &refusing);
        finish(outcome, &refusing);
        EXPECT_TRUE(outcome.responses.empty());
        ASSERT_EQ(outcome.errors.size(), 1u);
        // The error's kind is checked only where the client itself rejects the certificate. When
        // the server is the one to refuse, the test asks for a failure but leaves its kind open.
        if (c.refusedByClient) {
            EXPECT_EQ(outcome.errors[0].kind, HTTPError::Kind::Certificate);
        }
        EXPECT_TRUE(server.requestsTo("/secret").empty());
    }
}

TEST_F(HTTPClientTest, QueryAndFormValuesArriveExactlyAsGiven) {
    // The values hold the characters that have a meaning in queries and forms, such as plus,
    // ampersand, equals, percent, hash and question mark, along with spaces, Chinese text and an
    // empty value. Encoding that misses one of them would split or alter a pair.
    const QueryItems items{
        {"phone", "+86 138 0013 8000"}, {"name", "a&b=c"}, {"姓名", "王小明"}, {"note", "50% off; #1?"}, {"empty", ""}};
    server.route("GET", "/search", CannedReply(200, "found"));
    for (HTTPMethod method : {HTTPMethod::POST, HTTPMethod::PUT}) {
        server.route(std::string(platform::methodName(method)), "/form", CannedReply(200, "stored"));
    }

    Outcome get;
    send(request(HTTPMethod::GET, URLQuery::appendToURL("/search", items)), get);
    finish(get);
    ASSERT_EQ(get.responses.size(), 1u);
    auto searches = server.requestsTo("/search");
    ASSERT_EQ(searches.size(), 1u);
    EXPECT_EQ(searches[0].query, items);

    for (HTTPMethod method : {HTTPMethod::POST, HTTPMethod::PUT}) {
        SCOPED_TRACE(std::string(platform::methodName(method)));
        // Without this the PUT round would also find the POST recorded for the same path, and the
        // count of one would fail.
        server.clearRequests();
        HTTPRequest r = request(method, "/form");
        r.setFormBody(items);
        Outcome outcome;
        send(r, outcome);
        finish(outcome);
        ASSERT_EQ(outcome.responses.size(), 1u);
        auto forms = server.requestsTo("/form");
        ASSERT_EQ(forms.size(), 1u);
        EXPECT_EQ(forms[0].method, platform::methodName(method));
        EXPECT_EQ(forms[0].form, items);
        EXPECT_TRUE(forms[0].query.empty());
        EXPECT_EQ(forms[0].header("Content-Type"), "application/x-www-form-urlencoded; charset=utf-8");
    }
}

TEST_F(HTTPClientTest, DeleteReachesTheServer) {
    // A 204 has no body, yet it must reach the response handler as a success.
    server.route("DELETE", "/items/7", CannedReply(204, ""));
    Outcome outcome;
    send(request(HTTPMethod::DELETE, "/items/7"), outcome);
    finish(outcome);
    ASSERT_EQ(outcome.responses.size(), 1u);
    EXPECT_EQ(outcome.responses[0].statusCode, 204);
    // at() throws if nothing arrived, so a missing request fails the test instead of reading past
    // the end.
    EXPECT_EQ(server.requestsTo("/items/7").at(0).method, "DELETE");
}

TEST_F(HTTPClientTest, CachedGetCompletesFirstFromTheCacheThenFromTheNetwork) {
    server.route("GET", "/list", CannedReply(200, "first"));
    HTTPRequest r = request(HTTPMethod::GET, "/list?page=1");
    r.usesResponseCache = true;

    Outcome cold;
    // Nothing is stored yet, so this request gets a single delivery, from the network, and leaves
    // its reply in the cache for the next one.
    send(r, cold);
    finish(cold);
    ASSERT_EQ(cold.responses.size(), 1u);
    EXPECT_FALSE(cold.responses[0].fromCache);

    // Changing the reply makes the two deliveries distinguishable: "first" can now come only from
    // the cache and "second" only from the network.
    server.route("GET", "/list", CannedReply(200, "second"));
    Outcome warm;
    send(r, warm);
    ASSERT_TRUE(runMainLoopUntil([&] { return warm.responses.size() == 2; }));
    EXPECT_TRUE(warm.responses[0].fromCache);
    EXPECT_EQ(warm.responses[0].body, "first");
    EXPECT_FALSE(warm.responses[1].fromCache);
    EXPECT_EQ(warm.responses[1].body, "second");

    // Without the cache flag, or for another URL, only the network answers.
    for (auto [uses, url] :
         {std::pair{false, std::string("/list?page=1")}, std::pair{true, std::string("/list?page=2")}}) {
        // By now page 1 is in the cache, so the request without the flag shows that the flag
        // decides. Page 2 was never fetched, so its miss shows that the query is part of the key.
        HTTPRequest other = request(HTTPMethod::GET, url);
        other.usesResponseCache = uses;
        Outcome outcome;
        send(other, outcome);
        finish(outcome);
        ASSERT_EQ(outcome.responses.size(), 1u) << url;
        EXPECT_FALSE(outcome.responses[0].fromCache);
    }
}

TEST_F(HTTPClientTest, WritesAndFailedRepliesAreNeverCached) {
    server.route("POST", "/save", CannedReply(200, "saved"));
    server.route("GET", "/broken", CannedReply(500, "down"));
    // A reply wrongly stored in the first round would come back as a cached delivery in the
    // second, so one round would not be enough.
    for (int round = 0; round < 2; ++round) {
        HTTPRequest post = request(HTTPMethod::POST, "/save");
        post.usesResponseCache = true;
        post.setFormBody({{"k", "v"}});
        Outcome posted;
        send(post, posted);
        finish(posted);
        ASSERT_EQ(posted.responses.size(), 1u);
        EXPECT_FALSE(posted.responses[0].fromCache);

        HTTPRequest get = request(HTTPMethod::GET, "/broken");
        get.usesResponseCache = true;
        Outcome failed;
        send(get, failed);
        finish(failed);
        EXPECT_TRUE(failed.responses.empty());
        EXPECT_EQ(failed.errors.size(), 1u);
    }
    // Looks at the cache directly, so an entry stored under a key that these requests do not look
    // up is noticed too.
    EXPECT_EQ(client.responseCache().sizeInBytes(), 0u);
}

TEST_F(HTTPClientTest, CancelledOperationsCallNoHandler) {
    // With room for one operation at a time, the first request runs and the other two wait in the
    // queue. This gives the test one running and one queued operation to cancel.
    HTTPClient oneAtATime(reachability, 1);
    oneAtATime.setCertificateAuthorityFile(HTTPSFixtureServer::authorityFile());
    server.route("GET", "/slow", CannedReply(200, "slow").heldUntilReleased());
    server.route("GET", "/other", CannedReply(200, "other"));

    Outcome running, queued, kept;
    send(request(HTTPMethod::GET, "/slow?page=1"), running, &oneAtATime);
    send(request(HTTPMethod::GET, "/slow?page=2"), queued, &oneAtATime);
    auto keptOperation = send(request(HTTPMethod::GET, "/other"), kept, &oneAtATime);
    // Waits until the first request has reached the server, so that it is surely under way when
    // the cancel comes.
    ASSERT_TRUE(runMainLoopUntil([&] { return server.heldCount() == 1; }));

    // The predicate matches the running and the queued request for /slow, which makes two, and
    // leaves /other alone. The kept one can start only once the cancelled one has given up its
    // place.
    std::size_t cancelled = oneAtATime.cancelOperations(
        [](const HTTPOperation& operation) { return operation.request().url.find("/slow") != std::string::npos; });
    EXPECT_EQ(cancelled, 2u);
    // The server answers only after the cancel, so a late reply gets its chance to reach a handler
    // it must not reach.
    server.releaseHeld();

    finish(kept, &oneAtATime);
    EXPECT_EQ(kept.responses.size(), 1u);
    EXPECT_TRUE(keptOperation->isFinished());
    EXPECT_EQ(running.deliveries(), 0u);
    EXPECT_EQ(queued.deliveries(), 0u);
    EXPECT_EQ(server.requestsTo("/slow").size(), 1u) << "the queued one never left";
}

TEST_F(HTTPClientTest, AReplyAlreadyOnTheMainLoopIsNotDeliveredAfterCancel) {
    server.route("GET", "/fast", CannedReply(200, "fast"));
    Outcome outcome;
    auto operation = send(request(HTTPMethod::GET, "/fast"), outcome);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (loop.pendingCount() == 0 && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
    ASSERT_GT(loop.pendingCount(), 0u);

    // The reply is posted but has not run, which is the last moment at which a cancel can still
    // count. The posted work has to check for cancellation when it runs, not when it is posted.
    operation->cancel();
    loop.runUntilIdle();
    EXPECT_EQ(outcome.deliveries(), 0u);
    EXPECT_TRUE(operation->isCancelled());
    // Cancelled and finished are separate ends: an operation that was cancelled does not count as
    // finished, though the client no longer holds it.
    EXPECT_FALSE(operation->isFinished());
    EXPECT_EQ(client.operationCount(), 0u);
}

TEST_F(HTTPClientTest, DestroyingTheClientCallsNoHandler) {
    server.route("GET", "/slow", CannedReply(200, "slow").heldUntilReleased());
    Outcome outcome;
    {
        HTTPClient shortLived(reachability);
        shortLived.setCertificateAuthorityFile(HTTPSFixtureServer::authorityFile());
        send(request(HTTPMethod::GET, "/slow"), outcome, &shortLived);
        // The client leaves its scope while the server still holds the request, so its destructor
        // has to deal with an operation in progress.
        ASSERT_TRUE(runMainLoopUntil([&] { return server.heldCount() == 1; }));
    }
    server.releaseHeld();
    // Runs anything that was posted before or during the destruction. The outcome is still alive
    // here, so a wrong call would be counted.
    loop.runUntilIdle();
    EXPECT_EQ(outcome.deliveries(), 0u);
}

TEST_F(HTTPClientTest, EveryFailureReachesTheFailureHandlerOnce) {
    enum class Target { Fixture, ClosedPort, Malformed, OtherScheme };
    struct Case {
        const char* name;
        CannedReply reply;
        Target target;
        double timeout;
        HTTPError::Kind kind;
        long status;
    };
    using K = HTTPError::Kind;
    // The redirect is reported as a 302 and not followed, and a 304 counts as a failure too. A
    // status of 0 means that no HTTP reply came, and the reply column matters only for cases aimed
    // at the fixture.
    const Case cases[] = {
        {"server error", CannedReply(500, "boom"), Target::Fixture, 10, K::HTTPStatus, 500},
        {"not found", CannedReply(404, "none"), Target::Fixture, 10, K::HTTPStatus, 404},
        {"redirect", CannedReply(302, "", {{"Location", "/elsewhere"}}), Target::Fixture, 10, K::HTTPStatus, 302},
        {"not modified", CannedReply(304, ""), Target::Fixture, 10, K::HTTPStatus, 304},
        {"refused connection", CannedReply(), Target::ClosedPort, 10, K::Connection, 0},
        {"time-out", CannedReply(200, "late").delayedBy(5), Target::Fixture, 0.3, K::TimedOut, 0},
        {"malformed URL", CannedReply(), Target::Malformed, 10, K::InvalidURL, 0},
        {"scheme other than http", CannedReply(), Target::OtherScheme, 10, K::InvalidURL, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server.route("GET", "/case", c.reply);
        HTTPRequest r = request(HTTPMethod::GET, "/case");
        if (c.target == Target::ClosedPort) r.url = "https://127.0.0.1:" + std::to_string(closedPort()) + "/case";
        // Ports end at 65535, so this URL is invalid before any connection is tried.
        if (c.target == Target::Malformed) r.url = "https://127.0.0.1:99999999/case";
        // The client must turn the scheme down and not read the local file.
        if (c.target == Target::OtherScheme) r.url = "file:///etc/passwd";
        r.timeout = c.timeout;
        Outcome outcome;
        send(r, outcome);
        finish(outcome);
        EXPECT_TRUE(outcome.responses.empty());
        ASSERT_EQ(outcome.errors.size(), 1u);
        EXPECT_EQ(outcome.errors[0].kind, c.kind);
        EXPECT_EQ(outcome.errors[0].statusCode, c.status);
        // Only an HTTP status error comes from a complete reply, so only there is the server's
        // body expected in the error.
        if (c.kind == K::HTTPStatus) {
            EXPECT_EQ(outcome.errors[0].body, c.reply.body);
        }
        EXPECT_EQ(outcome.offMainThread, 0);
    }
}

TEST_F(HTTPClientTest, AHostThatDoesNotAnswerLeavesTheNetworkReachable) {
    // The watched server is on this machine: the loopback is its route.
    reachability->watchHost("127.0.0.1:" + std::to_string(closedPort()) + "/hollowmere/api");
    // Nothing listens on the watched port, and still the answer is yes: reachability depends on a
    // route to the host, not on a service that answers.
    EXPECT_TRUE(reachability->isReachable());
    HTTPRequest r = request(HTTPMethod::GET, "/picture");
    r.url = "https://127.0.0.1:" + std::to_string(closedPort()) + "/picture";
    Outcome outcome;
    send(r, outcome);
    finish(outcome);
    ASSERT_EQ(outcome.errors.size(), 1u);
    EXPECT_EQ(outcome.errors[0].kind, HTTPError::Kind::Connection);
    // The refused connection was reported as an error of the request alone and did not change the
    // state of the network.
    EXPECT_TRUE(reachability->isReachable());
    // A fixed answer (tests) holds until the network is followed again.
    reachability->setReachable(false);
    EXPECT_FALSE(reachability->isReachable());
    reachability->followNetwork();
    EXPECT_TRUE(reachability->isReachable());
}

TEST_F(HTTPClientTest, AsksOnlyForEncodingsItDecodesInBoundedStepsAndTakesNoOther) {
    const std::string json = R"({"code":0,"message":"你好"})";
    struct Case {
        const char* name;
        const char* encoding;  // empty: no Content-Encoding header
        std::string body;
        bool taken;
    };
    // Coding names match without regard to case. Two layers of gzip are refused although each one
    // could be decoded, because the header then names a list and not one coding that was asked
    // for.
    const Case cases[] = {
        {"plain", "", json, true},
        {"identity", "identity", json, true},
        {"gzip", "gzip", compressed(json, true), true},
        {"deflate", "deflate", compressed(json, false), true},
        {"gzip named in capitals", "GZIP", compressed(json, true), true},
        {"brotli, not asked for", "br", "\x0b\x02\x80hello\x03", false},
        {"zstd, not asked for", "zstd", std::string("\x28\xb5\x2f\xfd\0\x58\x29\0\0", 9), false},
        {"gzip over gzip", "gzip, gzip", compressed(compressed(json, true), true), false},
        {"unknown coding", "x-veltrona", json, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        platform::HTTPHeaders headers{{"Content-Type", "application/octet-stream"}};
        if (*c.encoding) headers.emplace_back("Content-Encoding", c.encoding);
        server.route("GET", "/encoded", CannedReply(200, c.body, headers));
        // Clears the earlier cases, so that at(0) below is the request of this one.
        server.clearRequests();
        Outcome outcome;
        send(request(HTTPMethod::GET, "/encoded"), outcome);
        finish(outcome);
        EXPECT_EQ(server.requestsTo("/encoded").at(0).header("Accept-Encoding"), "gzip, deflate");
        if (c.taken) {
            ASSERT_EQ(outcome.responses.size(), 1u);
            EXPECT_EQ(outcome.responses[0].body, json);
        } else {
            EXPECT_TRUE(outcome.responses.empty());
            ASSERT_EQ(outcome.errors.size(), 1u);
            EXPECT_EQ(outcome.errors[0].kind, HTTPError::Kind::BadReply);
            EXPECT_NE(outcome.errors[0].description.find("was not asked for"), std::string::npos)
                << outcome.errors[0].description;
        }
    }
}

TEST_F(HTTPClientTest, RepliesPastTheBoundFailWhetherDeclaredOrDecoded) {
    constexpr std::size_t kBound = 64 * 1024;
    HTTPClient bounded(reachability, HTTPClient::kDefaultMaxConcurrentOperations, kBound);
    bounded.setCertificateAuthorityFile(HTTPSFixtureServer::authorityFile());
    const platform::HTTPHeaders binary{{"Content-Type", "application/octet-stream"}};
    const platform::HTTPHeaders gzipped{{"Content-Type", "application/octet-stream"}, {"Content-Encoding", "gzip"}};
    struct Case {
        const char* name;
        int status;
        std::string body;
        platform::HTTPHeaders headers;
        bool taken;
    };
    // The bound is 65536 bytes. One byte more, 65537, already fails, and the gzip case, small on
    // the wire, fails because its 262144 decoded bytes are what counts. The oversized error page
    // ends as a bad reply and not as status 500.
    const Case cases[] = {
        {"well under the bound", 200, std::string(kBound / 2, 'a'), binary, true},
        {"declared length past the bound", 200, std::string(kBound + 1, 'a'), binary, false},
        {"error page past the bound", 500, std::string(4 * kBound, 'e'), binary, false},
        {"small gzip that inflates past the bound", 200, compressed(std::string(4 * kBound, 'z'), true), gzipped,
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server.route("GET", "/big", CannedReply(c.status, c.body, c.headers));
        Outcome outcome;
        send(request(HTTPMethod::GET, "/big"), outcome, &bounded);
        finish(outcome, &bounded);
        if (c.taken) {
            ASSERT_EQ(outcome.responses.size(), 1u);
            EXPECT_EQ(outcome.responses[0].body.size(), c.body.size());
        } else {
            EXPECT_TRUE(outcome.responses.empty());
            ASSERT_EQ(outcome.errors.size(), 1u);
            EXPECT_EQ(outcome.errors[0].kind, HTTPError::Kind::BadReply);
            EXPECT_EQ(outcome.errors[0].description, "the reply is larger than 65536 bytes");
            // What was received before the bound was hit is not handed over with the error.
            EXPECT_TRUE(outcome.errors[0].body.empty());
        }
    }
}

TEST_F(HTTPClientTest, TheSharedClientTakesItsBoundFromTheSettings) {
    foundation_test::DataDirectory data;
    // The stream is a temporary, so it is closed and the file complete at the end of this
    // statement, before the settings are read again. Both steps must come before the shared client
    // is used, so that it finds the bound of 1000 bytes.
    std::ofstream(data.path() / "settings.json") << R"({"HTTP_MAX_REPLY_BYTES": 1000})";
    platform::Settings::shared().reload();
    HTTPClient& shared = HTTPClient::shared();
    shared.setCertificateAuthorityFile(HTTPSFixtureServer::authorityFile());
    // One size below the bound of 1000 and one above it, so that the setting and not the far
    // larger default must be in force.
    for (std::size_t size : {500, 2000}) {
        SCOPED_TRACE(size);
        server.route("GET", "/sized", CannedReply(200, std::string(size, 's')));
        Outcome outcome;
        send(request(HTTPMethod::GET, "/sized"), outcome, &shared);
        finish(outcome, &shared);
        EXPECT_EQ(outcome.responses.size(), size < 1000 ? 1u : 0u);
        EXPECT_EQ(outcome.errors.size(), size < 1000 ? 0u : 1u);
    }
}

TEST_F(HTTPClientTest, AGzipBombOfOneMegabyteTakesNoMoreThanTheBound) {
    // Each mebibyte of zeros shrinks to about one kibibyte, so 1024 of them make a body of roughly
    // one megabyte.
    const std::string bomb = gzipBomb(1024);  // inflates to 1 GiB
    ASSERT_LT(bomb.size(), 1200u * 1024);
    server.route("POST", "/login",
                 CannedReply(200, bomb, {{"Content-Type", "application/octet-stream"}, {"Content-Encoding", "gzip"}}));
    // Read after the bomb has been built, so the memory for building it is already in the peak.
    // The growth allowed below is 256 MiB, a quarter of what the body would inflate to.
    const long before = peakMemoryKiB();
    Outcome outcome;
    send(request(HTTPMethod::POST, "/login"), outcome);
    // Inflating up to the bound takes a moment on a busy machine.
    ASSERT_TRUE(runMainLoopUntil([&] { return outcome.deliveries() > 0; }, 30));
    finish(outcome);
    EXPECT_TRUE(outcome.responses.empty());
    ASSERT_EQ(outcome.errors.size(), 1u);
    EXPECT_EQ(outcome.errors[0].kind, HTTPError::Kind::BadReply);
    // The default bound is 32 MiB; the peak may grow by a few times that, never by the gigabyte.
    EXPECT_LT(peakMemoryKiB() - before, 256 * 1024);
}

TEST_F(HTTPClientTest, EnqueueAndCancelOffTheMainThreadStopTheProgram) {
    // The server and the client already run threads, and forking such a process can hang the
    // child. This style starts the test program afresh for each death check instead.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto operation = HTTPOperation::make(request(HTTPMethod::GET, "/anything"));
    // The call happens on a second thread of the child process, and the join keeps the child there
    // until it has died. The parent does not run the statement, so nothing is enqueued in it and
    // the checks below start from the same state.
    EXPECT_DEATH(std::thread([&] { client.enqueue(operation); }).join(), "enqueue called off the main thread");
    EXPECT_DEATH(std::thread([&] { client.cancelOperations([](const HTTPOperation&) { return true; }); }).join(),
                 "cancelOperations called off the main thread");
    EXPECT_DEATH(std::thread([&] { operation->cancel(); }).join(), "cancel called off the main thread");
}

}  // namespace

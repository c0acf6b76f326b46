// The file client against the sandbox's file server and small servers that
// misbehave on purpose: uploads and downloads with resume and progress, the
// log and server-address file transfers, the speed measurement, and the
// failures; every request gets exactly one report.

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <chrono>
#include <fstream>
#include <thread>

#include "tests/servicecore/FileTransferFixture.h"
#include "tools/sandbox/files/PlainHttpServer.h"
#include "tools/sandbox/files/ProbeServer.h"

namespace {

constexpr const char* kCompany = "tessaline";
constexpr const char* kCompanyPassword = "tessaline-files";
constexpr const char* kSender = "clerk01";

// Binding with port zero lets the kernel choose an unused port, getsockname() reads the chosen
// number back, and closing the socket leaves nothing listening there. A connection to the returned
// port is therefore refused at once, which is what the callers want; the port is not reserved for
// them.
int freePort() {
    const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t size = sizeof address;
    ::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &size);
    ::close(socket);
    return ntohs(address.sin_port);
}

// Keeps the order in which the steps were reported and drops their totals, so that a whole
// progress sequence compares in one expectation.
std::vector<std::uint32_t> dones(const std::vector<Progress>& steps) {
    std::vector<std::uint32_t> values;
    for (const Progress& step : steps) values.push_back(step.done);
    return values;
}

}  // namespace

// Fills in the arguments the tests do not care about, so that a test names just the token, file,
// offset or password it is about. Both start helpers return the number under which the owner's
// waitFor(), progressOf() and reportsOf() find the transfer.
class FileClientTest : public FileTransferTest {
protected:
    std::uint32_t upload(const std::filesystem::path& file, const char* token, std::uint32_t offset = 0,
                         const char* password = kCompanyPassword) {
        // A return of 0 only says that the transfer was started; how it ended comes later through
        // the owner. EXPECT is used because a fatal ASSERT cannot stand in a function that returns
        // a value.
        std::uint32_t clientNo = 0;
        EXPECT_EQ(client->AsynUploadFile(clientNo, nullptr, token, kCompany, password, file.c_str(), "clerk02", "", 4,
                                         offset, 1),
                  0);
        return clientNo;
    }
    std::uint32_t download(const std::string& url, const std::filesystem::path& file, std::uint32_t offset = 0) {
        std::uint32_t clientNo = 0;
        EXPECT_EQ(client->AsynDownloadFile(clientNo, url.c_str(), "msg-1", file.c_str(), offset, 4), 0);
        return clientNo;
    }
    // The owner's uploads are kept under its account, clerk01.
    std::filesystem::path stored(const char* token, const char* name) {
        // kSender has to equal the account name that RecordingFileOwner::fileAccount() gives,
        // because the server files uploads under that name.
        return server->attachmentFile(kSender, token, name);
    }
    std::string address(const char* token, const char* name) { return server->attachmentURL(kSender, token, name); }
};

TEST_F(FileClientTest, AnAttachmentGoesUpAndComesBackByteForByte) {
    const std::string bytes = pattern(30000);
    const auto file = writeFile("picture.jpg", bytes);
    const std::uint32_t up = upload(file, "uuid-1");
    const FileReport uploaded = owner.waitFor(up);
    EXPECT_EQ(uploaded.reason, 0);
    EXPECT_EQ(uploaded.offset, 30000u);
    EXPECT_EQ(readFile(stored("uuid-1", "picture.jpg")), bytes);
    // Data moves in pieces of 10240 bytes and each piece adds one step: 10240, 20480, then the
    // remaining 9520 bytes bring the count to 30000.
    EXPECT_EQ(dones(owner.progressOf(up)), (std::vector<std::uint32_t>{10240, 20480, 30000}));
    EXPECT_EQ(owner.progressOf(up).back().total, 30000u);

    const auto copy = directory / "client" / "copy.jpg";
    const std::uint32_t down = download(address("uuid-1", "picture.jpg"), copy);
    EXPECT_EQ(owner.waitFor(down).reason, 0);
    EXPECT_EQ(readFile(copy), bytes);
    EXPECT_EQ(owner.progressOf(down).back().done, 30000u);
    // waitFor() returns as soon as a first report exists, so a second one would go unnoticed
    // there. Counting at the end of the test gives a duplicate for the upload the whole length of
    // the download to turn up.
    EXPECT_EQ(owner.reportsOf(up), 1u);
    EXPECT_EQ(owner.reportsOf(down), 1u);
}

// Texts the query carries go percent-encoded, so that a blank or an "&" in
// them cannot change the request.
TEST_F(FileClientTest, QueryTextsArriveAsTheyWereGiven) {
    const std::string bytes = pattern(3000);
    // Without encoding, the "&type=9" in the token would be read as a parameter of its own and the
    // "&c.png" would cut the file name short. The file must then be found under the literal token
    // and name.
    const std::uint32_t up = upload(writeFile("a b&c.png", bytes), "uuid 7&type=9");
    EXPECT_EQ(owner.waitFor(up).reason, 0);
    EXPECT_EQ(readFile(stored("uuid 7&type=9", "a b&c.png")), bytes);
}

TEST_F(FileClientTest, UploadsResumeFromTheirOffset) {
    const std::string bytes = pattern(5000);
    const auto file = writeFile("scan.png", bytes);
    // The test plants the server's half-finished upload itself, so that the resume does not depend
    // on breaking off a real transfer at an exact byte.
    const auto partial = server->partialAttachmentFile(kSender, "uuid-2", "scan.png");
    // The server's first sweep may still be taking away the folders it finds
    // empty: the file is put in place again until it is there.
    for (int attempt = 0; attempt < 100 && !std::filesystem::exists(partial); ++attempt) {
        // With an error code create_directories() does not throw when the folder vanishes under
        // it, and the loop simply goes round again.
        std::error_code error;
        std::filesystem::create_directories(partial.parent_path(), error);
        // 1000 good bytes are followed by 11 stale ones. The resume at 1000 has to write over the
        // tail: a server that appended instead would end with 1000 + 11 + 4000 = 5011 bytes and
        // fail the comparison below.
        std::ofstream(partial, std::ios::binary) << bytes.substr(0, 1000) << "stale bytes";
    }
    ASSERT_TRUE(std::filesystem::exists(partial));
    const std::uint32_t up = upload(file, "uuid-2", 1000);
    const FileReport report = owner.waitFor(up);
    EXPECT_EQ(report.reason, 0);
    EXPECT_EQ(report.offset, 5000u);
    EXPECT_EQ(readFile(stored("uuid-2", "scan.png")), bytes);
    const auto steps = owner.progressOf(up);
    // The remaining 4000 bytes fit into one piece of 10240, hence a single step, whose count is
    // 1000 + 4000 = 5000.
    ASSERT_EQ(steps.size(), 1u);
    EXPECT_EQ(steps[0].done, 5000u) << "progress counts from the resume position";

    // An offset equal to the file's size leaves nothing to send. The request is still accepted
    // with 0 and a client number; the refusal arrives as that transfer's report.
    const std::uint32_t atEnd = upload(file, "uuid-2", 5000);
    EXPECT_EQ(owner.waitFor(atEnd).reason, filecode::OFFSET_NOT_BELOW_SIZE);
    EXPECT_EQ(owner.reportsOf(atEnd), 1u);
}

// The file server answers a resume with 200 and the Content-Range it starts
// from; only 200 is taken, so a server's 206 is the download's result.
TEST_F(FileClientTest, DownloadsResumeWhereTheContentRangeSays) {
    const std::string bytes = pattern(30000);
    const std::uint32_t up = upload(writeFile("big.bin", bytes), "uuid-3");
    ASSERT_EQ(owner.waitFor(up).reason, 0);
    // The local file holds exactly the bytes before the offset, so the 18000 bytes that follow
    // have to be added at its end for the whole to match.
    const auto partial = writeFile("partial.bin", bytes.substr(0, 12000));
    const std::uint32_t down = download(address("uuid-3", "big.bin"), partial, 12000);
    const FileReport report = owner.waitFor(down);
    EXPECT_EQ(report.reason, 0);
    EXPECT_EQ(report.offset, 30000u);
    EXPECT_EQ(readFile(partial), bytes);
    const auto steps = owner.progressOf(down);
    ASSERT_FALSE(steps.empty());
    // The first piece is counted on top of what was already there: 12000 + 10240 = 22240. The
    // total is the size of the whole file, not the 18000 bytes left to fetch.
    EXPECT_EQ(steps.front().done, 12000u + 10240u);
    EXPECT_EQ(steps.back().total, 30000u);

    // The reply is a correct 206 with the right range and the right bytes, so the status alone
    // decides the result. The handler uses bytes by reference, which therefore has to outlive the
    // server.
    sandbox::PlainHttpServer partialContent(
        [&](const sandbox::PlainHttpRequest&, sandbox::PlainHttpConnection& connection) {
            connection.send(
                "HTTP/1.1 206 Partial Content\r\nContent-Range: bytes 12000-29999/30000\r\n"
                "Content-Length: 18000\r\n\r\n" +
                bytes.substr(12000));
        });
    const auto again = writeFile("again.bin", bytes.substr(0, 12000));
    const std::uint32_t refused =
        download("http://127.0.0.1:" + std::to_string(partialContent.port()) + "/big.bin", again, 12000);
    // The HTTP status itself becomes the reason, and none of the body may reach the file.
    EXPECT_EQ(owner.waitFor(refused).reason, 206);
    EXPECT_EQ(readFile(again), bytes.substr(0, 12000)) << "kept for another resume";
}

TEST_F(FileClientTest, TheLogGoesUpInPiecesWithProgressAfterEach) {
    const auto log = writeFile("trace.log.gz", pattern(25000));
    std::uint32_t clientNo = 0;
    ASSERT_EQ(client->AsynUploadLogFile(clientNo, nullptr, log.c_str(), kCompany, ""), 0);
    EXPECT_EQ(owner.waitFor(clientNo).reason, 0);
    // 25000 bytes go as two full pieces of 10240 and a last one of 4520.
    EXPECT_EQ(dones(owner.progressOf(clientNo)), (std::vector<std::uint32_t>{10240, 20480, 25000}));
    // The log is kept under the account's name without a token. Calling pattern() again with the
    // same size gives the same bytes, so no copy is needed for the comparison.
    EXPECT_EQ(readFile(directory / "server" / "logs" / "clerk01" / "trace.log.gz"), pattern(25000));
}

TEST_F(FileClientTest, TheServerAddressFileComesDown) {
    const std::string list = "<?xml version=\"1.0\"?><ServerAddr version=\"2\"></ServerAddr>\n";
    // The unnamed stream is destroyed at the end of the statement, which flushes and closes the
    // file before the server is asked for it.
    std::ofstream(directory / "server" / "ServerAddr.xml") << list;
    const auto target = directory / "client" / "ServerAddr.xml.tmp";
    std::uint32_t clientNo = 0;
    ASSERT_EQ(client->AsynDownloadServerFile(clientNo, nullptr, kCompanyPassword, kCompany, target.c_str(), 0, 2, 1, 1),
              0);
    EXPECT_EQ(owner.waitFor(clientNo).reason, 0);
    EXPECT_EQ(readFile(target), list);

    // The wrong password is not noticed when the request starts, so the call still returns 0 and
    // the refusal comes as a report.
    std::uint32_t refused = 0;
    ASSERT_EQ(client->AsynDownloadServerFile(refused, nullptr, "wrong", kCompany, target.c_str(), 0, 2, 1, 1), 0);
    EXPECT_EQ(owner.waitFor(refused).reason, 520403) << "the JSON error's statusCode";
}

// Faulty arguments are answered by the return value and not through the owner, so there is nothing
// to wait for here. The last check holds at once because no transfer was ever entered.
TEST_F(FileClientTest, RequestsMissingTheirTextsStartNothing) {
    std::uint32_t clientNo = 0;
    const auto file = writeFile("a.txt", "a");
    // The text left empty is the one where upload() passes "clerk02"; the other arguments would do
    // for a real upload.
    EXPECT_EQ(client->AsynUploadFile(clientNo, nullptr, "t", kCompany, kCompanyPassword, file.c_str(), "", "", 4, 0, 1),
              filecode::BAD_REQUEST);
    // The last argument is the channel, which upload() sets to 1; the values 0 and 4 are both
    // refused.
    for (std::uint32_t channel : {0u, 4u}) {
        EXPECT_EQ(client->AsynUploadFile(clientNo, nullptr, "t", kCompany, kCompanyPassword, file.c_str(), "r", "", 4,
                                         0, channel),
                  filecode::BAD_REQUEST);
    }
    EXPECT_EQ(client->AsynDownloadFile(clientNo, "", "t", file.c_str(), 0, 4), filecode::BAD_REQUEST);
    // The zero after the protocol is the number of probes. The empty text before the address is
    // not the reason for the refusal, since the measurements further down start with it.
    EXPECT_EQ(client->AsynCheckNetStat(clientNo, 2, "", "127.0.0.1", 1, 1, 0, 100, 10), filecode::BAD_REQUEST);
    EXPECT_EQ(client->TransferCount(), 0u);
}

TEST_F(FileClientTest, FailuresAreReportedOnceWithTheirCodes) {
    const auto file = writeFile("photo.jpg", pattern(40000));
    const std::uint32_t badSignature = upload(file, "uuid-4", 0, "not-the-password");
    EXPECT_EQ(owner.waitFor(badSignature).reason, 520403);

    // The upload for this token was refused just above, so the server has no such file. Here the
    // reason is the plain HTTP status.
    const std::uint32_t missing = download(address("uuid-4", "none.jpg"), directory / "client" / "none.jpg");
    EXPECT_EQ(owner.waitFor(missing).reason, 404);

    // The 40000 bytes take four pieces, so the first progress report, at 10240, comes while there
    // is still data to send and the cancellation has something to stop.
    owner.cancelAtFirstProgress(client.get());
    const std::uint32_t cancelled = upload(file, "uuid-5");
    EXPECT_EQ(owner.waitFor(cancelled).reason, filecode::STOPPED);
    // Without this the owner would go on cancelling any later transfer that reports progress.
    owner.cancelAtFirstProgress(nullptr);

    // This points the client away from the sandbox's server, so it has to come after the steps
    // that need that server.
    client->SetFileServer("127.0.0.1", freePort());
    const std::uint32_t refused = upload(file, "uuid-6");
    EXPECT_EQ(owner.waitFor(refused).reason, filecode::CONNECT_FAILED);

    // The numbers are checked together at the end, which gives late duplicates of the earlier
    // transfers time to arrive.
    for (std::uint32_t clientNo : {badSignature, missing, cancelled, refused}) {
        EXPECT_EQ(owner.reportsOf(clientNo), 1u) << clientNo;
    }
    EXPECT_EQ(transfersOnceEnded(), 0u);
}

// Replies a careful server never gives: cut short, without a length, stalled.
TEST_F(FileClientTest, DownloadsReadToTheEndOrStopAtTheIdleLimit) {
    const std::string body = pattern(23456);
    sandbox::PlainHttpServer misbehaving(
        [&](const sandbox::PlainHttpRequest& request, sandbox::PlainHttpConnection& connection) {
            if (request.path == "/unsized") {
                // With no Content-Length the end of the connection is the only sign that the body
                // is complete.
                connection.send("HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\n\r\n" + body);
            } else if (request.path == "/stalled") {
                // 100000 bytes are announced and 100 are sent. Keeping the connection open makes
                // the client see silence instead of an early end of the stream.
                connection.send("HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\n" + body.substr(0, 100));
                connection.waitUntilClosed();
            } else if (request.path == "/silent") {
                connection.waitUntilClosed();
            } else if (request.path == "/whole") {
                // The range is not looked at: the whole file comes.
                connection.send("HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" +
                                body);
            }
        });
    const std::string base = "http://127.0.0.1:" + std::to_string(misbehaving.port());
    // A short idle limit, so that the stalled replies end soon.
    FileClientLimits impatient;
    impatient.idleLimitMs = 1500;
    impatient.receiveWaitMs = 100;
    // This replaces the fixture's client, and the new one is given no file server. The downloads
    // below do without it because they carry complete URLs.
    client = std::make_unique<FileClient>(owner, impatient);
    const auto unsizedFile = directory / "client" / "unsized.bin";
    const std::uint32_t unsized = download(base + "/unsized", unsizedFile);
    EXPECT_EQ(owner.waitFor(unsized).reason, 0);
    EXPECT_EQ(readFile(unsizedFile), body) << "read to the end of the stream";

    const std::uint32_t stalled = download(base + "/stalled", directory / "client" / "stalled.bin");
    EXPECT_EQ(owner.waitFor(stalled).reason, filecode::IDLE_LIMIT);
    EXPECT_EQ(readFile(directory / "client" / "stalled.bin"), body.substr(0, 100)) << "kept for a resume";

    // Here not even a status line arrives, so the idle limit has to cover the wait for the headers
    // as well as the wait for the body.
    const std::uint32_t silent = download(base + "/silent", directory / "client" / "silent.bin");
    EXPECT_EQ(owner.waitFor(silent).reason, filecode::IDLE_LIMIT);

    // A resume answered with the whole file starts the file again.
    const auto wholeFile = writeFile("whole.bin", "stale bytes");
    // The offset 11 is the length of "stale bytes", so this is a well-formed resume. Were the
    // reply appended, the file would hold 11 + 23456 bytes.
    const std::uint32_t whole = download(base + "/whole", wholeFile, 11);
    EXPECT_EQ(owner.waitFor(whole).reason, 0);
    EXPECT_EQ(readFile(wholeFile), body);

    // Data that cannot be written is no download.
    const std::uint32_t full = download(base + "/unsized", "/dev/full");
    EXPECT_EQ(owner.waitFor(full).reason, filecode::FILE_OPEN_FAILED);
    for (std::uint32_t clientNo : {unsized, stalled, silent, whole, full}) EXPECT_EQ(owner.reportsOf(clientNo), 1u);
}

TEST_F(FileClientTest, TheSpeedMeasurementCountsEchoesOverTcpAndUdp) {
    sandbox::ProbeServer probe;
    // Protocol 1 is TCP and 2 is UDP; each run sends 5 probes with a time-out of 2000
    // milliseconds.
    for (int protocol : {1, 2}) {
        std::uint32_t clientNo = 0;
        ASSERT_EQ(client->AsynCheckNetStat(clientNo, 2, "1.2.3.4", "127.0.0.1", probe.port(), protocol, 5, 2000, 10),
                  0);
        const FileReport report = owner.waitFor(clientNo);
        EXPECT_EQ(report.reason, 0) << protocol;
        EXPECT_FLOAT_EQ(report.lost, 0.0f) << protocol;
        // Zero is allowed because an echo on the same machine can be too quick to measure; a
        // measurement without answers gives -1.
        EXPECT_GE(report.minDelay, 0) << protocol;
        EXPECT_GE(report.maxDelay, report.minDelay) << protocol;
    }
}

TEST_F(FileClientTest, ASilentHostLosesEveryProbeAfterAboutOneSecond) {
    // The connection is accepted but no probe is answered, so the measurement itself succeeds with
    // reason 0 and all probes lost.
    sandbox::PlainHttpServer silent([](const sandbox::PlainHttpRequest&, sandbox::PlainHttpConnection& connection) {
        connection.waitUntilClosed();
    });
    std::uint32_t clientNo = 0;
    const auto began = std::chrono::steady_clock::now();
    ASSERT_EQ(client->AsynCheckNetStat(clientNo, 2, "", "127.0.0.1", silent.port(), 1, 10, 100, 10), 0);
    const FileReport report = owner.waitFor(clientNo);
    const auto elapsed = std::chrono::steady_clock::now() - began;
    EXPECT_EQ(report.reason, 0);
    EXPECT_FLOAT_EQ(report.lost, 1.0f);
    EXPECT_EQ(report.averageDelay, -1);
    EXPECT_EQ(report.minDelay, -1);
    EXPECT_EQ(report.maxDelay, -1);
    // 10 probes of 100 milliseconds each make about 1000; the bound of 950 leaves room for timer
    // inaccuracy.
    EXPECT_GE(elapsed, std::chrono::milliseconds(950)) << "count x time-out";

    std::uint32_t refused = 0;
    ASSERT_EQ(client->AsynCheckNetStat(refused, 2, "", "127.0.0.1", freePort(), 1, 3, 100, 10), 0);
    // A host that cannot be reached over TCP is a failed measurement, not one with every probe
    // lost.
    EXPECT_EQ(owner.waitFor(refused).reason, filecode::CONNECT_FAILED);
}

// Neither a probe server that hangs up nor a refused datagram is an answer:
// every probe counts as lost.
TEST_F(FileClientTest, AClosedOrRefusingProbeHostAnswersNoProbe) {
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(listener, 4), 0);
    socklen_t size = sizeof address;
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size);
    // The thread takes one connection and closes it at once. accept() blocks until the TCP case
    // connects, so the join after the loop depends on that case having run.
    std::thread hangUp([listener] {
        const int connection = ::accept(listener, nullptr, nullptr);
        if (connection >= 0) ::close(connection);
    });
    struct Case {
        int protocol;
        int port;
    };
    // TCP goes to the listener that hangs up, UDP to a port where nobody is expected to receive.
    const Case cases[] = {{1, ntohs(address.sin_port)}, {2, freePort()}};
    for (const Case& c : cases) {
        std::uint32_t clientNo = 0;
        ASSERT_EQ(client->AsynCheckNetStat(clientNo, 2, "", "127.0.0.1", c.port, c.protocol, 3, 300, 10), 0);
        const FileReport report = owner.waitFor(clientNo);
        EXPECT_EQ(report.reason, 0) << c.protocol;
        EXPECT_FLOAT_EQ(report.lost, 1.0f) << c.protocol;
        EXPECT_EQ(report.averageDelay, -1) << c.protocol;
    }
    hangUp.join();
    ::close(listener);
}

// This call does its work before it returns: the outcome is the return value, and there is no
// client number or report to wait for. An unreadable file and an empty company each have their own
// code.
TEST_F(FileClientTest, TheResultFileUploadAnswersDirectly) {
    const auto results = writeFile("speedResult.gz", pattern(3000));
    EXPECT_EQ(client->synUpdateCheckNetResultPath(results.c_str(), kCompany, ""), 0);
    EXPECT_EQ(client->synUpdateCheckNetResultPath((directory / "none").c_str(), kCompany, ""),
              filecode::FILE_OPEN_FAILED);
    EXPECT_EQ(client->synUpdateCheckNetResultPath(results.c_str(), "", ""), filecode::BAD_REQUEST);
}

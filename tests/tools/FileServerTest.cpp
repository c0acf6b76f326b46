// The sandbox's plain servers against clients that misbehave: the file
// server's uploads (signatures, sizes, bodies it cannot read as sent, who may
// read an attachment), its store (bounds, refused, abandoned and unfinished
// uploads, its sweep, who may read it) and its connections (idle ones, slow
// bodies, a full server, no descriptors left), and the probe server's echo
// connections.

#include "tests/support/MainLoopWait.h"
#include "tests/tools/DescriptorLimit.h"
#include "tests/tools/FlatJsonField.h"
#include "tests/tools/RawConnection.h"
#include "tests/tools/SandboxClient.h"
#include "platform/foundation/Base64.h"
#include "platform/foundation/Digest.h"
#include "tools/sandbox/files/FileServer.h"
#include "tools/sandbox/files/ProbeServer.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using sandboxtest::RawConnection;
using sandboxtest::jsonField;

// No test puts these two into the server's options, so they have to match what the server assumes
// by itself. A mismatch shows as refused signatures in nearly every test here, since signature()
// is built from them.
constexpr const char* kCompany = "tessaline";
constexpr const char* kPassword = "tessaline-files";

// The upload description the client sends in "rv_params".
std::string description(const std::string& sender, const std::string& receiver, const std::string& name) {
    // The text is JSON-like with single quotes, and base64 keeps its quotes and blanks out of the
    // header line. The arguments go in unescaped, so a name with a single quote would end its
    // field early. The msgType of 4 comes back as the kind of the stored attachment.
    return platform::base64Encode("{ 'msgType':'4','msgSender':'" + sender + "','msgReceiver':'" + receiver +
                                  "','msgDomain':'tessaline','msgFileName':'" + name +
                                  "', 'appId':'app','deviceNo':'d1','deviceType':'2'}");
}

// One request over a connection of its own; the whole reply.
std::string exchange(int port, const std::string& head, const std::string& body = {}) {
    RawConnection connection(port);
    // A failed send gives an empty reply, which no status comparison accepts, so the caller's own
    // check reports it. A test that must tell a failed send from a bad reply uses RawConnection
    // directly.
    if (!connection.send(head + body)) return {};
    return connection.receive(10);
}

// Where an upload's bytes go in the whole attachment.
struct Part {
    // Counted from 0. The part's own length is not kept here, as attachmentUpload takes it from
    // the body.
    std::size_t offset;
    std::size_t total;
};

// The head of an attachment's upload with the header lines that say how long its body is.
std::string attachmentHead(const std::string& token, const std::string& sender, const std::string& name,
                           const std::string& signature, const std::string& lengthLines) {
    // The receiver is fixed at 810002. The length lines go in as they are, between two other
    // headers, so each has to bring its own line end. They may also be empty or malformed, which
    // is how the tests on body framing build their requests.
    return "POST /v1/Corp/tessaline/Upload/Attach?sig=" + signature + "&token=" + token +
           "&type=1 HTTP/1.1\r\nHost: x\r\n" + lengthLines + "rv_params: " + description(sender, "810002", name) +
           "\r\n\r\n";
}

// Carries its line end, so that several header lines can be joined by plain concatenation.
std::string contentLength(std::size_t size) { return "Content-Length: " + std::to_string(size) + "\r\n"; }

// An upload of the attachment's bytes, a part of it ("Range: bytes=OFFSET-END/TOTAL")
// or the whole in one request.
std::string attachmentUpload(int port, const std::string& token, const std::string& sender, const std::string& name,
                             const std::string& body, const std::string& signature,
                             std::optional<Part> part = std::nullopt) {
    std::string range;
    if (part) {
        // The end of a range is the last byte's own position, not the one after it: "def" at
        // offset 3 of 6 gives "bytes=3-5/6". A part's body must not be empty, since at offset 0
        // the subtraction would wrap around to a huge number.
        range = "Range: bytes=" + std::to_string(part->offset) + "-" + std::to_string(part->offset + body.size() - 1) +
                "/" + std::to_string(part->total) + "\r\n";
    }
    // The announced length is that of this part, not of the whole attachment, which stands only in
    // the range.
    return exchange(port, attachmentHead(token, sender, name, signature, contentLength(body.size()) + range), body);
}

std::string logUpload(int port, const std::string& user, const std::string& name, const std::string& body) {
    // The length announced here is the one sent. Tests of a log that breaks off or has no length
    // write their request by hand.
    return exchange(port,
                    "POST /v1/Corp/tessaline/Upload/Log?appId=a&userName=" + user + "&fileName=" + name +
                        " HTTP/1.1\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n",
                    body);
}

// Depends on neither the sender nor the file, so one value signs every upload in these tests. What
// keeps one account's files from another must therefore come from elsewhere, such as the key in an
// attachment's address.
std::string signature() { return platform::md5HexUppercase(std::string(kCompany) + kPassword); }

// The server address file's request with a small body, as the client sends it.
std::string serverAddrRequest() {
    return "POST /v1/Corp/tessaline/Download/Attach?sig=" + signature() + " HTTP/1.1\r\nContent-Length: 2\r\n\r\n{}";
}

// Bytes that differ from place to place, so that a part sent twice or left out shows.
std::string pattern(std::size_t size) {
    std::string bytes(size, '\0');
    // Seven shares no factor with 26, so 26 neighbouring bytes are all different: the text starts
    // a, h, o, v, c. The second term moves the letters on by one every 4093 bytes, so that the
    // sequence does not simply repeat every 26 bytes and a shift by a multiple of 26 can show too.
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>('a' + (i * 7 + i / 4093) % 26);
    return bytes;
}

std::string bodyOf(const std::string& reply) {
    // The first blank line ends the head, so blank lines within the body stay part of it. A reply
    // without one gives an empty string, the same as a reply with an empty body.
    const auto blank = reply.find("\r\n\r\n");
    return blank == std::string::npos ? std::string() : reply.substr(blank + 4);
}

std::size_t filesIn(const fs::path& folder) {
    // With the error code, a folder that does not exist gives an empty iteration instead of an
    // exception. A count of 0 therefore means "no files" whether or not the folder was ever made.
    // Subfolders are not counted.
    std::error_code error;
    std::size_t count = 0;
    for (const auto& entry : fs::directory_iterator(folder, error)) count += entry.is_regular_file() ? 1 : 0;
    return count;
}

std::string contentsOf(const fs::path& file) {
    // A file that does not exist reads as an empty string, so comparing with the expected text
    // also checks that the file is there.
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The process's umask for a scope.
class Umask {
public:
    // umask() sets the new mask and returns the one before, which is the only portable way to read
    // it. The mask belongs to the whole process, so the server's threads create their files under
    // it too.
    explicit Umask(mode_t mask) : saved_(::umask(mask)) {}
    ~Umask() { ::umask(saved_); }

private:
    mode_t saved_;
};

class FileServerTest : public ::testing::Test {
protected:
    // A test sets its limits in options before calling this, because the server is given them at
    // construction. It may be called again for a second server on the same store, as the data
    // directory stays the same for the whole test.
    void start() {
        options.dataDirectory = directory.path() / "files";
        // Every account counts as signed in except "stranger", so tests can use any number without
        // preparing it.
        options.isSignedIn = [](const std::string& account) { return account != "stranger"; };
        options.onStored = [this](const sandbox::StoredAttachment& attachment) {
            // The server calls this on a thread of its own while the test reads the list on
            // another. A test must not hold this lock while it waits for an upload's reply, or the
            // server would wait here for the test.
            std::lock_guard lock(storedLock);
            stored.push_back(attachment);
        };
        // The assignment destroys an old server only after the new one is constructed. A test that
        // restarts on the same store therefore resets the pointer first, so that two servers do
        // not work on one directory at once.
        server = std::make_unique<sandbox::FileServer>(options);
    }
    int port() const { return server->port(); }

    // Declared first and so destroyed last: the directory outlives the server that works in it.
    sandboxtest::TemporaryDirectory directory;
    sandbox::FileServerOptions options;
    // Guards the list below, which the server's callback fills.
    std::mutex storedLock;
    std::vector<sandbox::StoredAttachment> stored;
    // How far the server's clock is ahead of the file system's.
    std::atomic<std::int64_t> minutesAhead{0};
    // Last, so that its threads end before what they record into goes.
    std::unique_ptr<sandbox::FileServer> server;
};

// Stores one attachment, reads it at the address the reply gives, then tries three altered
// addresses and a second upload under the same sender, token and name. The first bytes have to
// survive all of it.
TEST_F(FileServerTest, AnAttachmentIsReadOnlyAtItsSignedAddressAndNeverReplaced) {
    start();
    const std::string reply = attachmentUpload(port(), "t1", "810001", "picture.jpg", "first bytes", signature());
    ASSERT_EQ(jsonField(reply, "statusCode"), "000000") << reply;
    const std::string url = jsonField(reply, "fileUrl");
    // The server can work out the address again from sender, token and name alone, so the key in
    // it has to come out the same each time.
    EXPECT_EQ(url, server->attachmentURL("810001", "t1", "picture.jpg"));
    {
        // The list is read without waiting, so the server has to report the attachment before the
        // exchange has ended. The lock is let go at the end of this block, ahead of the uploads
        // further down, whose callback may need it.
        std::lock_guard lock(storedLock);
        ASSERT_EQ(stored.size(), 1u) << "the message goes to its receiver";
        EXPECT_EQ(stored[0].sender, "810001");
        EXPECT_EQ(stored[0].receiver, "810002");
        EXPECT_EQ(stored[0].kind, 4u);
        EXPECT_EQ(stored[0].fileUrl, url);
    }
    EXPECT_EQ(bodyOf(exchange(port(), "GET " + url + " HTTP/1.1\r\n\r\n")), "first bytes");

    struct Case {
        const char* name;
        std::string path;
    };
    std::string tampered = url;
    // Picks the character just before "/picture.jpg", the last one of the key, and flips its
    // lowest bit: a '6' becomes a '7'. The address keeps its length and form and differs in this
    // one character.
    tampered[tampered.size() - std::string("/picture.jpg").size() - 1] ^= 1;
    // The last case takes the key and file name from the valid address and puts them behind
    // another sender's folder. It can fail only if the key depends on the sender and not just on
    // the token and name.
    const Case unreadable[] = {
        {"the address without its key", "/files/attach/810001/t1/picture.jpg"},
        {"a key changed", tampered},
        {"another sender's folder under the key", "/files/attach/810002/t1/" +
                                                      url.substr(std::string("/files/attach/810001/t1/").size())},
    };
    for (const Case& c : unreadable) {
        SCOPED_TRACE(c.name);
        // An address with a wrong key gets the same status as one where nothing is stored, so the
        // answer does not tell whether the attachment exists.
        EXPECT_TRUE(exchange(port(), "GET " + c.path + " HTTP/1.1\r\n\r\n").starts_with("HTTP/1.1 404"));
    }

    // The company's signature is everybody's: it does not let anyone replace the attachment.
    const std::string again = attachmentUpload(port(), "t1", "810001", "picture.jpg", "other bytes", signature());
    EXPECT_EQ(jsonField(again, "statusCode"), sandbox::kAlreadyStored);
    EXPECT_EQ(bodyOf(exchange(port(), "GET " + url + " HTTP/1.1\r\n\r\n")), "first bytes");
}

TEST_F(FileServerTest, UploadsAreRefusedOverTheirLimitsAndFromStrangers) {
    options.maxAttachmentBytes = 100;
    options.maxLogBytes = 100;
    options.maxSpeedResultBytes = 100;
    start();
    // One byte over the limit of 100, so the check is made right at the edge.
    const std::string big(101, 'x');
    struct Case {
        const char* name;
        std::string reply;
        const char* status;
    };
    // The requests run while this array is being initialized, in the order written, so every
    // upload is over before the loop looks at the first reply. The log and the speed results
    // announce 200 MiB but send no body at all: the server has to refuse them from the head alone.
    const Case cases[] = {
        {"a wrong signature", attachmentUpload(port(), "t2", "810001", "a.jpg", "x", "WRONG"), sandbox::kBadSignature},
        {"an attachment of a sender not signed in", attachmentUpload(port(), "t2", "stranger", "a.jpg", "x", signature()),
         sandbox::kNotSignedIn},
        {"an attachment over its limit", attachmentUpload(port(), "t2", "810001", "a.jpg", big, signature()),
         sandbox::kTooLarge},
        {"a log over its limit",
         exchange(port(),
                  "POST /v1/Corp/tessaline/Upload/Log?appId=a&userName=810001&fileName=trace.gz HTTP/1.1\r\n"
                  "Content-Length: 209715200\r\n\r\n"),
         sandbox::kTooLarge},
        {"a log of a user not signed in",
         exchange(port(),
                  "POST /v1/Corp/tessaline/Upload/Log?appId=a&userName=stranger&fileName=trace.gz HTTP/1.1\r\n"
                  "Content-Length: 1\r\n\r\n",
                  "x"),
         sandbox::kNotSignedIn},
        {"speed results over their limit",
         exchange(port(), "POST /v1/Corp/tessaline/Upload/IpSpeed HTTP/1.1\r\nContent-Length: 209715200\r\n\r\n"),
         sandbox::kTooLarge},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(jsonField(c.reply, "statusCode"), c.status) << c.reply;
    }
    // Not even the folders may exist. A refusal has to come before anything is made on disk for
    // the upload.
    EXPECT_FALSE(fs::exists(options.dataDirectory / "logs"));
    EXPECT_FALSE(fs::exists(options.dataDirectory / "speed"));
    EXPECT_FALSE(fs::exists(options.dataDirectory / "attach"));
}

TEST_F(FileServerTest, OnlyTheNewestLogsAndSpeedResultsAreKept) {
    options.keepLogsPerUser = 2;
    options.keepSpeedResults = 3;
    start();
    // Each round uses another file name, trace0.gz to trace4.gz, since a log of a name already
    // kept takes the old one's place and would not add to the count. Five of each kind are
    // accepted with status 000000, and then two logs and three speed results remain.
    for (int i = 0; i < 5; ++i) {
        const std::string log =
            exchange(port(), "POST /v1/Corp/tessaline/Upload/Log?appId=a&userName=810001&fileName=trace" +
                                 std::to_string(i) + ".gz HTTP/1.1\r\nContent-Length: 3\r\n\r\n",
                     "log");
        EXPECT_EQ(jsonField(log, "statusCode"), "000000") << log;
        const std::string speed =
            exchange(port(), "POST /v1/Corp/tessaline/Upload/IpSpeed HTTP/1.1\r\nContent-Length: 2\r\n\r\n", "ok");
        EXPECT_EQ(jsonField(speed, "statusCode"), "000000") << speed;
    }
    EXPECT_EQ(filesIn(options.dataDirectory / "logs" / "810001"), 2u);
    EXPECT_EQ(filesIn(options.dataDirectory / "speed"), 3u);
}

TEST_F(FileServerTest, TheStoreIsBoundedPerAccountAndInAll) {
    // Four blocks an account, six in all; every file takes at least a block.
    options.maxBytesPerAccount = 16 << 10;
    // In blocks of 4 KiB, 810001 first takes 3 for its 10 KiB. A further 5 KiB would need 2 more,
    // and 5 is over its share of 4, so it is refused. The log of one block makes 4. Then 810002
    // stores one block and one unfinished block, which fills the store at 6. Its log would be only
    // its third block, but the seventh of the store.
    options.maxStoredBytes = 24 << 10;
    start();
    struct Case {
        const char* name;
        std::string reply;
        const char* status;
    };
    // One after the other: each case sees what the cases before it stored.
    const Case cases[] = {
        {"an attachment of three blocks",
         attachmentUpload(port(), "q1", "810001", "a.jpg", std::string(10 << 10, 'a'), signature()), "000000"},
        {"an attachment over the account's share",
         attachmentUpload(port(), "q2", "810001", "b.jpg", std::string(5 << 10, 'b'), signature()),
         sandbox::kStoreFull},
        {"the first part of one over the account's share",
         attachmentUpload(port(), "q3", "810001", "c.jpg", std::string(5 << 10, 'c'), signature(),
                          Part{0, 60 << 10}),
         sandbox::kStoreFull},
        {"a log that fills the account's share", logUpload(port(), "810001", "trace.gz", "log"), "000000"},
        {"another account's attachment", attachmentUpload(port(), "q4", "810002", "d.jpg", "d", signature()),
         "000000"},
        {"the first part of another account's upload",
         attachmentUpload(port(), "q5", "810002", "e.jpg", "e", signature(), Part{0, 2}), "000000"},
        {"another account's log over the bound of the whole store", logUpload(port(), "810002", "trace.gz", "l"),
         sandbox::kStoreFull},
        {"speed results over the bound of the whole store",
         exchange(port(), "POST /v1/Corp/tessaline/Upload/IpSpeed HTTP/1.1\r\nContent-Length: 2\r\n\r\n", "ok"),
         sandbox::kStoreFull},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(jsonField(c.reply, "statusCode"), c.status) << c.reply;
    }
    // Three blocks of the attachment and one of the log. The two refused attachments between them
    // must have given back whatever they reserved.
    EXPECT_EQ(server->quota().used("810001"), 16u << 10);
    EXPECT_EQ(server->quota().used(), 24u << 10);
    // Nothing of a refused upload is kept.
    EXPECT_FALSE(fs::exists(server->attachmentFile("810001", "q2", "b.jpg")));
    // A refusal must not leave an unfinished file either: it would take room on the disk and
    // invite a resume.
    EXPECT_FALSE(fs::exists(server->partialAttachmentFile("810001", "q2", "b.jpg")));
    EXPECT_FALSE(fs::exists(server->partialAttachmentFile("810001", "q3", "c.jpg")));
    EXPECT_EQ(filesIn(options.dataDirectory / "logs" / "810002"), 0u);
    EXPECT_EQ(filesIn(options.dataDirectory / "speed"), 0u);

    // A server started on the store counts what it holds.
    server.reset();
    // The new server has no memory of the old one's count and has to take it from the files,
    // including the one block of the unfinished upload of 810002. If it left that out, it would
    // count 20 KiB and accept the log below.
    start();
    EXPECT_EQ(server->quota().used("810001"), 16u << 10);
    EXPECT_EQ(server->quota().used(), 24u << 10);
    EXPECT_EQ(jsonField(logUpload(port(), "810002", "trace.gz", "l"), "statusCode"), sandbox::kStoreFull);
}

TEST_F(FileServerTest, AnUnfinishedAttachmentIsKeptForItsResumeAndRemovedOnceAbandoned) {
    // The limit is one hour, and the test moves the clock to 59 and then 61 minutes ahead, one to
    // either side of it. No real waiting is needed.
    options.abandonedAfter = std::chrono::hours(1);
    options.sweepInterval = std::chrono::milliseconds(10);
    // Runs on the file system's clock, so its times can be compared with those of the files. The
    // offset is atomic because the server's threads call this while the test changes it.
    options.clock = [this] { return fs::file_time_type::clock::now() + std::chrono::minutes(minutesAhead); };
    start();
    ASSERT_EQ(jsonField(attachmentUpload(port(), "r1", "810001", "kept.jpg", "abc", signature(), Part{0, 6}),
                        "statusCode"),
              "000000");
    ASSERT_TRUE(fs::exists(server->partialAttachmentFile("810001", "r1", "kept.jpg")));

    // Not yet abandoned: it stays for its resume.
    minutesAhead = 59;
    // Run directly, so that a pass at the new time is certain to have ended before the resume is
    // sent. Waiting for the sweep in the background would leave that open.
    server->removeAbandonedUploads();
    const std::string resumed =
        attachmentUpload(port(), "r1", "810001", "kept.jpg", "def", signature(), Part{3, 6});
    EXPECT_EQ(jsonField(resumed, "statusCode"), "000000") << resumed;
    EXPECT_EQ(bodyOf(exchange(port(), "GET " + jsonField(resumed, "fileUrl") + " HTTP/1.1\r\n\r\n")), "abcdef");

    // Abandoned: the sweep removes it and the folders it leaves empty, and its share is free again.
    minutesAhead = 0;
    // Announces 64 MiB but sends 3 bytes. The clock was set back first, so that this file starts
    // out fresh and not already 59 minutes old.
    ASSERT_EQ(jsonField(attachmentUpload(port(), "r2", "810001", "left.jpg", "abc", signature(), Part{0, 64 << 20}),
                        "statusCode"),
              "000000");
    const fs::path left = server->partialAttachmentFile("810001", "r2", "left.jpg");
    ASSERT_TRUE(fs::exists(left));
    // The finished 6 bytes and the 3 that arrived. An unfinished upload is charged for what is
    // stored, not for the 64 MiB it announced.
    EXPECT_EQ(server->quota().used("810001"), sandbox::footprint(6) + sandbox::footprint(3));
    minutesAhead = 61;
    // This time the sweep in the background has to do it. The wait is for the folder, which can go
    // only after the file in it. The share is checked without a further wait, so it has to be
    // given back before the folder goes.
    testsupport::runMainLoopUntil([&] { return !fs::exists(left.parent_path()); }, 10);
    EXPECT_FALSE(fs::exists(left));
    EXPECT_FALSE(fs::exists(left.parent_path()));
    EXPECT_EQ(server->quota().used("810001"), sandbox::footprint(6));
    // The part starts at byte 3, but after the sweep nothing has arrived. Accepting it would leave
    // a gap of three bytes at the start of the file.
    const std::string late = attachmentUpload(port(), "r2", "810001", "left.jpg", "def", signature(), Part{3, 64 << 20});
    EXPECT_EQ(jsonField(late, "statusCode"), "416") << "nothing is left to resume: " << late;
}

TEST_F(FileServerTest, AResumeIsNeverRefusedForTheSweepsLookAtItsFile) {
    options.abandonedAfter = std::chrono::hours(1);
    options.sweepInterval = std::chrono::milliseconds(0);  // the sweep passes again and again
    start();
    // Sent as 200 parts of one byte, such as "bytes=5-5/200", so that the sweep gets many chances
    // to be looking at the file just when a part arrives. With an hour's grace none of it is due
    // for removal, so each refusal would be the sweep's doing.
    const std::string content(200, 'x');
    for (std::size_t offset = 0; offset < content.size(); ++offset) {
        const std::string reply = attachmentUpload(port(), "s1", "810001", "steady.jpg", content.substr(offset, 1),
                                                   signature(), Part{offset, content.size()});
        ASSERT_EQ(jsonField(reply, "statusCode"), "000000") << "part " << offset << ": " << reply;
        // The last part completes the attachment. Reading it back shows that no byte was lost or
        // written twice while the sweep ran.
        if (offset + 1 == content.size()) {
            EXPECT_EQ(bodyOf(exchange(port(), "GET " + jsonField(reply, "fileUrl") + " HTTP/1.1\r\n\r\n")), content);
        }
    }
}

TEST_F(FileServerTest, ALogIsKeptOnlyOnceItHasArrivedWhole) {
    start();
    const fs::path logs = options.dataDirectory / "logs" / "810001";
    ASSERT_EQ(jsonField(logUpload(port(), "810001", "trace.gz", "the first log"), "statusCode"), "000000");
    struct Case {
        const char* name;
        const char* fileName;
    };
    const Case cases[] = {
        {"a log of a name already kept", "trace.gz"},
        {"a log of a new name", "other.gz"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Taken before the connection opens, so that the wait below is for this request and not
        // for an earlier one.
        const std::size_t before = server->requestCount();
        {
            // It announces more than it sends, then goes away.
            RawConnection liar(port());
            ASSERT_TRUE(liar.send(std::string("POST /v1/Corp/tessaline/Upload/Log?appId=a&userName=810001&fileName=") +
                                  c.fileName + " HTTP/1.1\r\nContent-Length: 1000\r\n\r\nthe second"));
            // Once the head is counted, the upload is under way with 10 of its 1000 bytes sent.
            // Without this wait, the check after it could run before the server had touched
            // anything and would prove nothing.
            ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return server->requestCount() > before; }, 10));
            EXPECT_EQ(contentsOf(logs / "trace.gz"), "the first log") << "while the new one arrives";
        }
        // The end of the block above closed the client's side. The server gives up the connection
        // once it has dealt with the broken body, so from here on the folders and the quota can be
        // checked.
        ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return server->http().connectionCount() == 0; }, 10));
        EXPECT_EQ(contentsOf(logs / "trace.gz"), "the first log");
        EXPECT_FALSE(fs::exists(logs / "other.gz"));
        EXPECT_EQ(filesIn(logs), 1u);
        EXPECT_EQ(filesIn(options.dataDirectory / "incoming"), 0u) << "no temporary file is left behind";
        // The length of "the first log". Whatever was reserved for the broken upload has to be
        // given back, or a client could fill an account's share without storing anything.
        EXPECT_EQ(server->quota().used("810001"), sandbox::footprint(13));
    }
    // A whole log takes the old one's place.
    ASSERT_EQ(jsonField(logUpload(port(), "810001", "trace.gz", "the second log"), "statusCode"), "000000");
    // The old log goes only when a complete one is there to replace it, which is the other half of
    // what the cases above check.
    EXPECT_EQ(contentsOf(logs / "trace.gz"), "the second log");
}

// A body that comes a byte at a time goes from the poller to a worker and
// back at every byte; the count of connections held is never 0 meanwhile,
// so that whoever waits for it to reach 0 finds the body's end handled.
TEST_F(FileServerTest, AConnectionIsCountedAllTheWayBetweenThePollerAndTheWorkers) {
    start();
    const std::string body(200, 'b');
    RawConnection upload(port());
    ASSERT_TRUE(upload.send(attachmentHead("trickle", "810001", "a.jpg", signature(), contentLength(body.size()))));
    // From here the connection is held by the server. Starting to count earlier could find a true
    // 0 before it was accepted.
    ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return server->requestCount() == 1; }, 10));
    std::atomic<int> zeros{0};
    std::atomic<long> looks{0};
    // Stopped and joined also when an assertion below ends the test.
    std::jthread counter([&](std::stop_token stop) {
        // Adds one for every look that finds no connection. The number of looks doubles as a
        // measure of progress, which the sending loop uses for its pace.
        for (; !stop.stop_requested(); ++looks) zeros += server->http().connectionCount() == 0;
    });
    // Each byte is looked after many times before the next goes, so that it
    // arrives on its own.
    for (std::size_t i = 0; i + 1 < body.size(); ++i) {
        ASSERT_TRUE(upload.send(body.substr(i, 1)));
        // Waits for 5000 further looks rather than for a fixed time, so each byte's way to a
        // worker and back is watched closely on a slow machine as well as on a fast one.
        const long from = looks;
        while (looks < from + 5000) std::this_thread::yield();
    }
    counter.request_stop();
    // The thread has to be over before the result is read and before the last byte lets the
    // connection end.
    counter.join();
    EXPECT_EQ(zeros, 0);
    ASSERT_TRUE(upload.send(body.substr(body.size() - 1)));
    EXPECT_EQ(jsonField(upload.receive(10), "statusCode"), "000000");
}

TEST_F(FileServerTest, ARefusedUploadLeavesNoFolderBehind) {
    // Two blocks an account.
    options.maxBytesPerAccount = 8 << 10;
    start();
    // This attachment and the log after it take one block each and use up the share of 810001, so
    // that anything more from this account is refused.
    ASSERT_EQ(jsonField(attachmentUpload(port(), "s1", "810001", "a.jpg", "stored", signature()), "statusCode"),
              "000000");
    ASSERT_EQ(jsonField(logUpload(port(), "810001", "trace.gz", "log"), "statusCode"), "000000");
    // The sweep takes away the folder the stored attachment left in partial/.
    server->removeAbandonedUploads();
    const fs::path partial = options.dataDirectory / "partial";
    // Empty at the start, so that a folder found at the end can only come from one of the refused
    // uploads.
    ASSERT_TRUE(fs::is_empty(partial));
    struct Case {
        const char* name;
        std::string reply;
        const char* status;
    };
    // One after the other, none of them is kept.
    const Case cases[] = {
        {"an attachment already stored", attachmentUpload(port(), "s1", "810001", "a.jpg", "other", signature()),
         sandbox::kAlreadyStored},
        {"an attachment over the account's bound", attachmentUpload(port(), "s2", "810001", "b.jpg", "b", signature()),
         sandbox::kStoreFull},
        {"the first part of one over the account's bound",
         attachmentUpload(port(), "s3", "810001", "c.jpg", "c", signature(), Part{0, 2}), sandbox::kStoreFull},
        {"a resume from beyond what arrived",
         attachmentUpload(port(), "s4", "810002", "d.jpg", "d", signature(), Part{3, 4}), "416"},
        {"a log over the account's bound", logUpload(port(), "810001", "other.gz", "o"), sandbox::kStoreFull},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(jsonField(c.reply, "statusCode"), c.status) << c.reply;
    }
    EXPECT_TRUE(fs::is_empty(partial)) << "no folder was made for a refused upload";
    EXPECT_EQ(filesIn(options.dataDirectory / "logs" / "810001"), 1u);
    EXPECT_FALSE(fs::exists(options.dataDirectory / "attach" / "810002"));
}

TEST_F(FileServerTest, UploadsAreServedWhileTheSweepPassesThroughManyEmptyFolders) {
    // A store an earlier sandbox left with many empty folders, and one deeper
    // than the rest, which the sweep takes away first.
    const fs::path partial = directory.path() / "files" / "partial";
    const fs::path deepest = partial / "810009" / "deep" / "er" / "est";
    fs::create_directories(deepest);
    for (int i = 0; i < 10000; ++i) fs::create_directory(partial / "810009" / ("t" + std::to_string(i)));
    start();
    // Nothing was uploaded yet, so the deep folder can only go by the sweep the server runs
    // itself. Its absence shows that a pass is under way, with thousands of folders still ahead of
    // it.
    ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return !fs::exists(deepest); }, 60)) << "the sweep has begun";
    const std::string reply = attachmentUpload(port(), "w1", "810001", "a.jpg", "abc", signature());
    EXPECT_EQ(jsonField(reply, "statusCode"), "000000") << reply;
    // The pass takes this folder away only after the 10000 within it. Finding it still there shows
    // the upload did not have to wait for the end of the pass.
    EXPECT_TRUE(fs::exists(partial / "810009")) << "the upload was served before the sweep's pass had ended";
    EXPECT_TRUE(testsupport::runMainLoopUntil([&] { return !fs::exists(partial / "810009"); }, 60));
}

TEST_F(FileServerTest, ABodyTheServerDoesNotReadAsSentIsRefusedAndWhatWasStoredStays) {
    start();
    const fs::path log = options.dataDirectory / "logs" / "810001" / "trace.gz";
    ASSERT_EQ(jsonField(logUpload(port(), "810001", "trace.gz", "the first log"), "statusCode"), "000000");
    // One chunk of five bytes and the closing chunk of size 0. Stored as plain bytes it would be
    // 15 long, with the chunk sizes mixed into the content.
    const std::string chunked = "5\r\nfirst\r\n0\r\n\r\n";
    const std::string logTarget = "POST /v1/Corp/tessaline/Upload/Log?appId=a&userName=810001&fileName=trace.gz";
    struct Case {
        const char* name;
        std::string request;
    };
    // A length that fits the bytes sent does not help: with any transfer coding present, the body
    // is not simply those bytes. Every case gets 411, the status that asks for a length.
    const Case cases[] = {
        {"a chunked attachment without a length",
         attachmentHead("c1", "810001", "a.jpg", signature(), "Transfer-Encoding: chunked\r\n") + chunked},
        {"a chunked attachment with a length",
         attachmentHead("c1", "810001", "a.jpg", signature(),
                        "Transfer-Encoding: chunked\r\n" + contentLength(chunked.size())) +
             chunked},
        {"an attachment of another coding", attachmentHead("c1", "810001", "a.jpg", signature(),
                                                           "Transfer-Encoding: gzip\r\n" + contentLength(5)) +
                                                "first"},
        {"an attachment without any length", attachmentHead("c1", "810001", "a.jpg", signature(), "") + "first"},
        {"a chunked log", logTarget + " HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n" + chunked},
        {"a log without any length", logTarget + " HTTP/1.1\r\n\r\nfirst"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RawConnection connection(port());
        ASSERT_TRUE(connection.send(c.request));
        const std::string reply = connection.receive(10);
        EXPECT_TRUE(reply.starts_with("HTTP/1.1 411")) << reply;
        EXPECT_FALSE(fs::exists(server->attachmentFile("810001", "c1", "a.jpg")));
        // The log cases aim at the name already kept, so a body taken wrongly as empty or as raw
        // chunks would show here as changed content.
        EXPECT_EQ(contentsOf(log), "the first log");
    }
    // The attachment sent as the client sends it is stored, and is what it sent.
    const std::string reply = attachmentUpload(port(), "c1", "810001", "a.jpg", "first", signature());
    // Uses the same token and name as the refused cases. None of them may have taken the place, or
    // this would be answered as already stored.
    ASSERT_EQ(jsonField(reply, "statusCode"), "000000") << reply;
    EXPECT_EQ(bodyOf(exchange(port(), "GET " + jsonField(reply, "fileUrl") + " HTTP/1.1\r\n\r\n")), "first");
}

TEST_F(FileServerTest, ARefusedUploadIsAnsweredToAClientThatSendsItsWholeBodyBeforeReading) {
    // Four blocks an account.
    options.maxBytesPerAccount = 16 << 10;
    // The body of 10 MiB used below fits within this, so it is read and dropped to its end. The
    // last case announces 48 MiB, which does not fit.
    options.limits.maxDiscardedBytes = 12 << 20;
    options.limits.idleLimit = std::chrono::seconds(3);
    start();
    ASSERT_EQ(jsonField(attachmentUpload(port(), "r1", "810001", "a.jpg", "stored", signature()), "statusCode"),
              "000000");
    // An upload of another account's file that is still arriving, a byte before each case.
    RawConnection holder(port());
    ASSERT_TRUE(holder.send(attachmentHead("r2", "810002", "b.jpg", signature(), contentLength(100)) + "b"));
    // The holder has to be the one writing the file before the cases run. Otherwise the case that
    // expects to find it busy could get there first and become its writer.
    ASSERT_TRUE(testsupport::runMainLoopUntil(
        [&] { return fs::exists(server->partialAttachmentFile("810002", "r2", "b.jpg")); }, 10));

    // Each sends its whole body, as the application's upload does, and only then reads.
    const std::string body = pattern(10 << 20);
    struct Case {
        const char* name;
        std::string head;
        const char* status;
    };
    const Case cases[] = {
        {"an attachment already stored", attachmentHead("r1", "810001", "a.jpg", signature(), contentLength(body.size())),
         sandbox::kAlreadyStored},
        {"an attachment over the account's bound",
         attachmentHead("r3", "810001", "c.jpg", signature(), contentLength(body.size())), sandbox::kStoreFull},
        {"a file another upload is writing",
         attachmentHead("r2", "810002", "b.jpg", signature(), contentLength(body.size())), sandbox::kBusy},
        {"a log over its limit",
         "POST /v1/Corp/tessaline/Upload/Log?appId=a&userName=810002&fileName=trace.gz HTTP/1.1\r\n" +
             contentLength(body.size()) + "\r\n",
         sandbox::kTooLarge},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Keeps the holder within the idle limit of 3 seconds, whatever time the 10 MiB bodies
        // take. It sends 5 of its 100 bytes in all, so its upload is still unfinished when the
        // last case has run.
        ASSERT_TRUE(holder.send("b"));
        RawConnection connection(port());
        // A server that closed with part of the body unread would reset the connection. The
        // client's send would then fail, or the reply be lost before it could be read, and the
        // client would not learn why it was refused.
        EXPECT_TRUE(connection.send(c.head + body)) << "cut off before its whole body was sent";
        const std::string reply = connection.receive(10);
        EXPECT_EQ(jsonField(reply, "statusCode"), c.status) << reply;
    }
    EXPECT_FALSE(fs::exists(server->partialAttachmentFile("810001", "r3", "c.jpg")));
    EXPECT_EQ(contentsOf(server->attachmentFile("810001", "r1", "a.jpg")), "stored");

    // A refused body that stops coming is answered all the same, and ends at the idle limit.
    RawConnection stalled(port());
    // Sends 1000 of the 10 MiB it announced. The refusal is read while the rest is still missing,
    // so the server may not hold it back until the body has ended.
    ASSERT_TRUE(stalled.send(attachmentHead("r3", "810001", "c.jpg", signature(), contentLength(body.size())) +
                             body.substr(0, 1000)));
    EXPECT_EQ(jsonField(stalled.receive(10), "statusCode"), sandbox::kStoreFull);
    EXPECT_TRUE(stalled.closedByPeer(10));
    // One longer than what is read and left is not read.
    RawConnection longer(port());
    ASSERT_TRUE(longer.send(attachmentHead("r4", "810001", "d.jpg", signature(), contentLength(48 << 20))));
    // Sends pieces of 1 MiB until one fails. Staying below the full 48 MiB shows that the server
    // closed the connection instead of reading on.
    std::size_t sent = 0;
    while (sent < (48u << 20) && longer.send(body.substr(0, 1 << 20))) sent += 1 << 20;
    EXPECT_LT(sent, 48u << 20);
}

TEST_F(FileServerTest, AHeadThatFramesItsBodyAgainstTheRulesIsAnswered400AndNothingIsStored) {
    start();
    const std::string chunked = "5\r\nfirst\r\n0\r\n\r\n";
    struct Case {
        const char* name;
        std::string lengthLines;
        std::string body;
    };
    // Each of these heads can be read in more than one way. With lengths of 1 and 5, for example,
    // one reader would store "f" and another "first", and they would disagree on where the request
    // ends. The two cases without a number have no body, as taking them for 0 would store an empty
    // attachment.
    const Case cases[] = {
        {"a blank before the colon of Transfer-Encoding, with a length",
         "Transfer-Encoding : chunked\r\n" + contentLength(chunked.size()), chunked},
        {"a blank before the colon of Content-Length", "Content-Length : 5\r\n", "first"},
        {"a folded continuation line", contentLength(5) + "X-Trace: one\r\n two: three\r\n", "first"},
        {"two different lengths", contentLength(1) + contentLength(5), "first"},
        {"an empty length", "Content-Length:\r\n", ""},
        {"a blank length", "Content-Length: \r\n", ""},
        {"a length that is no number", "Content-Length: 5, 5\r\n", "first"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string reply =
            exchange(port(), attachmentHead("h1", "810001", "a.jpg", signature(), c.lengthLines), c.body);
        EXPECT_TRUE(reply.starts_with("HTTP/1.1 400")) << reply;
        EXPECT_FALSE(fs::exists(server->attachmentFile("810001", "h1", "a.jpg")));
        EXPECT_FALSE(fs::exists(server->partialAttachmentFile("810001", "h1", "a.jpg")));
    }
    {
        // The lock is held for this block only. Kept until the end of the test, it would block the
        // callback of the upload that follows.
        std::lock_guard lock(storedLock);
        EXPECT_TRUE(stored.empty()) << "no receiver was told of an attachment";
    }
    // The same length twice is one length.
    const std::string reply = exchange(
        port(), attachmentHead("h1", "810001", "a.jpg", signature(), contentLength(5) + contentLength(5)), "first");
    ASSERT_EQ(jsonField(reply, "statusCode"), "000000") << reply;
    EXPECT_EQ(contentsOf(server->attachmentFile("810001", "h1", "a.jpg")), "first");
}

TEST_F(FileServerTest, TheStoreIsItsOwnersAloneWhateverTheUmask) {
    // Under this mask, files and folders made with the usual modes would be 0644 and 0755,
    // readable by everybody. The modes checked below can therefore not come from the mask and have
    // to be set by the server.
    const Umask umask(022);
    // A store made by an earlier sandbox, open to others at its top.
    fs::create_directories(directory.path() / "files");
    // Sets the mode exactly, without regard to the mask. The server finds this folder already
    // there, so it has to tighten it and not just create it well.
    fs::permissions(directory.path() / "files", fs::perms(0755));
    start();
    ASSERT_EQ(jsonField(attachmentUpload(port(), "p1", "810001", "a.jpg", "abc", signature()), "statusCode"), "000000");
    ASSERT_EQ(jsonField(attachmentUpload(port(), "p2", "810001", "b.jpg", "abc", signature(), Part{0, 6}),
                        "statusCode"),
              "000000");
    ASSERT_EQ(jsonField(logUpload(port(), "810001", "trace.gz", "log"), "statusCode"), "000000");
    ASSERT_EQ(jsonField(exchange(port(), "POST /v1/Corp/tessaline/Upload/IpSpeed HTTP/1.1\r\nContent-Length: 2\r\n\r\n",
                                 "ok"),
                        "statusCode"),
              "000000");
    const auto modeOf = [](const fs::path& path) {
        // perms::all is 0777, so the set-id and sticky bits are left out and the result compares
        // with the plain octal modes below.
        return static_cast<unsigned>(fs::status(path).permissions() & fs::perms::all);
    };
    EXPECT_EQ(modeOf(options.dataDirectory), 0700u);
    std::size_t files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(options.dataDirectory)) {
        SCOPED_TRACE(entry.path().string());
        if (entry.is_directory()) {
            EXPECT_EQ(modeOf(entry.path()), 0700u);
        } else {
            EXPECT_EQ(modeOf(entry.path()), 0600u);
            ++files;
        }
    }
    // One of the two attachments is whole and one unfinished. The count makes sure the walk met
    // every kind of file, and it would also show a temporary file left behind.
    EXPECT_EQ(files, 5u) << "the address key, two attachments, a log and a speed result";
}

TEST_F(FileServerTest, IdleConnectionsAreHeldWithoutThreadsAndDroppedAtTheHeadDeadline) {
    options.limits.maxConnections = 4;
    options.limits.headDeadline = std::chrono::milliseconds(300);
    start();
    std::vector<std::unique_ptr<RawConnection>> idle;
    // Ten connections for four places: some are closed to make room for newer ones, the others at
    // the deadline of 300 milliseconds.
    for (int i = 0; i < 10; ++i) idle.push_back(std::make_unique<RawConnection>(port()));
    // A client trickling its head loses its connection at the deadline, however often it sends.
    RawConnection trickling(port());
    // Each check waits up to 50 milliseconds, which sets the pace of the sending, and the loop
    // ends after about 10 seconds at most. If each byte started the deadline anew, the connection
    // would still be open then.
    for (int i = 0; i < 200 && !trickling.closedByPeer(0.05); ++i) trickling.send("G");
    EXPECT_TRUE(trickling.closedByPeer(10));
    for (const auto& connection : idle) EXPECT_TRUE(connection->closedByPeer(10));
    EXPECT_LE(server->http().connectionCount(), 4u);
    // Also shows that workers are started on demand and not in advance.
    EXPECT_EQ(server->http().workerCount(), 0u) << "no request came whole: no worker was needed";
    // A well-behaved client is served.
    const std::string reply = attachmentUpload(port(), "t3", "810001", "a.jpg", "abc", signature());
    EXPECT_EQ(jsonField(reply, "statusCode"), "000000") << reply;
}

TEST_F(FileServerTest, AFullServerTakesANewcomerInPlaceOfTheOldestIdleConnection) {
    options.limits.maxConnections = 3;
    // Far longer than the test runs, so a connection that closes here was closed to make room and
    // not for its age.
    options.limits.headDeadline = std::chrono::minutes(5);
    start();
    std::vector<std::unique_ptr<RawConnection>> idle;
    // Six connections for three places already push out the first ones. The upload after them
    // finds the server full again and still has to be served.
    for (int i = 0; i < 6; ++i) idle.push_back(std::make_unique<RawConnection>(port()));
    const std::string reply = attachmentUpload(port(), "t4", "810001", "a.jpg", "abc", signature());
    EXPECT_EQ(jsonField(reply, "statusCode"), "000000") << reply;
    EXPECT_TRUE(idle[0]->closedByPeer(10)) << "the oldest made room";
    EXPECT_LE(server->http().connectionCount(), 3u);
}

TEST_F(FileServerTest, SlowUploadBodiesHoldNoWorkerAndGiveWayToWellBehavedRequests) {
    options.limits.workers = 2;
    options.limits.maxConnections = 4;
    // This limit and the next are longer than the test runs, so a slow upload that ends early was
    // cut to make room and not because its time was up.
    options.limits.idleLimit = std::chrono::minutes(5);
    options.limits.bodyDeadline = std::chrono::minutes(5);
    start();
    {
        // The stream is a temporary, closed at the end of this statement, so the file is complete
        // before it is asked for. It comes after start() because the path is set there.
        std::ofstream(options.dataDirectory / "ServerAddr.xml") << "<servers/>";
    }
    // More uploads than workers, holding every place, each sending the first byte of its body and then nothing.
    const std::string body = "slow body";
    std::vector<std::unique_ptr<RawConnection>> slow;
    for (int i = 0; i < 4; ++i) {
        slow.push_back(std::make_unique<RawConnection>(port()));
        // Each upload has its own token, from slow0 to slow3. With the same one they would be
        // after the same file, and the later ones would be refused as busy.
        ASSERT_TRUE(slow.back()->send(attachmentHead("slow" + std::to_string(i), "810001", "a.jpg", signature(),
                                                     contentLength(body.size())) +
                                      body.substr(0, 1)));
    }
    // All four places are taken and, if a waiting body held its worker, both workers would be too.
    // The next request then shows that neither stands in its way.
    ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return server->requestCount() == 4; }, 10))
        << "every slow upload's head was taken in";

    // A well-behaved request takes the place of the slow upload that waited longest.
    const std::string addresses = exchange(port(), serverAddrRequest());
    EXPECT_EQ(bodyOf(addresses), "<servers/>") << addresses;
    std::vector<bool> cut(slow.size());
    const auto cutCount = [&] {
        // Keeps what was already seen, so a connection found closed is not asked again and stays
        // counted on every later call.
        for (std::size_t i = 0; i < slow.size(); ++i) cut[i] = cut[i] || slow[i]->closedByPeer(0.01);
        return std::count(cut.begin(), cut.end(), true);
    };
    EXPECT_TRUE(testsupport::runMainLoopUntil([&] { return cutCount() > 0; }, 10));
    // Looks at all of them once more: one place was needed, so one upload is cut and no second one
    // with it.
    EXPECT_EQ(cutCount(), 1);

    // The others go on from where they were and are stored whole.
    for (std::size_t i = 0; i < slow.size(); ++i) {
        if (cut[i]) continue;
        SCOPED_TRACE(i);
        // The first byte was sent before the other request was served, so this is the rest of the
        // nine. The server has to have kept both the byte and its place in the file meanwhile.
        ASSERT_TRUE(slow[i]->send(body.substr(1)));
        const std::string reply = slow[i]->receive(10);
        ASSERT_EQ(jsonField(reply, "statusCode"), "000000") << reply;
        EXPECT_EQ(contentsOf(server->attachmentFile("810001", "slow" + std::to_string(i), "a.jpg")), body);
    }
}

TEST_F(FileServerTest, SlowDownloadsHoldNoWorkerAndEachGetsItsWholeFile) {
    options.limits.workers = 2;
    options.limits.idleLimit = std::chrono::minutes(5);
    start();
    {
        std::ofstream(options.dataDirectory / "ServerAddr.xml") << "<servers/>";
    }
    // More than the sockets between a reader and the server hold: a reader
    // that takes nothing leaves the server with most of it still to send.
    const std::string content = pattern(16 << 20);
    const std::string stored = attachmentUpload(port(), "big", "810001", "big.bin", content, signature());
    ASSERT_EQ(jsonField(stored, "statusCode"), "000000") << stored.substr(0, 200);
    const std::size_t before = server->requestCount();
    // More downloads than workers, none of them reading.
    std::vector<std::unique_ptr<RawConnection>> readers;
    for (int i = 0; i < 4; ++i) {
        readers.push_back(std::make_unique<RawConnection>(port()));
        ASSERT_TRUE(readers.back()->send("GET " + jsonField(stored, "fileUrl") + " HTTP/1.1\r\n\r\n"));
    }
    // Waits for two, the number of workers, and not for all four. If a download held its worker,
    // both would be busy by now and the next request would get no answer.
    ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return server->requestCount() >= before + 2; }, 10))
        << "the workers took downloads";

    const std::string addresses = exchange(port(), serverAddrRequest());
    EXPECT_EQ(bodyOf(addresses), "<servers/>") << "answered while every download waits for its reader";

    for (std::size_t i = 0; i < readers.size(); ++i) {
        SCOPED_TRACE(i);
        const std::string reply = readers[i]->receive(60);
        EXPECT_TRUE(reply.starts_with("HTTP/1.1 200")) << reply.substr(0, 100);
        // Compares with EXPECT_TRUE so that a failure prints the two sizes and not 16 MiB of text
        // twice.
        EXPECT_TRUE(bodyOf(reply) == content) << bodyOf(reply).size() << " bytes of " << content.size();
    }
}

TEST_F(FileServerTest, ADownloadEndsWhenItsReaderStopsTakingItOrGoesAway) {
    options.limits.idleLimit = std::chrono::milliseconds(300);
    start();
    const std::string content = pattern(16 << 20);
    const std::string stored = attachmentUpload(port(), "big", "810001", "big.bin", content, signature());
    ASSERT_EQ(jsonField(stored, "statusCode"), "000000") << stored.substr(0, 200);
    const std::string request = "GET " + jsonField(stored, "fileUrl") + " HTTP/1.1\r\n\r\n";
    const std::size_t before = server->requestCount();
    RawConnection stopped(port());
    ASSERT_TRUE(stopped.send(request));
    ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return server->requestCount() > before; }, 10));
    // The client has read nothing, so the server could not send the whole file. Its connection has
    // to end by the limit of 300 milliseconds without progress.
    EXPECT_TRUE(testsupport::runMainLoopUntil([&] { return server->http().connectionCount() == 0; }, 10))
        << "its place is given back at the idle limit";
    // Reading only now gives what was already in the sockets when the server let go: a proper head
    // and a part of the body.
    const std::string reply = stopped.receive(10);
    EXPECT_TRUE(reply.starts_with("HTTP/1.1 200"));
    EXPECT_LT(bodyOf(reply).size(), content.size()) << "the rest was never sent";

    // A reader that goes away with most of it unread resets the connection the server is sending on.
    {
        RawConnection gone(port());
        ASSERT_TRUE(gone.send(request));
        // Makes sure the reply has begun to arrive before the client goes away, so that the server
        // is in the middle of sending and not still handling the request.
        EXPECT_FALSE(gone.receive(10, 1).empty());
    }
    EXPECT_TRUE(testsupport::runMainLoopUntil([&] { return server->http().connectionCount() == 0; }, 10));
    // A reader that keeps taking data gets all 16 MiB under the same short idle limit, so the
    // limit applies to standing still and not to the whole transfer.
    EXPECT_TRUE(bodyOf(exchange(port(), request)) == content) << "the server goes on serving";
}

TEST_F(FileServerTest, OutOfDescriptorsTheServerPausesAcceptingAndServesOnceSomeAreFree) {
    start();
    std::unique_ptr<RawConnection> waiting;
    {
        // In force until the end of this block, which gives the descriptors back. What has to
        // happen without them stands inside, the return to service after it.
        sandboxtest::DescriptorLimit taken(32, sandboxtest::DescriptorLimit::Take::AllButOne);
        // The last descriptor goes to this end: the server cannot accept the connection.
        waiting = std::make_unique<RawConnection>(port());
        // closedByPeer serves as a pause of up to 50 milliseconds here, and its result does not
        // matter. The loop ends at the first pause the server reports, or after about 10 seconds.
        for (int wait = 0; wait < 200 && server->http().descriptorPauses() == 0; ++wait) waiting->closedByPeer(0.05);
        EXPECT_GT(server->http().descriptorPauses(), 0u);
    }
    // With descriptors free again, the waiting connection and a new one are served.
    ASSERT_TRUE(waiting->send("GET /files/attach/nothing HTTP/1.1\r\n\r\n"));
    EXPECT_TRUE(waiting->receive(10).starts_with("HTTP/1.1 404"));
    const std::string reply = attachmentUpload(port(), "t5", "810001", "a.jpg", "abc", signature());
    EXPECT_EQ(jsonField(reply, "statusCode"), "000000") << reply;
}

TEST(ProbeServerTest, EchoConnectionsHoldNoThreadAndEndWhenIdle) {
    auto threads = [] {
        std::size_t count = 0;
        // Linux lists one entry here for each thread of the process.
        for ([[maybe_unused]] const auto& entry : fs::directory_iterator("/proc/self/task")) ++count;
        return count;
    };
    // Port 0 lets the system choose a free one, which port() then tells. At most 8 connections are
    // held, each for 300 milliseconds without traffic.
    sandbox::ProbeServer probe(0, sandbox::ProbeLimits{8, std::chrono::milliseconds(300)});
    // Counted after the probe server exists, so its own threads are included and only threads
    // added for connections would show.
    const std::size_t before = threads();
    std::vector<std::unique_ptr<RawConnection>> connections;
    for (int i = 0; i < 20; ++i) {
        connections.push_back(std::make_unique<RawConnection>(probe.port()));
        ASSERT_TRUE(connections.back()->send("ping"));
    }
    EXPECT_EQ(threads(), before);
    EXPECT_LE(probe.connectionCount(), 8u);
    // Holds for all 20: some are closed to keep within the 8 places, the others for being idle.
    for (const auto& connection : connections) EXPECT_TRUE(connection->closedByPeer(10));
    RawConnection echoing(probe.port());
    ASSERT_TRUE(echoing.send("12345"));
    std::string echoed;
    // TCP may deliver the echo in pieces, so they are collected until all five bytes are there,
    // for about 10 seconds at most.
    for (int i = 0; i < 100 && echoed.size() < 5; ++i) echoed += echoing.receive(0.1);
    EXPECT_EQ(echoed, "12345");
}

}  // namespace

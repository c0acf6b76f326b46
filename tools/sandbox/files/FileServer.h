#pragma once
// The sandbox's file server, plain HTTP on 127.0.0.1, for the service core's
// file transfers:
//
//   POST /v1/Corp/{company}/Upload/Attach?sig=&token=&type=   an attachment
//        (resumed with "Range: bytes=offset-size/size")
//   GET  /files/attach/{sender}/{token}/{key}/{name}           its download,
//        resumed with "Range: bytes=N-" (200 with its Content-Range),
//        sent as fast as its reader takes it, on no worker while it is slow
//        (PlainHttpServer.h)
//   POST /v1/Corp/{company}/Upload/Log?appId=&userName=&fileName=   a log
//   POST /v1/Corp/{company}/Download/Attach?sig=               the server
//        address file (the signature is made with the company password)
//   POST /v1/Corp/{company}/Upload/IpSpeed                     speed results
//
// Request signatures are the upper-case MD5 of the company id and its
// password, as the client makes them: the same for every account. So the
// server does not trust them with more than the company: an attachment is
// kept under its sender (the upload description's "msgSender") and the
// message's token (in partial/ until it is whole, then in attach/), a stored
// attachment is never replaced, and its address
// carries a key the server signs for that sender, token and name with a
// secret of its own (kept in the data directory): only who is given the
// address (the sender in the upload's reply, the receivers in the message
// that carries it) can read it. Uploads from an account that is not signed
// in on the IM service are refused, and every upload has a size limit
// checked against its announced length before its body is read; a body sent
// in another framing (Transfer-Encoding) or without a Content-Length is
// refused with 411, as the REST servers refuse it. A refused upload's body
// is read and left after the answer (PlainHttpServer.h), so that a client
// that sends all of it before reading sees why. Each user keeps its newest
// logs and the server its newest speed results.
//
// The store is bounded (StoreQuota.h): each account's attachments, finished
// or not, and logs by maxBytesPerAccount, every file together by
// maxStoredBytes; an upload that would pass either is refused before its
// body is read (kStoreFull). An upload is refused, whatever the reason,
// before anything of it is made on disk. An unfinished attachment stays for
// its resume until it has not been written to for abandonedAfter: a sweep
// every sweepInterval removes it. A log or speed result is written to a file of
// its own in incoming/ and takes the place of the old one of its name only
// once it has arrived whole. A file is written by one request at a time
// (WriteClaims.h; another is refused with kBusy). The store's folders are
// its owner's alone (0700), its files too (0600), whatever the umask.
//
// Uploads answer {"statusCode":"000000","offset":"<size>","fileUrl":...}, a
// refused request a statusCode of its own. Names from the client never
// leave their folder.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "platform/foundation/ThreadAnnotations.h"
#include "tools/sandbox/files/PlainHttpServer.h"
#include "tools/sandbox/files/StoreQuota.h"
#include "tools/sandbox/files/WriteClaims.h"

namespace sandbox {

inline constexpr const char* kBadSignature = "520403";
inline constexpr const char* kUnknownCompany = "520404";
inline constexpr const char* kBadName = "520400";
inline constexpr const char* kNotSignedIn = "520401";
inline constexpr const char* kAlreadyStored = "520409";
inline constexpr const char* kTooLarge = "520413";
inline constexpr const char* kBusy = "520423";
inline constexpr const char* kStoreFull = "520507";

// An attachment stored whole, as its upload described it.
struct StoredAttachment {
    std::string sender;
    std::string receiver;
    std::uint32_t kind = 0;  // the message kind: 2 voice, 3 video, 4 picture, 6 file
    std::string domain;      // the message's user data
    std::string fileName;
    std::string fileUrl;  // the signed address, "/files/attach/..."
};

struct FileServerOptions {
    int port = 0;
    std::filesystem::path dataDirectory;
    std::string companyId = "tessaline";
    std::string companyPassword = "tessaline-files";
    // The server address file handed out (data directory's ServerAddr.xml
    // when empty).
    std::filesystem::path serverAddrFile;
    PlainHttpLimits limits;
    std::uint64_t maxAttachmentBytes = 64 << 20;
    std::uint64_t maxLogBytes = 8 << 20;
    std::size_t keepLogsPerUser = 10;
    std::uint64_t maxSpeedResultBytes = 64 << 10;
    std::size_t keepSpeedResults = 20;
    std::uint64_t maxBytesPerAccount = 256 << 20;
    std::uint64_t maxStoredBytes = 1 << 30;
    std::chrono::seconds abandonedAfter = std::chrono::hours(1);
    std::chrono::milliseconds sweepInterval = std::chrono::minutes(1);
    // The time the sweep measures files' last writes against; the file
    // system's clock when empty.
    std::function<std::filesystem::file_time_type()> clock;
    // Whether the account is signed in on the IM service; every account is
    // taken when empty.
    std::function<bool(const std::string& account)> isSignedIn;
    // Told of each attachment stored whole, on a worker of the server.
    std::function<void(const StoredAttachment&)> onStored;
};

class FileServer {
public:
    // Throws std::runtime_error when the data directory cannot be made or the port not taken.
    explicit FileServer(FileServerOptions options);
    ~FileServer();
    FileServer(const FileServer&) = delete;
    FileServer& operator=(const FileServer&) = delete;

    int port() const { return server_->port(); }
    std::size_t requestCount() const { return server_->requestCount(); }
    const FileServerOptions& options() const { return options_; }
    const PlainHttpServer& http() const { return *server_; }
    // The signed address of an attachment ("/files/attach/...").
    std::string attachmentURL(const std::string& sender, const std::string& token, const std::string& name) const;
    // Where an attachment is kept once stored whole, and while it is not.
    std::filesystem::path attachmentFile(const std::string& sender, const std::string& token,
                                         const std::string& name) const;
    std::filesystem::path partialAttachmentFile(const std::string& sender, const std::string& token,
                                                const std::string& name) const;
    const StoreQuota& quota() const { return quota_; }
    // Removes the unfinished attachments not written to for abandonedAfter
    // and the folders they leave empty (the sweep's round, any thread).
    void removeAbandonedUploads();

private:
    void handle(const PlainHttpRequest& request, PlainHttpConnection& connection);
    void uploadAttachment(const PlainHttpRequest& request, PlainHttpConnection& connection, const std::string& company);
    void uploadLog(const PlainHttpRequest& request, PlainHttpConnection& connection);
    void uploadSpeedResult(const PlainHttpRequest& request, PlainHttpConnection& connection);
    void download(const PlainHttpRequest& request, PlainHttpConnection& connection);
    // What an attachment's upload described, and its whole size.
    struct AttachmentUpload {
        std::string sender;
        std::string token;
        std::string name;
        std::map<std::string, std::string> described;
        std::uint64_t total = 0;
    };
    // Stores the attachment once its partial file holds all of it, and answers.
    void attachmentReceived(const AttachmentUpload& upload, std::uint64_t size, PlainHttpConnection& connection);
    // Told, on a worker, when a whole body has been written: the file's size
    // or the bytes received; the answer is its own.
    using Received = std::function<void(PlainHttpConnection& connection, std::uint64_t size)>;
    // Has the body written into the claimed file from the offset, within the
    // account's quota, folders made only once nothing refuses it; `received`
    // follows a whole body. A refusal is answered here; a client gone
    // midway leaves what arrived for its resume.
    void receiveInto(const std::filesystem::path& file, WriteClaims::Claim claim, const std::string& account,
                     std::uint64_t offset, const PlainHttpRequest& request, PlainHttpConnection& connection,
                     Received received);
    // Has the body written into a new file that takes the target's place
    // once whole, then `received`; a refusal is answered here, and a client
    // gone midway leaves the old file as it was.
    void receiveWhole(const std::filesystem::path& target, const std::string& account,
                      const PlainHttpRequest& request, PlainHttpConnection& connection, Received received);
    // Removes the oldest files of the folder beyond the newest `keep`.
    void keepNewest(const std::filesystem::path& folder, std::size_t keep, const std::string& account);
    void serverAddrFile(const PlainHttpRequest& request, PlainHttpConnection& connection, const std::string& company);
    bool signedIn(const std::string& account) const;
    std::string addressKey(const std::string& sender, const std::string& token, const std::string& name) const;
    std::filesystem::path folder(const char* name) const { return options_.dataDirectory / name; }
    void countStore();
    void sweepUntilStopped();
    void stopSweeping();

    FileServerOptions options_;
    std::string signingSecret_;
    StoreQuota quota_;
    WriteClaims claims_;
    platform::Mutex sweepLock_;
    std::condition_variable sweepWake_;
    bool stopping_ GUARDED_BY(sweepLock_) = false;
    std::thread sweeper_;
    std::unique_ptr<PlainHttpServer> server_;
};

}  // namespace sandbox

/*
 * Serves a small HTTP file store: clients upload attachments, logs and speed results, and download
 * attachments from signed addresses. A request is checked, then claims its file, then reserves its
 * share of the quota, and only then does its body stream to disk through a receiver whose closing
 * callback corrects the share and replies. Attachments grow in a partial folder, can be resumed,
 * and move to their place when whole; logs and speed results arrive under a temporary name and
 * replace their target at the end. A background thread removes abandoned partial uploads, using
 * the same claims and quota as the requests.
 */
#include "tools/sandbox/files/FileServer.h"

#include <fcntl.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <map>
#include <regex>
#include <stdexcept>
#include <vector>

#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/Base64.h"
#include "platform/foundation/Digest.h"

namespace sandbox {

namespace {

namespace fs = std::filesystem;

// Kept at the top of the data directory, outside the folders whose contents are counted against
// the quota.
constexpr const char* kSecretFileName = ".address-key";
constexpr std::size_t kSecretBytes = 32;
// Hex digits of the signature kept in an address: 32 digits carry 128 of the 256 bits of
// HMAC-SHA256.
constexpr std::size_t kAddressKeyDigits = 32;
// The store's folders: attachments stored whole, attachments still arriving,
// logs, speed results, and logs and speed results while they arrive.
constexpr const char* kAttachFolder = "attach";
constexpr const char* kPartialFolder = "partial";
constexpr const char* kLogFolder = "logs";
constexpr const char* kSpeedFolder = "speed";
constexpr const char* kIncomingFolder = "incoming";
constexpr mode_t kFileMode = S_IRUSR | S_IWUSR;
// The permissions taken away from the data directory. With its top closed, files further down
// cannot be reached by others whatever their own modes are.
constexpr fs::perms kOthers = fs::perms::group_all | fs::perms::others_all;

// The extra text goes in just before the closing brace, so it must begin with a comma:
// ",\"offset\":\"5\"" after code 000000 gives {"statusCode":"000000","offset":"5"}.
std::string statusJson(const std::string& code, const std::string& extra = {}) {
    return "{\"statusCode\":\"" + code + "\"" + extra + "}";
}

// A name from the client that stays inside its folder.
bool plainName(const std::string& name) {
    // Checked before a name becomes part of a path: a separator or ".." would lead out of the
    // folder, and a NUL would cut the path short once it is passed on as a C string.
    return !name.empty() && name.size() <= 255 && name != "." && name != ".." &&
           name.find_first_of("/\\") == std::string::npos && name.find('\0') == std::string::npos;
}

std::string hex(const unsigned char* bytes, std::size_t count) {
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (std::size_t i = 0; i < count; ++i) {
        text += digits[bytes[i] >> 4];
        text += digits[bytes[i] & 0x0f];
    }
    return text;
}

// The upload description: a JSON-like text in single quotes, base64 encoded.
std::map<std::string, std::string> describedFields(const std::string& params) {
    std::map<std::string, std::string> fields;
    const std::optional<std::string> decoded = platform::base64Decode(params);
    // A description that does not decode gives no fields; the sender and file name then read as
    // empty, and plainName() refuses them.
    if (!decoded) return fields;
    // A key is letters only and a value runs to the next single quote, so 'msgType':'2' gives
    // msgType = 2. Text between the matches is skipped.
    static const std::regex field("'([A-Za-z]+)':'([^']*)'");
    for (auto it = std::sregex_iterator(decoded->begin(), decoded->end(), field); it != std::sregex_iterator(); ++it) {
        // emplace() keeps the first value when a key is repeated.
        fields.emplace((*it)[1].str(), (*it)[2].str());
    }
    return fields;
}

// An absent field and an empty one look the same to the caller.
std::string field(const std::map<std::string, std::string>& fields, const std::string& name) {
    auto found = fields.find(name);
    return found == fields.end() ? std::string() : found->second;
}

// The server's secret for signing addresses, made once per data directory.
std::string signingSecret(const fs::path& directory) {
    const fs::path file = directory / kSecretFileName;
    std::ifstream in(file, std::ios::binary);
    std::string secret((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The key is stored as hex, so a complete file holds exactly 64 characters. A missing file or
    // one of another length gets a new key, and with it every address handed out before stops
    // matching.
    if (secret.size() == 2 * kSecretBytes) return secret;
    unsigned char bytes[kSecretBytes];
    if (RAND_bytes(bytes, sizeof bytes) != 1) throw std::runtime_error("file server: no random bytes for its key");
    secret = hex(bytes, sizeof bytes);
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, kFileMode);
    // A short write is a failure too. Throwing keeps the server from signing addresses with a key
    // that would be gone at the next start.
    if (fd < 0 || ::write(fd, secret.data(), secret.size()) != static_cast<ssize_t>(secret.size())) {
        if (fd >= 0) ::close(fd);
        throw std::runtime_error("file server: cannot write " + file.string());
    }
    ::close(fd);
    return secret;
}

// The regular files below the folder.
std::vector<fs::path> filesBelow(const fs::path& folder) {
    // The list is complete before the caller acts on it, so files can be removed without
    // disturbing the walk. A missing folder gives an empty list, and an error on the way ends the
    // walk with what was found so far.
    std::vector<fs::path> files;
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(folder, error); !error && it != fs::recursive_directory_iterator();
         it.increment(error)) {
        // Has its own error code, so that one entry whose type cannot be read is passed over
        // instead of ending the loop, which stops on the other one.
        std::error_code typeError;
        if (it->is_regular_file(typeError)) files.push_back(it->path());
    }
    return files;
}

// The account whose folder below the root holds the file.
std::string accountOf(const fs::path& root, const fs::path& file) {
    // Works on the text of the paths alone, so it still answers after the file is removed. With
    // root /d/partial, the file /d/partial/ann/t1/a.jpg gives "ann".
    const fs::path relative = file.lexically_relative(root);
    return relative.empty() ? std::string() : relative.begin()->string();
}

bool writeAll(int fd, const char* bytes, std::size_t count) {
    while (count > 0) {
        const ssize_t n = ::write(fd, bytes, count);
        if (n < 0 && errno == EINTR) continue;
        // Zero counts as failure as well, since trying again without progress could loop forever.
        // A short write is no failure: the loop goes on with the rest.
        if (n <= 0) return false;
        bytes += n;
        count -= static_cast<std::size_t>(n);
    }
    return true;
}

// Moves the file to its place, making the place's folder.
bool moveTo(const fs::path& file, const fs::path& place) {
    if (!platform::createPrivateDirectories(place.parent_path())) return false;
    std::error_code error;
    // A rename within one file system replaces a file already there in one step, so a reader finds
    // the old file or the new one, never half of either. A download that has the old one open
    // keeps reading it.
    fs::rename(file, place, error);
    return !error;
}

// Writes a request's body to an open file from where it stands, holding the
// file's claim until the body has ended; then closes the file and tells what
// arrived: the bytes written (fewer than announced when the client went
// away), whether they were the whole body, and whether writing failed.
class BodyToFile final : public BodyReceiver {
public:
    using Ended = std::function<void(PlainHttpConnection&, std::uint64_t written, bool whole, bool failed)>;
    // Takes over both the descriptor and the claim; the caller must not close the descriptor
    // afterwards.
    BodyToFile(int fd, WriteClaims::Claim claim, Ended ended)
        : fd_(fd), claim_(std::move(claim)), ended_(std::move(ended)) {}
    ~BodyToFile() override {
        // Reached with an open descriptor only when end() never ran, since end() sets it to -1.
        if (fd_ >= 0) ::close(fd_);
    }

    bool take(const char* bytes, std::size_t count) override {
        failed_ = !writeAll(fd_, bytes, count);
        // Counts only pieces written completely. After a failure the file may hold part of the
        // last piece beyond this count, which is why receiveInto() measures the file instead.
        if (!failed_) written_ += count;
        return !failed_;
    }
    void end(PlainHttpConnection& connection, bool whole) override {
        ::close(fd_);
        fd_ = -1;
        // The claim is a member and so is still held here: the callback can measure, move and
        // account for the file before another request may claim it.
        ended_(connection, written_, whole, failed_);
    }

private:
    int fd_;
    WriteClaims::Claim claim_;
    Ended ended_;
    std::uint64_t written_ = 0;
    bool failed_ = false;
};

// "bytes=offset-end/total" of a resumed upload.
struct UploadRange {
    std::uint64_t offset = 0;
    // Absent when the client did not announce the full size; the caller then takes the end of this
    // request as the end of the file.
    std::optional<std::uint64_t> total;
};

UploadRange uploadRange(const std::string& text) {
    // "bytes=100-199/500" gives offset 100 and total 500, and "bytes=100-" gives offset 100 alone.
    // The end is not used, as the Content-Length tells how much follows. Fifteen digits at most
    // keep std::stoull from overflowing. Text that does not match means offset 0, an upload from
    // the start.
    static const std::regex range("^bytes=([0-9]{1,15})-[0-9]{0,15}(/([0-9]{1,15}))?");
    std::smatch found;
    UploadRange parsed;
    if (!std::regex_search(text, found, range)) return parsed;
    parsed.offset = std::stoull(found[1].str());
    if (found[3].matched) parsed.total = std::stoull(found[3].str());
    return parsed;
}

}  // namespace

FileServer::FileServer(FileServerOptions options)
    : options_(std::move(options)), quota_(options_.maxBytesPerAccount, options_.maxStoredBytes) {
    if (!platform::createPrivateDirectories(options_.dataDirectory)) {
        throw std::runtime_error("file server: cannot make " + options_.dataDirectory.string());
    }
    // A store made before its files were private is closed to others at its top.
    std::error_code error;
    fs::permissions(options_.dataDirectory, kOthers, fs::perm_options::remove, error);
    if (options_.serverAddrFile.empty()) options_.serverAddrFile = options_.dataDirectory / "ServerAddr.xml";
    // The file system's own clock, because the sweeper compares it with the write times of files.
    if (!options_.clock) options_.clock = [] { return fs::file_time_type::clock::now(); };
    signingSecret_ = signingSecret(options_.dataDirectory);
    // What a stopped sandbox was receiving never became a log.
    fs::remove_all(folder(kIncomingFolder), error);
    // Must come before the sweeper and the server start: both give back shares for files they
    // remove, and those shares have to be counted first.
    countStore();
    sweeper_ = std::thread([this] { sweepUntilStopped(); });
    try {
        server_ = std::make_unique<PlainHttpServer>(
            [this](const PlainHttpRequest& request, PlainHttpConnection& connection) { handle(request, connection); },
            options_.port, options_.limits);
    } catch (...) {
        // The destructor does not run when a constructor throws, and destroying a thread that was
        // not joined ends the whole program.
        stopSweeping();
        throw;
    }
}

FileServer::~FileServer() {
    // Requests are stopped first, as their callbacks use the claims and the quota that are
    // destroyed with this object.
    server_->stop();
    stopSweeping();
}

void FileServer::stopSweeping() {
    {
        platform::MutexLock lock(sweepLock_);
        // Set under the lock, so that the sweeper cannot read the old value and then start waiting
        // after the notification has passed. The lock is released before the join, because the
        // sweeper needs it to wake and leave.
        stopping_ = true;
    }
    sweepWake_.notify_all();
    sweeper_.join();
}

void FileServer::countStore() {
    // The folders directly below these three are named after accounts, the same name accountOf()
    // finds later, so what is counted here is given back to the same account.
    for (const char* kind : {kAttachFolder, kPartialFolder, kLogFolder}) {
        std::error_code error;
        for (const auto& entry : fs::directory_iterator(folder(kind), error)) {
            std::error_code typeError;
            if (entry.is_directory(typeError)) quota_.countExisting(entry.path().filename().string(), entry.path());
        }
    }
    // Speed results belong to no user and are counted under the empty account name, which
    // uploadSpeedResult() uses too.
    quota_.countExisting("", folder(kSpeedFolder));
}

void FileServer::sweepUntilStopped() {
    platform::UniqueLock lock(sweepLock_);
    while (!stopping_) {
        // Unlocked during the sweep so that stopSweeping() can set its flag meanwhile. It still
        // waits in its join until the sweep under way is done.
        lock.native().unlock();
        removeAbandonedUploads();
        lock.native().lock();
        // The condition is tested before waiting, so a stop requested during the sweep ends the
        // loop at once instead of after a full interval.
        sweepWake_.wait_for(lock.native(), options_.sweepInterval, [this]() REQUIRES(sweepLock_) { return stopping_; });
    }
}

void FileServer::removeAbandonedUploads() {
    const fs::path root = folder(kPartialFolder);
    const fs::file_time_type now = options_.clock();
    for (const fs::path& file : filesBelow(root)) {
        // Not being resumed while it is judged and removed.
        claims_.whileUnclaimed(file, [&] {
            std::error_code error;
            const fs::file_time_type written = fs::last_write_time(file, error);
            // Measured before the removal, since the share to give back depends on it.
            const std::uint64_t size = error ? 0 : fs::file_size(file, error);
            // An error usually means that the file was finished and moved since it was listed, so
            // it is left alone. The age runs from the last write: with a limit of 60 minutes, a
            // part written 59 minutes ago stays and one written 60 minutes ago goes.
            if (error || now - written < options_.abandonedAfter) return;
            // remove() returns true only if a file was really deleted, so a share is not given
            // back for one already gone.
            if (fs::remove(file, error)) quota_.change(accountOf(root, file), footprint(size), 0);
        });
    }
    claims_.removeEmptyFolders(root);
}

std::string FileServer::addressKey(const std::string& sender, const std::string& token,
                                   const std::string& name) const {
    // The line breaks keep the parts apart: without them, sender "ab" with token "c" would sign
    // the same text as "a" with "bc". Changing this text invalidates the addresses already handed
    // out.
    const std::string signed_ = sender + "\n" + token + "\n" + name;
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    HMAC(EVP_sha256(), signingSecret_.data(), static_cast<int>(signingSecret_.size()),
         reinterpret_cast<const unsigned char*>(signed_.data()), signed_.size(), digest, &length);
    return hex(digest, length).substr(0, kAddressKeyDigits);
}

// A path without a host, in the form that download() takes apart: sender, token, key, name. Both
// places must change together.
std::string FileServer::attachmentURL(const std::string& sender, const std::string& token,
                                      const std::string& name) const {
    return "/files/attach/" + sender + "/" + token + "/" + addressKey(sender, token, name) + "/" + name;
}

fs::path FileServer::attachmentFile(const std::string& sender, const std::string& token,
                                    const std::string& name) const {
    // The parts become path components as they are, so callers check them with plainName() first.
    return folder(kAttachFolder) / sender / token / name;
}

fs::path FileServer::partialAttachmentFile(const std::string& sender, const std::string& token,
                                           const std::string& name) const {
    // The same layout as the finished attachments, with the sender as the first folder, which
    // accountOf() relies on when an abandoned part is removed.
    return folder(kPartialFolder) / sender / token / name;
}

bool FileServer::signedIn(const std::string& account) const {
    // When no check is configured, every account counts as signed in.
    return !options_.isSignedIn || options_.isSignedIn(account);
}

void FileServer::handle(const PlainHttpRequest& request, PlainHttpConnection& connection) {
    static const std::regex corpPath("^/v1/Corp/([^/]+)/(Upload/Attach|Upload/Log|Download/Attach|Upload/IpSpeed)$");
    // A body is read as long as its Content-Length says, and only so: one in
    // another framing, or without a length, is refused as the REST servers
    // refuse it, before anything is stored.
    if (request.headers.contains("transfer-encoding") ||
        (request.method == "POST" && !request.headers.contains("content-length"))) {
        connection.reply(411, "application/json", statusJson("411"));
        return;
    }
    std::smatch match;
    if (request.method == "GET" && request.path.rfind("/files/attach/", 0) == 0) return download(request, connection);
    if (request.method != "POST" || !std::regex_match(request.path, match, corpPath)) {
        connection.reply(404, "application/json", statusJson("404"));
        return;
    }
    const std::string company = match[1].str();
    const std::string action = match[2].str();
    if (company != options_.companyId) {
        // Refusals by the service's own rules travel as HTTP 200 with the reason in statusCode,
        // here and in the upload methods; a request of the wrong shape gets a real HTTP error.
        connection.reply(200, "application/json", statusJson(kUnknownCompany));
        return;
    }
    if (action == "Upload/Attach") return uploadAttachment(request, connection, company);
    if (action == "Download/Attach") return serverAddrFile(request, connection, company);
    if (action == "Upload/Log") return uploadLog(request, connection);
    // The pattern admits four actions and three are handled above, so this one is Upload/IpSpeed.
    // An action added to the pattern needs its own line before this.
    uploadSpeedResult(request, connection);
}

void FileServer::uploadAttachment(const PlainHttpRequest& request, PlainHttpConnection& connection,
                                  const std::string& company) {
    if (request.queryValue("sig") != platform::md5HexUppercase(company + options_.companyPassword)) {
        connection.reply(200, "application/json", statusJson(kBadSignature));
        return;
    }
    const std::string token = request.queryValue("token");
    const auto described = describedFields(request.header("rv_params"));
    const std::string sender = field(described, "msgSender");
    const std::string name = field(described, "msgFileName");
    if (!plainName(token) || !plainName(sender) || !plainName(name)) {
        connection.reply(200, "application/json", statusJson(kBadName));
        return;
    }
    if (!signedIn(sender)) {
        connection.reply(200, "application/json", statusJson(kNotSignedIn));
        return;
    }
    const UploadRange range = uploadRange(request.header("range"));
    // Without an announced total this request is taken to finish the file: offset 100 with 50
    // bytes to come makes 150.
    const std::uint64_t total = range.total.value_or(range.offset + request.contentLength);
    // A piece may not run past the announced total either: offset 400 with 200 bytes is refused
    // when the total is 500.
    if (total > options_.maxAttachmentBytes || range.offset + request.contentLength > total) {
        connection.reply(200, "application/json", statusJson(kTooLarge));
        return;
    }
    const fs::path partial = partialAttachmentFile(sender, token, name);
    // Claimed by the path of the partial file, which the sweeper also claims by, so a part being
    // resumed is not removed under the upload. A second upload of the same attachment is told that
    // it is busy.
    std::optional<WriteClaims::Claim> claim = claims_.claim(partial);
    if (!claim) {
        connection.reply(200, "application/json", statusJson(kBusy));
        return;
    }
    // Only the holder of the claim stores the attachment: it is looked for under the claim.
    if (fs::exists(attachmentFile(sender, token, name))) {
        connection.reply(200, "application/json", statusJson(kAlreadyStored));
        return;
    }
    // Holds copies, because the callback runs when the body has ended and must not depend on this
    // method's local variables.
    const AttachmentUpload upload{sender, token, name, described, total};
    receiveInto(partial, std::move(*claim), sender, range.offset, request, connection,
                [this, upload](PlainHttpConnection& connection, std::uint64_t size) {
                    attachmentReceived(upload, size, connection);
                });
}

void FileServer::attachmentReceived(const AttachmentUpload& upload, std::uint64_t size,
                                    PlainHttpConnection& connection) {
    // The size is that of the file on disk, not of this request's body. With a total of 500, a
    // piece that brings the file to 300 is answered with offset 300, where the client goes on; the
    // piece that brings it to 500 completes it.
    const bool whole = size == upload.total;
    // The move leaves the quota alone: the same account holds the same bytes in another folder.
    if (whole && !moveTo(partialAttachmentFile(upload.sender, upload.token, upload.name),
                         attachmentFile(upload.sender, upload.token, upload.name))) {
        connection.reply(500, "application/json", statusJson("500"));
        return;
    }
    const std::string url = attachmentURL(upload.sender, upload.token, upload.name);
    connection.reply(200, "application/json",
                     statusJson("000000", ",\"offset\":\"" + std::to_string(size) + "\",\"fileUrl\":\"" + url + "\""));
    if (whole && options_.onStored) {
        const std::string kind = field(upload.described, "msgType");
        StoredAttachment stored{upload.sender, field(upload.described, "msgReceiver"), 0,
                                field(upload.described, "msgDomain"), upload.name, url};
        // Nine digits at most, so the largest value, 999999999, fits in 32 bits and std::stoul
        // cannot throw. Anything else leaves the kind at 0.
        if (!kind.empty() && kind.size() <= 9 && kind.find_first_not_of("0123456789") == std::string::npos) {
            stored.kind = static_cast<std::uint32_t>(std::stoul(kind));
        }
        options_.onStored(stored);
    }
}

void FileServer::uploadLog(const PlainHttpRequest& request, PlainHttpConnection& connection) {
    const std::string user = request.queryValue("userName");
    const std::string name = request.queryValue("fileName");
    if (!plainName(user) || !plainName(name)) {
        connection.reply(200, "application/json", statusJson(kBadName));
        return;
    }
    if (!signedIn(user)) {
        connection.reply(200, "application/json", statusJson(kNotSignedIn));
        return;
    }
    if (request.contentLength > options_.maxLogBytes) {
        connection.reply(200, "application/json", statusJson(kTooLarge));
        return;
    }
    const fs::path logs = folder(kLogFolder) / user;
    // A log is sent whole, with no resuming, and one of the same name is replaced.
    receiveWhole(logs / name, user, request, connection,
                 [this, logs, user](PlainHttpConnection& connection, std::uint64_t received) {
                     // Runs once the new log is in place, so that it counts among those kept. Its
                     // claim is still held here, so keepNewest() passes over it even if it sorts
                     // among the oldest.
                     keepNewest(logs, options_.keepLogsPerUser, user);
                     connection.reply(200, "application/json",
                                      statusJson("000000", ",\"offset\":\"" + std::to_string(received) + "\""));
                 });
}

void FileServer::uploadSpeedResult(const PlainHttpRequest& request, PlainHttpConnection& connection) {
    if (request.contentLength > options_.maxSpeedResultBytes) {
        connection.reply(200, "application/json", statusJson(kTooLarge));
        return;
    }
    const fs::path results = folder(kSpeedFolder);
    // Clock ticks make the name, as the client gives none.
    const auto stamp = std::chrono::system_clock::now().time_since_epoch().count();
    receiveWhole(results / ("speedResult-" + std::to_string(stamp) + ".gz"), "", request, connection,
                 [this, results](PlainHttpConnection& connection, std::uint64_t received) {
                     keepNewest(results, options_.keepSpeedResults, "");
                     connection.reply(200, "application/json",
                                      statusJson("000000", ",\"offset\":\"" + std::to_string(received) + "\""));
                 });
}

void FileServer::receiveInto(const fs::path& file, WriteClaims::Claim claim, const std::string& account,
                             std::uint64_t offset, const PlainHttpRequest& request, PlainHttpConnection& connection,
                             Received received) {
    std::error_code error;
    const bool existed = fs::exists(file, error);
    const std::uint64_t present = existed ? fs::file_size(file, error) : 0;
    // An offset beyond what is stored would leave a gap in the file. Offset 0 is accepted even
    // when there is no file yet.
    if (offset > present) {
        connection.reply(200, "application/json", statusJson("416"));
        return;
    }
    const std::uint64_t had = existed ? footprint(present) : 0;
    // Reserved before a byte is written, for the size the file will have if the whole body
    // arrives. A file of 300 bytes resumed at 200 with 150 more goes from footprint(300) to
    // footprint(350).
    const std::uint64_t wanted = footprint(offset + request.contentLength);
    if (!quota_.change(account, had, wanted)) {
        connection.reply(200, "application/json", statusJson(kStoreFull));
        return;
    }
    // The share follows what the file holds once the body ends, whatever arrived.
    const auto settleShare = [this, file, account, wanted] {
        std::error_code error;
        const bool kept = fs::exists(file, error);
        const std::uint64_t size = kept ? fs::file_size(file, error) : 0;
        // Replaces the reservation with what is really on disk. If the client left after 50 of 150
        // bytes, the file holds 250 and only footprint(250) stays charged; with no file, nothing
        // does.
        quota_.change(account, wanted, kept ? footprint(size) : 0);
        return size;
    };
    const int fd = platform::createPrivateDirectories(file.parent_path())
                       ? ::open(file.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, kFileMode)
                       : -1;
    // Opened without O_TRUNC, so the bytes before the offset survive; those from the offset on are
    // cut away and sent again. The mode is set explicitly because open() applies it only to a file
    // it creates. The seek is needed since a new descriptor starts at 0.
    if (fd < 0 || ::fchmod(fd, kFileMode) != 0 || ::ftruncate(fd, static_cast<off_t>(offset)) != 0 ||
        ::lseek(fd, static_cast<off_t>(offset), SEEK_SET) < 0) {
        if (fd >= 0) ::close(fd);
        // The file may have been created or cut before the failing step, so the share is measured
        // again instead of being put back to its old value.
        settleShare();
        connection.reply(500, "application/json", statusJson("500"));
        return;
    }
    connection.receiveBody(std::make_unique<BodyToFile>(
        fd, std::move(claim),
        [settleShare, received = std::move(received)](PlainHttpConnection& connection, std::uint64_t, bool whole,
                                                      bool failed) {
            // Comes first for each outcome, since a failed or interrupted body leaves bytes in the
            // file too.
            const std::uint64_t size = settleShare();
            if (failed) {
                connection.reply(500, "application/json", statusJson("500"));
            } else if (whole) {
                received(connection, size);
            }
            // Otherwise the client went away: a resume goes on from here.
        }));
}

void FileServer::receiveWhole(const fs::path& target, const std::string& account, const PlainHttpRequest& request,
                              PlainHttpConnection& connection, Received received) {
    // The claim is for the final name, not the temporary one, so two uploads of the same log
    // cannot both replace it.
    std::optional<WriteClaims::Claim> claim = claims_.claim(target);
    if (!claim) {
        connection.reply(200, "application/json", statusJson(kBusy));
        return;
    }
    const std::uint64_t wanted = footprint(request.contentLength);
    // Added on top of an existing target's share, because both files are on disk until the new one
    // is whole. A replacement therefore needs room for both for a while.
    if (!quota_.change(account, 0, wanted)) {
        connection.reply(200, "application/json", statusJson(kStoreFull));
        return;
    }
    const fs::path incoming = folder(kIncomingFolder);
    std::string temporary = (incoming / "upload-XXXXXX").string();
    // mkostemp() writes the real name over the X's, so the callback below must copy the string
    // after this call. It creates the file readable and writable by its owner alone.
    const int fd = platform::createPrivateDirectories(incoming) ? ::mkostemp(temporary.data(), O_CLOEXEC) : -1;
    if (fd < 0) {
        quota_.change(account, wanted, 0);
        connection.reply(500, "application/json", statusJson("500"));
        return;
    }
    connection.receiveBody(std::make_unique<BodyToFile>(
        fd, std::move(*claim),
        [this, target, temporary, account, wanted, received = std::move(received)](
            PlainHttpConnection& connection, std::uint64_t written, bool whole, bool failed) {
            std::error_code error;
            // Measured before the move, as afterwards the target is the new file.
            const std::uint64_t replaced =
                whole && fs::exists(target, error) ? footprint(fs::file_size(target, error)) : 0;
            if (!whole || !moveTo(temporary, target)) {
                // The old target is untouched here: a failed or broken-off upload costs only the
                // temporary file, and its whole reservation is given back.
                fs::remove(temporary, error);
                quota_.change(account, wanted, 0);
                // A client that went away has nobody to answer.
                if (failed || whole) connection.reply(500, "application/json", statusJson("500"));
                return;
            }
            // Only the replaced file's share is returned; the reservation stays as the new file's
            // share, since a whole body has the announced length.
            quota_.change(account, replaced, 0);
            received(connection, written);
        }));
}

void FileServer::keepNewest(const fs::path& folder, std::size_t keep, const std::string& account) {
    std::vector<std::pair<fs::file_time_type, fs::path>> files;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error)) {
        std::error_code entryError;
        if (entry.is_regular_file(entryError)) files.emplace_back(entry.last_write_time(entryError), entry.path());
    }
    if (files.size() <= keep) return;
    // Oldest first, with the path deciding between equal times.
    std::sort(files.begin(), files.end());
    // With 7 files and 5 to keep, i takes 0 and 1, the two oldest. Written as a sum, so that no
    // unsigned subtraction can wrap.
    for (std::size_t i = 0; i + keep < files.size(); ++i) {
        const auto& [written, file] = files[i];
        // Claimed, the file is neither being replaced nor removed by another request.
        const std::optional<WriteClaims::Claim> claim = claims_.claim(file);
        // A write time that differs from the listed one means the file was replaced since, so it
        // is no longer one of the oldest and stays.
        if (!claim || fs::last_write_time(file, error) != written || error) continue;
        const std::uint64_t size = fs::file_size(file, error);
        if (!error && fs::remove(file, error)) quota_.change(account, footprint(size), 0);
    }
}

void FileServer::download(const PlainHttpRequest& request, PlainHttpConnection& connection) {
    static const std::regex address("^/files/attach/([^/]+)/([^/]+)/([0-9a-f]+)/([^/]+)$");
    std::smatch parts;
    const bool matched = std::regex_match(request.path, parts, address);
    const std::string sender = matched ? parts[1].str() : "";
    const std::string token = matched ? parts[2].str() : "";
    const std::string key = matched ? parts[3].str() : "";
    const std::string name = matched ? parts[4].str() : "";
    const std::string expected = matched ? addressKey(sender, token, name) : "";
    // The key in the address is the permission: no sign-in is asked for. The lengths are compared
    // first because CRYPTO_memcmp() reads that many bytes from both; it takes the same time
    // wherever the keys differ. A wrong key gets the same 404 as a missing file.
    if (!matched || !plainName(sender) || !plainName(token) || !plainName(name) || key.size() != expected.size() ||
        CRYPTO_memcmp(key.data(), expected.data(), key.size()) != 0) {
        connection.reply(404, "application/json", statusJson("404"));
        return;
    }
    const int in = ::open(attachmentFile(sender, token, name).c_str(), O_RDONLY | O_CLOEXEC);
    struct stat status {};
    // The size is read from the open descriptor, so it belongs to the file that will be sent even
    // if the path changes meanwhile.
    if (in < 0 || ::fstat(in, &status) != 0) {
        if (in >= 0) ::close(in);
        connection.reply(404, "application/json", statusJson("404"));
        return;
    }
    const auto size = static_cast<std::uint64_t>(status.st_size);
    std::uint64_t start = 0;
    // Only an open-ended range is followed; "bytes=100-199" does not match, and the whole file is
    // sent.
    static const std::regex range("^bytes=([0-9]{1,15})-$");
    std::smatch found;
    const std::string rangeText = request.header("range");
    // Limited to the file's size, so that the length below cannot wrap: asking from 900 in a file
    // of 500 bytes gives start 500 and nothing left to send.
    if (std::regex_match(rangeText, found, range)) start = std::min<std::uint64_t>(std::stoull(found[1].str()), size);
    // A resume is answered with 200, as the service's file servers answer
    // it, and a Content-Range saying where the bytes start.
    std::string head = "HTTP/1.1 200 OK\r\n";
    // For a file of 500 bytes resumed at 200, the headers say "bytes 200-499/500" and a
    // Content-Length of 300.
    if (!rangeText.empty() && start > 0) {
        head += "Content-Range: bytes " + std::to_string(start) + "-" + std::to_string(size == 0 ? 0 : size - 1) + "/" +
                std::to_string(size) + "\r\n";
    }
    head += "Content-Type: application/octet-stream\r\nContent-Length: " + std::to_string(size - start) +
            "\r\nConnection: close\r\n\r\n";
    // The descriptor is closed here only when the head could not be sent; otherwise it is handed
    // on to sendFile().
    if (!connection.send(head)) {
        ::close(in);
        return;
    }
    // The file follows at the pace its reader takes it, on no worker while the reader is slow.
    connection.sendFile(in, start, size - start);
}

void FileServer::serverAddrFile(const PlainHttpRequest& request, PlainHttpConnection& connection,
                                const std::string& company) {
    if (request.queryValue("sig") != platform::md5HexUppercase(company + options_.companyPassword)) {
        connection.reply(200, "application/json", statusJson(kBadSignature));
        return;
    }
    // Read anew for each request, so an edited file is served without a restart.
    std::ifstream in(options_.serverAddrFile, std::ios::binary);
    if (!in) {
        connection.reply(200, "application/json", statusJson("404"));
        return;
    }
    const std::string body((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    connection.reply(200, "application/octet-stream", body);
}

}  // namespace sandbox

/*
 * Runs HTTP operations on one worker thread around a curl multi handle. add() puts an operation
 * into incoming_ under mutex_ and wakes the worker, which moves it to waiting_, turns it into a
 * Transfer in running_ when a slot is free, and lets curl drive it. Curl calls back into the
 * Transfer with headers and body, and finish() turns the result into an Outcome for finished_.
 * Where both locks are held, startMutex_ is taken before mutex_; keep that order to avoid a
 * deadlock.
 */
#include "platform/net/CurlTransport.h"

#include <cctype>

#include "platform/net/CurlLibrary.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

namespace platform {

namespace {

CURLM* multiOf(void* handle) { return static_cast<CURLM*>(handle); }
CURL* easyOf(void* handle) { return static_cast<CURL*>(handle); }

// Sorts curl's codes into the kinds callers see; what is not listed, such as a failed name lookup
// or a refused connection, counts as Connection. Replies refused by the Transfer itself do not
// come through here, because finish() looks at refusal first.
HTTPError::Kind kindOf(CURLcode code) {
    switch (code) {
    case CURLE_URL_MALFORMAT:
    case CURLE_UNSUPPORTED_PROTOCOL: return HTTPError::Kind::InvalidURL;
    case CURLE_OPERATION_TIMEDOUT: return HTTPError::Kind::TimedOut;
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_CLIENTCERT:
    case CURLE_SSL_ISSUER_ERROR: return HTTPError::Kind::Certificate;
    case CURLE_BAD_CONTENT_ENCODING: return HTTPError::Kind::BadReply;
    default: return HTTPError::Kind::Connection;
    }
}

// The lambda takes unsigned char because std::isspace is undefined for negative values. Text of
// nothing but spaces is already empty after the first erase.
std::string trimmed(std::string text) {
    auto notSpace = [](unsigned char c) { return !std::isspace(c); };
    text.erase(text.begin(), std::find_if(text.begin(), text.end(), notSpace));
    text.erase(std::find_if(text.rbegin(), text.rend(), notSpace).base(), text.end());
    return text;
}

std::string lowercase(std::string text) {
    for (auto& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// What the transport asks for: encodings that zlib decodes with a small
// window, in steps whose output the body callback counts.
constexpr const char* kAcceptedEncodings = "gzip, deflate";

// The reply's content encoding when the transport did not ask for it: any
// other coding, or codings applied one over another.
std::optional<std::string> unaskedEncoding(const HTTPHeaders& headers) {
    std::vector<std::string> codings;
    for (const auto& [name, value] : headers) {
        if (lowercase(name) != "content-encoding") continue;
        std::size_t start = 0;
        // The last part has no comma, so the end is clamped to the size and start becomes size +
        // 1, which ends the loop. For "gzip," the second part is empty and is skipped.
        while (start <= value.size()) {
            std::size_t comma = std::min(value.find(',', start), value.size());
            std::string coding = lowercase(trimmed(value.substr(start, comma - start)));
            if (!coding.empty() && coding != "identity") codings.push_back(std::move(coding));
            start = comma + 1;
        }
    }
    // "identity, GZIP" leaves the single coding gzip and passes; "gzip, br" leaves two and is
    // returned as the text for the error.
    if (codings.empty() || (codings.size() == 1 && (codings[0] == "gzip" || codings[0] == "deflate"))) {
        return std::nullopt;
    }
    std::string listed;
    for (const auto& coding : codings) listed += (listed.empty() ? "" : ", ") + coding;
    return listed;
}

// Uses the first such header. Without one, or with one that std::stoull rejects, there is no early
// refusal and the bound rests on the counting in admit().
std::optional<std::size_t> contentLength(const HTTPHeaders& headers) {
    for (const auto& [name, value] : headers) {
        if (lowercase(name) != "content-length") continue;
        try {
            return static_cast<std::size_t>(std::stoull(value));
        } catch (const std::exception&) {
            return std::nullopt;
        }
    }
    return std::nullopt;
}

}  // namespace

// The state of one exchange. Curl holds raw pointers to this object and its error buffer while the
// transfer runs, so it lives behind a unique_ptr and must not move.
struct CurlTransport::Transfer {
    const CurlLibrary* curl = nullptr;
    std::shared_ptr<HTTPOperation> operation;
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    HTTPResponse response;
    char errorBuffer[CURL_ERROR_SIZE] = {};
    std::size_t maxReplyBytes = 0;
    std::size_t received = 0;  // header bytes and decoded body bytes so far
    std::string refusal;       // why the reply was refused, when it was

    // The easy handle goes first, since it still refers to the header list. It must be off the
    // multi handle by then, which release() or the transport's destructor sees to.
    ~Transfer() {
        if (easy) curl->easy_cleanup(easy);  // unless released for reuse
        if (headers) curl->slist_free_all(headers);
    }

    bool refuse(std::string reason) {
        refusal = std::move(reason);
        return false;
    }

    // Counts bytes against the bound; false (and the transfer ends) past it.
    bool admit(std::size_t bytes) {
        // Written as a subtraction so that nothing overflows: received never exceeds
        // maxReplyBytes. With a bound of 100 and 90 received, 10 more bytes pass and 11 are
        // refused.
        if (bytes > maxReplyBytes - received) {
            return refuse("the reply is larger than " + std::to_string(maxReplyBytes) + " bytes");
        }
        received += bytes;
        return true;
    }

    // At the end of a response's headers: before any of its body is read or decoded.
    bool admitHeaders() {
        if (auto coding = unaskedEncoding(response.headers)) {
            return refuse("the reply's content encoding \"" + *coding + "\" was not asked for");
        }
        // Compared with what the headers left over: with a bound of 1000 and 200 header bytes, a
        // length of 800 passes and 801 is refused.
        if (auto length = contentLength(response.headers); length && *length > maxReplyBytes - received) {
            return refuse("the reply is larger than " + std::to_string(maxReplyBytes) + " bytes");
        }
        return true;
    }

    // Receives the body as decoded; returning less than given ends the transfer.
    static size_t onBody(char* data, size_t size, size_t count, void* user) {
        auto* transfer = static_cast<Transfer*>(user);
        // The reason is already stored in refusal; curl itself reports just a write error for the
        // short count.
        if (!transfer->admit(size * count)) return 0;
        transfer->response.body.append(data, size * count);
        return size * count;
    }

    // Header lines of every response of the exchange arrive here; a status
    // line starts a new set, so only the final response's headers remain.
    static size_t onHeader(char* data, size_t size, size_t count, void* user) {
        auto* transfer = static_cast<Transfer*>(user);
        if (!transfer->admit(size * count)) return 0;
        std::string line(data, size * count);
        // Only the header set starts again; received keeps counting, so the header bytes of
        // interim responses use up the bound too.
        if (line.rfind("HTTP/", 0) == 0) {
            transfer->response.headers.clear();
        } else if (auto colon = line.find(':'); colon != std::string::npos) {
            // Split at the first colon, so a value with colons in it, such as a URL, stays whole.
            transfer->response.headers.emplace_back(trimmed(line.substr(0, colon)), trimmed(line.substr(colon + 1)));
        } else if (trimmed(line).empty() && !transfer->admitHeaders()) {
            return 0;
        }
        return size * count;
    }
};

// At least one transfer may run, as with zero startWaiting() would never start anything. The
// thread is started last because run() uses curl_ and multi_ at once.
CurlTransport::CurlTransport(Finished finished, std::size_t maxRunning, std::size_t maxReplyBytes)
    : finished_(std::move(finished)), maxRunning_(std::max<std::size_t>(1, maxRunning)), maxReplyBytes_(maxReplyBytes) {
    curl_ = CurlLibrary::load();
    if (curl_) multi_ = curl_->multi_init();
    if (multi_) thread_ = std::thread([this] { run(); });
}

// The worker must be joined before its own fields are touched from this thread. Then the order is
// curl's: easy handles leave the multi handle, are cleaned up, and the multi handle goes last.
// Operations still queued or running are dropped without a call to finished_.
CurlTransport::~CurlTransport() {
    if (!multi_) return;
    {
        MutexLock lock(mutex_);
        stopping_ = true;
    }
    curl_->multi_wakeup(multiOf(multi_));
    thread_.join();
    for (auto& transfer : running_) curl_->multi_remove_handle(multiOf(multi_), transfer->easy);
    running_.clear();
    for (void* easy : idleHandles_) curl_->easy_cleanup(easyOf(easy));
    curl_->multi_cleanup(multiOf(multi_));
}

void CurlTransport::add(std::shared_ptr<HTTPOperation> operation) {
    // Here finished_ runs before add() returns, so the caller must not hold a lock that the
    // callback takes.
    if (!multi_) {
        failUnavailable(operation);
        return;
    }
    {
        MutexLock lock(mutex_);
        incoming_.push_back(std::move(operation));
    }
    // curl_multi_wakeup may be called from any thread. If the worker is not polling at that
    // moment, its next poll returns at once, so the new operation is not left waiting.
    curl_->multi_wakeup(multiOf(multi_));
}

void CurlTransport::wake() {
    if (multi_) curl_->multi_wakeup(multiOf(multi_));
}

void CurlTransport::failUnavailable(const std::shared_ptr<HTTPOperation>& operation) {
    if (operation->isCancelled()) return;
    HTTPError error;
    error.kind = HTTPError::Kind::Connection;
    error.description = "the HTTP library could not be loaded";
    finished_(operation, std::move(error));
}

// Takes effect for transfers made afterwards; those already set up keep the file they were given.
void CurlTransport::setCertificateAuthorityFile(std::filesystem::path file) {
    MutexLock lock(mutex_);
    caFile_ = std::move(file);
}

std::unique_ptr<CurlTransport::Transfer> CurlTransport::makeTransfer(std::shared_ptr<HTTPOperation> operation) {
    auto transfer = std::make_unique<Transfer>();
    transfer->curl = curl_;
    transfer->operation = std::move(operation);
    transfer->maxReplyBytes = maxReplyBytes_;
    const HTTPRequest& request = transfer->operation->request();
    CURL* easy = nullptr;
    // A kept handle was reset by release(), so every option has to be set again below for each
    // transfer.
    if (idleHandles_.empty()) {
        easy = curl_->easy_init();
    } else {
        easy = easyOf(idleHandles_.back());
        idleHandles_.pop_back();
    }
    transfer->easy = easy;

    // Lets run() get from a finished easy handle back to its Transfer.
    curl_->easy_setopt(easy, CURLOPT_PRIVATE, transfer.get());
    curl_->easy_setopt(easy, CURLOPT_URL, request.url.c_str());
    curl_->easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    // A redirect is not followed, so a 302 reaches the caller as an HTTPStatus error.
    curl_->easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
    // Keeps curl from using signals for its timeouts, which does not suit a program with several
    // threads.
    curl_->easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_->easy_setopt(easy, CURLOPT_ERRORBUFFER, transfer->errorBuffer);
    curl_->easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, kAcceptedEncodings);
    // Seconds to milliseconds: 1.5 becomes 1500. Curl reads 0 as no limit of its own, so 0.0004,
    // which rounds to 0, becomes 1.
    long timeoutMs = std::max(1L, std::lround(request.timeout * 1000));
    curl_->easy_setopt(easy, CURLOPT_TIMEOUT_MS, timeoutMs);
    curl_->easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, timeoutMs);

    switch (request.method) {
    case HTTPMethod::GET: curl_->easy_setopt(easy, CURLOPT_HTTPGET, 1L); break;
    case HTTPMethod::POST:
    case HTTPMethod::PUT:
    case HTTPMethod::DELETE:
        // PUT and DELETE use curl's POST form with the verb replaced. A DELETE without a body sets
        // the verb alone, so no empty body is sent.
        if (request.method != HTTPMethod::POST) {
            curl_->easy_setopt(easy, CURLOPT_CUSTOMREQUEST, methodName(request.method).data());
        }
        if (request.method != HTTPMethod::DELETE || !request.body.empty()) {
            // The explicit size lets the body contain zero bytes. Curl does not copy POSTFIELDS
            // data; the body stays alive because the Transfer holds the operation.
            curl_->easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
            curl_->easy_setopt(easy, CURLOPT_POSTFIELDS, request.body.data());
        }
        break;
    }

    for (const auto& [name, value] : request.headers) {
        transfer->headers = curl_->slist_append(transfer->headers, (name + ": " + value).c_str());
    }
    // A name without a value removes the header: otherwise curl may send "Expect: 100-continue"
    // with larger bodies and wait for the server's answer.
    transfer->headers = curl_->slist_append(transfer->headers, "Expect:");
    curl_->easy_setopt(easy, CURLOPT_HTTPHEADER, transfer->headers);

    // Verification of the server is never switched off.
    curl_->easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    // The value 2 makes curl check that the certificate was issued for the host in the URL.
    curl_->easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    {
        MutexLock lock(mutex_);
        if (!caFile_.empty()) curl_->easy_setopt(easy, CURLOPT_CAINFO, caFile_.c_str());
    }
    if (request.clientCertificate) {
        curl_->easy_setopt(easy, CURLOPT_SSLCERTTYPE, "P12");
        curl_->easy_setopt(easy, CURLOPT_SSLCERT, request.clientCertificate->path.c_str());
        curl_->easy_setopt(easy, CURLOPT_KEYPASSWD, request.clientCertificate->password.c_str());
    }

    curl_->easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Transfer::onBody);
    curl_->easy_setopt(easy, CURLOPT_WRITEDATA, transfer.get());
    curl_->easy_setopt(easy, CURLOPT_HEADERFUNCTION, &Transfer::onHeader);
    curl_->easy_setopt(easy, CURLOPT_HEADERDATA, transfer.get());
    return transfer;
}

// One pass takes in new operations, drops cancelled ones, fills free slots, lets curl work,
// reports what ended and then sleeps. Stopping is noticed at the start of a pass.
void CurlTransport::run() {
    for (;;) {
        {
            MutexLock lock(mutex_);
            if (stopping_) return;
            // Moved to a queue that belongs to this thread, so the rest of the pass needs no
            // mutex_ to read it.
            for (auto& operation : incoming_) waiting_.push_back(std::move(operation));
            incoming_.clear();
        }
        dropCancelled();
        startWaiting();
        int stillRunning = 0;
        curl_->multi_perform(multiOf(multi_), &stillRunning);
        int queued = 0;
        while (CURLMsg* message = curl_->multi_info_read(multiOf(multi_), &queued)) {
            if (message->msg != CURLMSG_DONE) continue;
            Transfer* transfer = nullptr;
            curl_->easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &transfer);
            // The result is passed by value because finish() removes the easy handle, after which
            // message is no longer valid.
            finish(transfer, message->data.result);
        }
        // Transfers that just ended have freed slots; filling them now avoids waiting through the
        // poll.
        startWaiting();
        // Sleeps until a socket is ready, a curl timer is due or a wakeup comes, for at most 1000
        // ms.
        curl_->multi_poll(multiOf(multi_), nullptr, 0, 1000, nullptr);
    }
}

void CurlTransport::dropCancelled() {
    std::erase_if(waiting_, [](const auto& operation) { return operation->isCancelled(); });
    std::erase_if(running_, [this](const auto& transfer) {
        if (!transfer->operation->isCancelled()) return false;
        // The handle has to leave the multi handle before erase_if destroys the Transfer.
        // finished_ is not called for these.
        release(*transfer);
        return true;
    });
}

void CurlTransport::withoutStarting(const std::function<void()>& block) {
    // The block runs on the caller's thread with the lock held. It must not call withoutStarting()
    // again, as the mutex is not recursive, and should be short: the worker stops at
    // startWaiting() until it returns.
    MutexLock lock(startMutex_);
    block();
}

void CurlTransport::startWaiting() {
    MutexLock lock(startMutex_);
    while (running_.size() < maxRunning_ && !waiting_.empty()) {
        auto operation = std::move(waiting_.front());
        waiting_.pop_front();
        // Catches a cancel that came after dropCancelled(); the operation uses no slot. The lock
        // covers this check and the start, so a withoutStarting() block cannot fall between them.
        if (operation->isCancelled()) continue;
        auto transfer = makeTransfer(std::move(operation));
        curl_->multi_add_handle(multiOf(multi_), transfer->easy);
        running_.push_back(std::move(transfer));
    }
}

void CurlTransport::release(Transfer& transfer) {
    curl_->multi_remove_handle(multiOf(multi_), transfer.easy);
    // When enough handles are kept already, easy stays set and the Transfer's destructor cleans it
    // up.
    if (idleHandles_.size() < maxRunning_) {
        // The reset also drops the handle's pointers into the Transfer, which is about to be
        // destroyed.
        curl_->easy_reset(transfer.easy);
        idleHandles_.push_back(transfer.easy);
        transfer.easy = nullptr;
    }
}

void CurlTransport::finish(Transfer* transfer, int curlCode) {
    auto it = std::find_if(running_.begin(), running_.end(), [&](const auto& t) { return t.get() == transfer; });
    if (it == running_.end()) return;
    // Taken out of the vector first, so the Transfer lives to the end of this function although
    // its slot is free.
    std::unique_ptr<Transfer> done = std::move(*it);
    running_.erase(it);
    // Read before release(), which may set done->easy to null.
    long status = 0;
    curl_->easy_getinfo(done->easy, CURLINFO_RESPONSE_CODE, &status);
    release(*done);

    auto code = static_cast<CURLcode>(curlCode);
    Outcome outcome;
    // Checked before the curl code, so the caller learns why the reply was refused instead of
    // seeing a plain write error.
    if (!done->refusal.empty()) {
        HTTPError error;
        error.kind = HTTPError::Kind::BadReply;
        error.description = done->refusal;
        outcome = std::move(error);
    } else if (code != CURLE_OK) {
        HTTPError error;
        error.kind = kindOf(code);
        // The buffer holds the more exact text, but curl may leave it empty; then the general text
        // for the code is used.
        error.description = done->errorBuffer[0] ? done->errorBuffer : curl_->easy_strerror(code);
        outcome = std::move(error);
    } else {
        done->response.statusCode = status;
        // Anything outside 200 to 299 is an error that carries the reply's body, so a caller can
        // still read what a 404 said.
        if (status >= 200 && status <= 299) {
            outcome = std::move(done->response);
        } else {
            HTTPError error;
            error.kind = HTTPError::Kind::HTTPStatus;
            error.statusCode = status;
            error.description = "HTTP status " + std::to_string(status);
            error.body = std::move(done->response.body);
            outcome = std::move(error);
        }
    }
    if (done->operation->isCancelled()) return;
    // Neither lock is held here, so the callback may call add() or withoutStarting().
    finished_(done->operation, std::move(outcome));
}

}  // namespace platform

/*
 * Turns each asynchronous request into a record in a table and a thread that works on a copy of
 * it. A request method checks its arguments, fills a record and passes it to start, which stores
 * it before creating the thread; run then picks the worker by kind, and removes the record
 * afterwards. Workers poll Running, so changing or removing the table entry is how other threads
 * stop them. A thread cannot join itself, so it lists its number in finished_ and the next start,
 * or Shutdown, joins it. Where two locks are held together, threadLock_ is taken before
 * tableLock_.
 */
#include "servicecore/source/http/FileClient.h"

#include <chrono>

#include "servicecore/source/RequestArguments.h"
#include "servicecore/source/dravikinterface.h"
#include "servicecore/source/http/FileTransfers.h"

namespace {

// The width counts a terminator, as in a fixed field: 512 keeps at most 511 characters. Null
// becomes an empty string, and width must be at least 1.
std::string cut(const char* text, std::size_t width) {
    std::string value = text ? text : "";
    if (value.size() > width - 1) value.resize(width - 1);
    return value;
}

std::uint64_t wallClockMs() {
    using namespace std::chrono;
    return static_cast<std::uint64_t>(duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count());
}

}  // namespace

FileClient::FileClient(FileClientOwner& owner, FileClientLimits limits) : owner_(owner), limits_(limits) {}

FileClient::~FileClient() { Shutdown(); }

// Clearing the table first makes running workers see Running turn false, so the joins need not
// wait for whole transfers. A second call finds no threads, so the destructor may follow an
// explicit call. It must not be called from a report hook, because that runs on one of the threads
// joined here.
void FileClient::Shutdown() {
    ClearTransfers();
    std::map<std::uint32_t, RVThread> threads;
    {
        platform::MutexLock lock(threadLock_);
        stopping_ = true;
        // The handles are taken out under the lock but joined after it is released: run takes
        // threadLock_ as its last step, and joining with the lock held would deadlock.
        threads.swap(threads_);
        finished_.clear();
    }
    for (auto& [clientNo, thread] : threads) thread.join();
}

void FileClient::SetFileServer(const std::string& host, int port) {
    platform::MutexLock lock(serverLock_);
    // The host is cut to 31 characters, the same limit resolve_target puts on an address taken
    // from a URL.
    fileServer_ = {host.substr(0, 31), port};
}

FileServerAddress FileClient::FileServer() const {
    platform::MutexLock lock(serverLock_);
    // Returned as a copy, so a transfer keeps a matching host and port even if the server is
    // changed meanwhile.
    return fileServer_;
}

void FileClient::SetDownloadServer(const std::string& host, int port) {
    platform::MutexLock lock(serverLock_);
    downloadServer_ = {host.substr(0, 31), port};
}

FileServerAddress FileClient::DownloadServer() const {
    platform::MutexLock lock(serverLock_);
    return downloadServer_;
}

int FileClient::AsynUploadFile(std::uint32_t& clientNo, const char* url, const char* token, const char* companyId,
                               const char* companyPwd, const char* localPath, const char* receiver, const char* domain,
                               std::uint32_t msgType, std::uint32_t offset, std::uint32_t channelType) {
    RV_TRACE("AsynUploadFile,fileName=%s,uuid=%s,companyId=%s,receiver=%s,msgType=%u,offset=%u,zkqType=%u",
             localPath ? localPath : "", token ? token : "", companyId ? companyId : "", receiver ? receiver : "",
             msgType, offset, channelType);
    // url and domain may be missing; an empty url makes resolve_target use the default path of the
    // request.
    if (!present(token) || !present(companyId) || !present(companyPwd) || !present(localPath) || !present(receiver) ||
        channelType < 1 || channelType > 3) {
        return filecode::BAD_REQUEST;
    }
    _MediaThreadInfo record;
    record.kind = TransferKind::Upload;
    record.url = cut(url, 512);
    record.token = cut(token, 256);
    record.companyId = cut(companyId, 256);
    record.companyPwd = cut(companyPwd, 256);
    record.localPath = cut(localPath, 512);
    record.receiver = cut(receiver, 128);
    record.domain = cut(domain, 512);
    record.msgType = msgType;
    record.offset = offset;
    record.channelType = channelType;
    return start(clientNo, std::move(record));
}

int FileClient::AsynDownloadFile(std::uint32_t& clientNo, const char* url, const char* token, const char* localPath,
                                 std::uint32_t offset, std::uint32_t msgType) {
    RV_TRACE("AsynDownloadFile,fileName=%s,uuid=%s,fileurl=%s,msgType=%u,offset=%u", localPath ? localPath : "",
             token ? token : "", url ? url : "", msgType, offset);
    // The URL is required here, unlike in the other requests, and the token may be missing.
    if (!present(url) || !present(localPath)) return filecode::BAD_REQUEST;
    _MediaThreadInfo record;
    record.kind = TransferKind::Download;
    record.url = cut(url, 512);
    record.token = cut(token, 256);
    record.localPath = cut(localPath, 512);
    record.offset = offset;
    record.msgType = msgType;
    return start(clientNo, std::move(record));
}

// The last argument is accepted and not used; url and companyId may be null and are then stored
// empty.
int FileClient::AsynUploadLogFile(std::uint32_t& clientNo, const char* url, const char* localPath,
                                  const char* companyId, const char*) {
    RV_TRACE("AsynUploadLogFile,fileName=%s", localPath ? localPath : "");
    if (!present(localPath)) return filecode::BAD_REQUEST;
    _MediaThreadInfo record;
    record.kind = TransferKind::LogUpload;
    record.url = cut(url, 512);
    record.localPath = cut(localPath, 512);
    record.companyId = cut(companyId, 256);
    return start(clientNo, std::move(record));
}

int FileClient::AsynDownloadServerFile(std::uint32_t& clientNo, const char* url, const char* token,
                                       const char* companyId, const char* localPath, std::uint32_t offset,
                                       std::uint32_t version, std::uint32_t fileType, std::uint32_t reserved) {
    RV_TRACE("AsynDownloadServerFile,fileName=%s,version=%u,fileType=%u", localPath ? localPath : "", version,
             fileType);
    if (!present(token) || !present(companyId) || !present(localPath)) return filecode::BAD_REQUEST;
    _MediaThreadInfo record;
    record.kind = TransferKind::ServerFile;
    record.url = cut(url, 512);
    record.token = cut(token, 256);
    record.companyId = cut(companyId, 256);
    record.localPath = cut(localPath, 512);
    record.offset = offset;
    record.version = version;
    // The file type travels in msgType, from where the worker writes it into the request body.
    record.msgType = fileType;
    record.reserved = reserved;
    return start(clientNo, std::move(record));
}

int FileClient::AsynCheckNetStat(std::uint32_t& clientNo, int probePolicy, const char* probeText, const char* probeHost,
                                 int probePort, int probeProtocol, int probeCount, int probeTimeoutMs,
                                 int probeIntervalMs) {
    RV_TRACE("AsynCheckNetStat,host=%s,port=%d,protocol=%d,count=%d,timeOut=%d,interval=%d", probeHost ? probeHost : "",
             probePort, probeProtocol, probeCount, probeTimeoutMs, probeIntervalMs);
    // At least one probe and a timeout of at least 1 ms are required.
    if (!present(probeHost) || probeCount < 1 || probeTimeoutMs < 1) return filecode::BAD_REQUEST;
    _MediaThreadInfo record;
    record.kind = TransferKind::CheckNetStat;
    record.probePolicy = probePolicy;
    record.probeText = cut(probeText, 32);
    record.probeHost = cut(probeHost, 32);
    record.probePort = probePort;
    record.probeProtocol = probeProtocol;
    record.probeCount = probeCount;
    record.probeTimeoutMs = probeTimeoutMs;
    record.probeIntervalMs = probeIntervalMs;
    record.startTimeMs = wallClockMs();
    return start(clientNo, std::move(record));
}

// Common end of the request methods. The record goes into the table before the thread exists, so
// the thread can find it, and each failure after that takes it out again.
int FileClient::start(std::uint32_t& clientNo, _MediaThreadInfo record) {
    // Joining here keeps handles of ended threads from piling up, since nothing else but Shutdown
    // joins them.
    joinFinished();
    record.running = 1;
    clientNo = owner_.fileClientNo();
    {
        platform::MutexLock lock(tableLock_);
        // emplace does not replace an existing entry, so a number still in use leaves the running
        // transfer's record untouched.
        if (!table_.emplace(clientNo, std::move(record)).second) return filecode::NUMBER_TAKEN;
    }
    // Held until the handle is in threads_. Even a transfer that ends at once must wait for this
    // lock to list itself in finished_, so joinFinished will find its handle.
    platform::MutexLock lock(threadLock_);
    if (stopping_) {
        removeRecord(clientNo);
        return filecode::STOPPED;
    }
    // clientNo refers to the caller's variable, which may be gone when the thread runs, so the
    // thread gets copies. The kind goes along separately because the record may be cleared before
    // run reads it; moving the record left this plain enum value intact.
    const std::uint32_t number = clientNo;
    const TransferKind kind = record.kind;
    RVThread thread = CreateRVThread([this, number, kind] { run(number, kind); });
    if (!thread.joinable()) {
        removeRecord(clientNo);
        return filecode::STOPPED;
    }
    threads_[number] = std::move(thread);
    return 0;
}

// Body of a transfer thread. The worker gets a copy of the record, so no table lock is held during
// network and file work, and the table entry remains only to answer Running and GetRecord.
void FileClient::run(std::uint32_t clientNo, TransferKind kind) {
    _MediaThreadInfo record;
    if (GetRecord(clientNo, record)) {
        switch (record.kind) {
        case TransferKind::Upload: onAsynUploadFile(*this, clientNo, record); break;
        case TransferKind::Download: onAsynDownloadFile(*this, clientNo, record); break;
        case TransferKind::LogUpload: onAsynUploadLogFile(*this, clientNo, record); break;
        case TransferKind::ServerFile: onAsynDownloadServerFile(*this, clientNo, record); break;
        case TransferKind::CheckNetStat: onAsynCheckNetStat(*this, clientNo, record); break;
        }
    } else {
        reportMissingRecord(clientNo, kind);
    }
    // Removed after the worker has reported, so the record can still be looked up during the
    // report.
    removeRecord(clientNo);
    platform::MutexLock lock(threadLock_);
    // Once stopping_ is set, Shutdown has taken the handles and joins them itself, so the number
    // is no longer needed.
    if (!stopping_) finished_.push_back(clientNo);
}

void FileClient::reportMissingRecord(std::uint32_t clientNo, TransferKind kind) {
    // The stored request is gone, so the owner receives a default record in which only the kind is
    // filled in.
    _MediaThreadInfo record;
    record.kind = kind;
    switch (kind) {
    case TransferKind::Upload: break;
    case TransferKind::Download: owner_.onDownloadFileResult(clientNo, filecode::NO_RECORD, 0, record); break;
    case TransferKind::LogUpload: owner_.onUploadLogFileResult(clientNo, filecode::NO_RECORD); break;
    case TransferKind::ServerFile: owner_.onDownloadServerFileResult(clientNo, filecode::NO_RECORD, 0, record); break;
    case TransferKind::CheckNetStat:
        owner_.onCheckNetStatResult(1.0f, clientNo, filecode::NO_RECORD, -1, -1, -1, record);
        break;
    }
}

// Moves the handles out under the lock and joins after releasing it, so other threads are not held
// up. The numbers were listed as the last step of run, so the joins wait only for threads that are
// about to exit.
void FileClient::joinFinished() {
    std::vector<RVThread> done;
    {
        platform::MutexLock lock(threadLock_);
        for (std::uint32_t clientNo : finished_) {
            auto found = threads_.find(clientNo);
            if (found == threads_.end()) continue;
            done.push_back(std::move(found->second));
            threads_.erase(found);
        }
        finished_.clear();
    }
    for (RVThread& thread : done) thread.join();
}

bool FileClient::GetRecord(std::uint32_t clientNo, _MediaThreadInfo& record) const {
    platform::MutexLock lock(tableLock_);
    auto found = table_.find(clientNo);
    if (found == table_.end()) return false;
    record = found->second;
    return true;
}

bool FileClient::Running(std::uint32_t clientNo) const {
    platform::MutexLock lock(tableLock_);
    auto found = table_.find(clientNo);
    // A missing record counts as stopped, which is why clearing the table works as a cancel for
    // all transfers.
    return found != table_.end() && found->second.running != 0;
}

void FileClient::Cancel(std::uint32_t clientNo) {
    platform::MutexLock lock(tableLock_);
    auto found = table_.find(clientNo);
    // The entry stays until its thread ends, so a cancelled transfer still counts in
    // TransferCount. An unknown number is ignored.
    if (found != table_.end()) found->second.running = 0;
}

void FileClient::ClearTransfers() {
    platform::MutexLock lock(tableLock_);
    table_.clear();
}

std::size_t FileClient::TransferCount() const {
    platform::MutexLock lock(tableLock_);
    return table_.size();
}

void FileClient::removeRecord(std::uint32_t clientNo) {
    platform::MutexLock lock(tableLock_);
    table_.erase(clientNo);
}

/*
 * Runs speed tests, log uploads and attachment transfers on top of the file client, which does the
 * network work and later hands each outcome back to a process method here. An outcome is matched
 * to its start through the transfer record and, for speed tests written to the result file,
 * through the counts of results expected and done. Work that must wait for a deadline or a fixed
 * network is kept as state and picked up by runTimers. Each log step copies or changes its state
 * under the lock and acts after releasing it, since the steps it calls take the same lock.
 */
#include "servicecore/source/TransferCoordinator.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <utility>

#include "servicecore/source/CoreConnection.h"
#include "servicecore/source/FileCredentials.h"
#include "servicecore/source/GzipFiles.h"
#include "servicecore/source/LoginSession.h"
#include "servicecore/source/ProfileRequests.h"
#include "servicecore/source/RVErrorCode.h"
#include "wire/ServicePolicy.h"
#include "servicecore/source/RequestArguments.h"
#include "servicecore/source/ServerAddressBook.h"
#include "servicecore/source/dravikinterface.h"
#include "servicecore/source/http/FileClient.h"

namespace {

// Returned for a speed test of the list when the list is empty.
constexpr int kNoEntry = 171034;
constexpr int kCompressFailed = 171036;
constexpr int kUncompressFailed = 171037;
constexpr std::uint32_t kFileMessage = 6;

// Milliseconds since the epoch by the system clock, as a time stamp for the result line; the clock
// can be set back, so it doesn't suit measuring intervals.
long long wallClockMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

}  // namespace

TransferCoordinator::TransferCoordinator(FileClient& files, ServerAddressBook& addresses, CoreConnection& connection,
                                         RVserviceManage& manage, LoginSession& session, FileCredentials& credentials,
                                         std::function<GeoPosition()> position)
    : files_(files),
      addresses_(addresses),
      connection_(connection),
      manage_(manage),
      session_(session),
      credentials_(credentials),
      position_(std::move(position)) {}

// The directory ends in "/", so the name is simply appended: the default "./" gives
// "./speedResult".
std::string TransferCoordinator::speedResultPath() const {
    return addresses_.serverFileState().fileDir + "speedResult";
}

void TransferCoordinator::dravik_core_set_log_files(const LogFiles& files) {
    platform::MutexLock lock(lock_);
    logFiles_ = files;
}

// The order matters: a log deadline with policy 2 only marks the upload as waiting, and the second
// step can then start it in the same pass if the network is already fixed.
void TransferCoordinator::runTimers() {
    runLogDeadline();
    runDeferredLogUpload();
    runSpeedResultUpload();
}

int TransferCoordinator::dravik_core_ping_server(int policy, int uploadPolicy, const std::string& clientIp,
                                                 const char* host, int port, int type, int count, int timeoutMs,
                                                 int intervalMs) {
    if (host) {
        RV_TRACE(
            "dravik_core_ping_server,policy=%d,uploadpolicy=%d,clientIp=%s,p_addr=%s,port=%d,type=%d,count=%d,"
            "timeOut=%d ms,sendIntervals=%d ms",
            policy, uploadPolicy, clientIp.c_str(), host, port, type, count, timeoutMs, intervalMs);
    } else {
        RV_TRACE(
            "dravik_core_ping_server,policy=%d,uploadpolicy=%d,clientIp=%s,port=%d,type=%d,count=%d,"
            "timeOut=%d ms,sendIntervals=%d ms",
            policy, uploadPolicy, clientIp.c_str(), port, type, count, timeoutMs, intervalMs);
    }
    // A time-out of 0 or -1 is replaced here, before the tests start, so each test of the order
    // gets the same value.
    if (timeoutMs < 1) timeoutMs = connection_.g_tcpConnectTimeoutMs();
    const auto kind = static_cast<std::uint32_t>(type);
    // The expected count is raised before a test starts, because results arrive on other threads
    // and are compared with it. With three matching servers it goes from 0 to 3 first; raised one
    // by one, the first result could make the file look complete.
    if (uploadPolicy == 1) {
        speedTestUploadPolicy_ = 1;
        if (policy == 2) {
            ++speedTestExpected_;
        } else {
            if (addresses_.proxyAddrMap().size() == 0) return kNoEntry;
            speedTestExpected_ += static_cast<int>(addresses_.proxyAddrMap().countOfType(kind));
        }
    }
    auto test = [&](const std::string& testHost, int testPort) {
        std::uint32_t clientNo = 0;
        // Protocol 0: the probes go as datagrams.
        const int result = files_.AsynCheckNetStat(clientNo, uploadPolicy, clientIp.c_str(), testHost.c_str(), testPort,
                                                   0, count, timeoutMs, intervalMs);
        // A test that didn't start is taken off the count, so the upload doesn't wait for its
        // result: 3 expected with one failed start leaves 2.
        if (result != 0 && uploadPolicy == 1) --speedTestExpected_;
        return result;
    };
    if (policy == 2) return test(host ? host : "", port);
    // The loop works on its own copy of the entries, so a change to the address list meanwhile
    // doesn't disturb it.
    const ProxyAddrEntries entries = addresses_.proxyAddrMap().entries();
    if (entries.empty()) return kNoEntry;
    int result = 0;
    for (const auto& [key, entry] : entries) {
        // Every match overwrites the result, so the caller gets the code of the last test, not of
        // the first failure.
        if (kind == kServerAnyKind || entry.type == kind) result = test(entry.host, static_cast<int>(entry.port));
    }
    return result;
}

int TransferCoordinator::dravik_core_process_ping_server(std::uint32_t clientNo, int reason, float lost,
                                                         int averageDelay, int minDelay, int maxDelay,
                                                         const _MediaThreadInfo& record) {
    const ConnectionState state = connection_.connectionState();
    RV_TRACE(
        "dravik_core_process_ping_server,clientNo=%u,reason=%d,minDelay=%d,maxDelay=%d,avgdelay=%d,lost=%f,"
        "g_NetworkType=%d,ip=%s,port=%d,clientIp=%s,policy=%d",
        clientNo, reason, minDelay, maxDelay, averageDelay, static_cast<double>(lost), state.network.type,
        record.probeHost.c_str(), record.probePort, record.probeText.c_str(), record.probePolicy);
    if (record.probePolicy == 2) {
        wire::SpeedTestResult result;
        result.network = static_cast<std::uint32_t>(state.network.type);
        result.ip = record.probeHost;
        result.port = static_cast<std::uint32_t>(record.probePort);
        result.probesSent = static_cast<std::uint32_t>(record.probeCount);
        // The loss is a fraction of the probes, rounded to the nearest whole one: 10 probes with
        // 0.25 lost give 2.5 + 0.5 = 3 lost and 7 answers. The min below keeps the unsigned
        // subtraction from wrapping if the loss exceeds 1.
        const auto lostProbes = static_cast<std::uint32_t>(lost * static_cast<float>(record.probeCount) + 0.5f);
        result.answers = result.probesSent - std::min(lostProbes, result.probesSent);
        result.averageDelay = averageDelay;
        result.minDelay = minDelay;
        result.maxDelay = maxDelay;
        std::uint32_t reportNo = 0;
        AsynIpSpeedResult(manage_, reportNo, result);
        return 0;
    }
    const LoginData login = session_.data();
    // The position source may be empty; the line then carries a default position.
    const GeoPosition position = position_ ? position_() : GeoPosition{};
    char line[512];
    std::snprintf(line, sizeof line, "%s,%s,%s,%s,%f,%f,%d,%d,%s,%d,%f,%d,%d,%d,%lld\r\n", login.appId.c_str(),
                  login.userName.c_str(), state.network.identity.netId.c_str(), record.probeText.c_str(),
                  position.latitude, position.longitude, state.network.type, state.network.subType,
                  record.probeHost.c_str(), record.probePort, static_cast<double>(lost), averageDelay, minDelay,
                  maxDelay, wallClockMs());
    RV_TRACE("dravik_core_process_ping_server,pJsonResult=%s", line);
    {
        // The lock keeps this line from landing between the compression and the removal of the
        // file in runSpeedResultUpload, where it would be deleted unsent. Binary append creates a
        // missing file and leaves the line's "\r\n" as it is.
        platform::MutexLock lock(speedResultLock_);
        if (std::FILE* file = std::fopen(speedResultPath().c_str(), "ab")) {
            std::fputs(line, file);
            std::fclose(file);
        }
    }
    // Counted after the append, so whoever sees the last count finds the line in the file. The
    // lock must be free by now, since the upload below takes it itself.
    ++speedTestDone_;
    if (speedTestExpected_ <= speedTestDone_) runSpeedResultUpload();
    return 0;
}

// Works on a copy of the names, so no lock is held during compression and upload. The return value
// is that of the last file handled; an earlier failure is overwritten.
int TransferCoordinator::uploadLogFiles() {
    LogFiles files;
    {
        platform::MutexLock lock(lock_);
        files = logFiles_;
    }
    const std::string companyId = credentials_.current().companyId;
    int result = 0;
    for (const std::string& file : files) {
        const std::string compressed = file + ".gz";
        result = dravik_compressFile2Gz(file, compressed);
        // A file that can't be compressed, such as one that doesn't exist, skips the removal and
        // the upload, and the next file still gets its turn.
        if (result != 0) continue;
        std::remove(file.c_str());
        std::uint32_t clientNo = 0;
        result = files_.AsynUploadLogFile(clientNo, nullptr, compressed.c_str(), companyId.c_str(), "");
    }
    return result;
}

int TransferCoordinator::dravik_core_compressAndUploadLogfile(bool enable, std::int64_t level, std::int64_t policy,
                                                              std::int64_t deadline) {
    RV_TRACE("dravik_core_compressAndUploadLogfile,enable=%d,level=%lld,policy=%lld,timeOutStamp=%lld", enable ? 1 : 0,
             static_cast<long long>(level), static_cast<long long>(policy), static_cast<long long>(deadline));
    if (!enable) {
        {
            platform::MutexLock lock(lock_);
            // Switching off clears a pending deadline, so the timer doesn't switch the log off a
            // second time.
            logDeadline_ = -1;
            if (policy == 2) logUploadPolicy_ = 2;
        }
        // The trace file is closed before it is compressed and removed, and also when the upload
        // itself has to wait.
        trace_file_close();
        if (policy == 2) return 0;
        return uploadLogFiles();
    }
    // A deadline of 0 or less sets nothing and leaves an earlier deadline in place.
    if (deadline > 0) {
        platform::MutexLock lock(lock_);
        logDeadline_ = deadline;
        logPolicy_ = policy;
    }
    return 0;
}

// The keep-alive step's check of the log deadline: once it has passed while a
// login is wanted, the log is switched off and uploaded.
void TransferCoordinator::runLogDeadline() {
    const bool loginRequested = connection_.g_bLoginRequested();
    std::int64_t policy;
    {
        platform::MutexLock lock(lock_);
        // The deadline is in seconds since the epoch and must have passed: 1000 triggers at 1001,
        // not at 1000. Without a wanted login it stays set and is checked again in the next pass.
        if (logDeadline_ <= 0 || !loginRequested || static_cast<std::int64_t>(std::time(nullptr)) <= logDeadline_)
            return;
        // Cleared under the same lock as the check, so one deadline triggers once even with
        // several callers.
        logDeadline_ = -1;
        policy = logPolicy_;
    }
    dravik_core_compressAndUploadLogfile(false, -1, policy, -1);
}

// An upload that waits for Wi-Fi or LAN runs once the network is one.
void TransferCoordinator::runDeferredLogUpload() {
    const ConnectionState state = connection_.connectionState();
    {
        platform::MutexLock lock(lock_);
        if (logUploadPolicy_ != 2 || !state.loginRequested || !isFixedNetwork(state.network.type)) return;
        // The mark is removed before the upload starts, so the upload is tried once and a failure
        // doesn't bring the wait back.
        logUploadPolicy_ = -1;
    }
    // Policy -1 sends the logs at once; passing 2 would only set the wait again.
    dravik_core_compressAndUploadLogfile(false, -1, -1, -1);
}

// The result file goes up once every expected result was written, on Wi-Fi
// or LAN while logged in; a failed upload is tried again next time.
void TransferCoordinator::runSpeedResultUpload() {
    const ConnectionState state = connection_.connectionState();
    if (speedTestUploadPolicy_ != 1 || state.regState != 2 || !state.loginRequested ||
        !isFixedNetwork(state.network.type)) {
        return;
    }
    const int expected = speedTestExpected_;
    // With 3 results expected, 2 done still waits and 3 goes on; an expected count of 0 means
    // there is nothing to send.
    if (expected <= 0 || expected > speedTestDone_) return;
    // Held until the files are removed, so that no result line is appended in between and lost.
    platform::MutexLock lock(speedResultLock_);
    const std::string path = speedResultPath();
    const std::string compressed = path + ".gz";
    if (dravik_compressFile2Gz(path, compressed) != 0) return;
    const CompanyCredentials company = credentials_.current();
    // On failure the counts, the policy and the result file stay as they are, so the next pass
    // compresses and sends the file again.
    if (files_.synUpdateCheckNetResultPath(compressed.c_str(), company.companyId.c_str(),
                                           company.companyPassword.c_str()) != 0) {
        return;
    }
    speedTestUploadPolicy_ = -1;
    speedTestExpected_ = 0;
    speedTestDone_ = 0;
    std::remove(path.c_str());
    std::remove(compressed.c_str());
}

// Other message types go straight to the file client. For a file message "a.doc" becomes
// "a.doc.rvbak" and the compressed data takes the name "a.doc", so the path given to the file
// client stays the same. Once the upload has started, dravik_process_onupload_file puts the
// original back.
int TransferCoordinator::dravik_UploadFile(std::uint32_t& clientNo, const char* url, const char* token,
                                           const char* companyId, const char* companyPwd, const char* localPath,
                                           const char* receiver, const char* domain, std::uint32_t msgType,
                                           std::uint32_t offset, std::uint32_t channelType) {
    auto upload = [&] {
        return files_.AsynUploadFile(clientNo, url, token, companyId, companyPwd, localPath, receiver, domain, msgType,
                                     offset, channelType);
    };
    if (msgType != kFileMessage) return upload();
    if (!present(localPath)) return rvcode::result(rvcode::MISSING_ARGUMENT);
    // A file message's attachment goes up compressed under its own name; the
    // original waits beside it until the upload has ended.
    const std::string name(localPath);
    const std::string kept = name + ".rvbak";
    const int renamed = std::rename(name.c_str(), kept.c_str());
    RV_TRACE("dravik_UploadFile,rename,ret=%d,old=%s,new=%s", renamed, name.c_str(), kept.c_str());
    // Nothing has been moved yet, so there is nothing to undo.
    if (renamed != 0) return kCompressFailed;
    if (dravik_compressFile2Gz(kept, name) != 0) {
        // A partly written file may hold the name; it goes first, because on some platforms a
        // rename doesn't replace an existing file.
        std::remove(name.c_str());
        std::rename(kept.c_str(), name.c_str());
        return kCompressFailed;
    }
    const int result = upload();
    // The upload didn't start, so the original is put back here instead of at the end of the
    // transfer.
    if (result != 0) {
        std::remove(name.c_str());
        std::rename(kept.c_str(), name.c_str());
    }
    return result;
}

int TransferCoordinator::dravik_process_onupload_file(std::uint32_t clientNo, int reason, std::uint32_t offset,
                                                      const _MediaThreadInfo& record) {
    RV_TRACE("dravik_process_onupload_file,clientNo=%u,reason=%d,offset=%u", clientNo, reason, offset);
    // Runs whatever the reason, since the original must return after a failed upload as well as
    // after a good one. The record's path has to be the one dravik_UploadFile was given, as the
    // ".rvbak" name is built from it.
    if (record.msgType == kFileMessage && !record.localPath.empty()) {
        std::remove(record.localPath.c_str());
        std::rename((record.localPath + ".rvbak").c_str(), record.localPath.c_str());
    }
    return 0;
}

int TransferCoordinator::dravik_process_ondownload_file(std::uint32_t clientNo, int reason, std::uint32_t offset,
                                                        const _MediaThreadInfo& record) {
    RV_TRACE("dravik_process_ondownload_file,clientNo=%u,reason=%d,offset=%u", clientNo, reason, offset);
    // A failed download keeps its own code and its file isn't touched; an unfinished file couldn't
    // be uncompressed.
    if (reason != 0 || record.msgType != kFileMessage || record.localPath.empty()) return 0;
    const std::string compressed = record.localPath + ".rvgz";
    // The download moves aside so that the uncompressed data can take the name the application
    // asked for: "a.doc" becomes "a.doc.rvgz" and is unpacked to "a.doc".
    std::rename(record.localPath.c_str(), compressed.c_str());
    if (dravik_uncompressGz2File(compressed, record.localPath) == 0) {
        std::remove(compressed.c_str());
        return 0;
    }
    // If unpacking fails, partial output is dropped and the data returns to its name as it was
    // received; the caller gets the error code in place of success.
    std::remove(record.localPath.c_str());
    std::rename(compressed.c_str(), record.localPath.c_str());
    return kUncompressFailed;
}

int TransferCoordinator::downloadFile(std::uint32_t& clientNo, const char* url, const char* token,
                                      const char* localPath, std::uint32_t offset, std::uint32_t msgType) {
    // The file arrives as stored on the server; a file message is uncompressed later, in
    // dravik_process_ondownload_file.
    return files_.AsynDownloadFile(clientNo, url, token, localPath, offset, msgType);
}

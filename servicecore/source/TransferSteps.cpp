// The core's steps around the file client: speed tests with their result
// report or result file, the log upload and its timers in the keep-alive
// step, file attachments compressed for the upload and uncompressed after
// the download, and the reports of the transfers on their way to the
// application.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>

#include "platform/foundation/Settings.h"
#include "servicecore/source/GzipFiles.h"
#include "servicecore/source/KWBClient.h"
#include "servicecore/source/ProfileRequests.h"
#include "servicecore/source/RVErrorCode.h"
#include "servicecore/source/RequestArguments.h"
#include "servicecore/source/dravikinterface.h"
#include "servicecore/source/servicecore.h"

namespace {

// Results of this file's own steps, returned where the file client gave none. A failed uncompress
// reaches the application in place of the download's reason.
constexpr int kNoEntry = 171034;
constexpr int kCompressFailed = 171036;
constexpr int kUncompressFailed = 171037;
constexpr std::uint32_t kFileMessage = 6;

// Account name for the uploads that carry no caller's own: the logs and the speed result file. The
// second argument is the value used without a setting.
std::string companyId() { return platform::Settings::shared().string("IM_FILE_COMPANY_ID", "tessaline"); }
std::string companyPassword() {
    return platform::Settings::shared().string("IM_FILE_COMPANY_PASSWORD", "tessaline-files");
}

// The one test of a network good enough for waiting uploads, shared by the deferred log upload and
// the speed result file, so that both wait for the same networks.
bool fixedNetwork(int type) { return type == NETWORK_WIFI || type == NETWORK_LAN; }

// Wall clock time, because it goes into the result line as a time stamp. It can jump when the
// device's clock is set, so it does not suit measuring durations.
long long wallClockMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

}  // namespace

std::uint32_t DravikCore::fileClientNo() { return m_serviceManage->GetClientNo(); }

// Filled from a single copy of the login data, so that the four fields are not gathered by
// separate reads.
FileAccount DravikCore::fileAccount() {
    const LoginData data = m_loginSession.data();
    return {data.userName, data.appId, data.deviceId, static_cast<int>(data.deviceKind)};
}

// The directory is joined as it stands, so it has to end in a separator for the file to lie inside
// it. The compressed twin has the same path with ".gz" added.
std::string DravikCore::speedResultPath() const { return serverFileState().fileDir + "speedResult"; }

// Replaces the whole list. An upload already running keeps the copy it took in uploadLogFiles.
void DravikCore::dravik_core_set_log_files(const LogFiles& files) {
    platform::MutexLock lock(stateLock_);
    logFiles_ = files;
}

// Policy 2 tests the given host; any other policy tests the servers of the address map that match
// the type. A return of 0 means that tests were started, or that no entry matched; the
// measurements arrive later through onCheckNetStatResult. With several servers the return value is
// that of the test started last.
int DravikCore::dravik_core_ping_server(int policy, int uploadPolicy, const std::string& clientIp, const char* host,
                                        int port, int type, int count, int timeoutMs, int intervalMs) {
    // A null host must not reach a %s, so it has its own trace without the address.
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
    // Zero and negative timeouts fall back to the general TCP connect timeout.
    if (timeoutMs < 1) timeoutMs = g_tcpConnectTimeoutMs();
    const auto kind = static_cast<std::uint32_t>(type);
    // The expected count goes up before the first test starts. A quick result compares it with the
    // finished count, and would find every expected result present too early if the tests were
    // counted as they start. For listed servers the number added has to match the tests the loop
    // below starts, or the result file goes up too early or keeps waiting.
    if (uploadPolicy == 1) {
        speedTestUploadPolicy_ = 1;
        if (policy == 2) {
            ++speedTestExpected_;
        } else {
            if (m_ServiceCoreProxyAddrMap.size() == 0) return kNoEntry;
            speedTestExpected_ += static_cast<int>(m_ServiceCoreProxyAddrMap.countOfType(kind));
        }
    }
    auto test = [&](const std::string& testHost, int testPort) {
        std::uint32_t clientNo = 0;
        const int result = m_fileClient->AsynCheckNetStat(clientNo, uploadPolicy, clientIp.c_str(), testHost.c_str(),
                                                          testPort, type == 1 ? 1 : 2, count, timeoutMs, intervalMs);
        // A test that did not start brings no result, so its place in the count is given back.
        // With three servers and one failed start the count goes from 3 to 2, and the second
        // result completes the set.
        if (result != 0 && uploadPolicy == 1) --speedTestExpected_;
        return result;
    };
    // A null host is passed on as an empty string, since std::string cannot be built from null.
    if (policy == 2) return test(host ? host : "", port);
    const ProxyAddrEntries entries = m_ServiceCoreProxyAddrMap.entries();
    if (entries.empty()) return kNoEntry;
    int result = 0;
    for (const auto& [key, entry] : entries) {
        if (kind == kServerAnyKind || entry.type == kind) result = test(entry.host, static_cast<int>(entry.port));
    }
    return result;
}

// Takes one finished test. Probe policy 2 sends the numbers to the server at once and leaves file
// and counters alone; any other policy appends a line to the result file, counts it, and tries the
// upload when the set is complete.
int DravikCore::dravik_core_process_ping_server(std::uint32_t clientNo, int reason, float lost, int averageDelay,
                                                int minDelay, int maxDelay, const _MediaThreadInfo& record) {
    const ConnectionState state = connectionState();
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
        // The loss is a fraction of the probes, and adding 0.5 rounds it to the nearest whole
        // probe. With 10 probes and a loss of 0.25 this gives 2.5 + 0.5 = 3 lost and so 7 answers.
        const auto lostProbes = static_cast<std::uint32_t>(lost * static_cast<float>(record.probeCount) + 0.5f);
        // Limits the lost probes to those sent, because the unsigned subtraction would otherwise
        // wrap to a huge number of answers.
        result.answers = result.probesSent - std::min(lostProbes, result.probesSent);
        result.averageDelay = averageDelay;
        result.minDelay = minDelay;
        result.maxDelay = maxDelay;
        std::uint32_t reportNo = 0;
        AsynIpSpeedResult(*m_serviceManage, reportNo, result);
        return 0;
    }
    const LoginData login = m_loginSession.data();
    const KWBClient::Position position = KWBClient::geographical();
    char line[512];
    std::snprintf(line, sizeof line, "%s,%s,%s,%s,%f,%f,%d,%d,%s,%d,%f,%d,%d,%d,%lld\r\n", login.appId.c_str(),
                  login.userName.c_str(), state.network.identity.netId.c_str(), record.probeText.c_str(),
                  position.latitude, position.longitude, state.network.type, state.network.subType,
                  record.probeHost.c_str(), record.probePort, static_cast<double>(lost), averageDelay, minDelay,
                  maxDelay, wallClockMs());
    RV_TRACE("dravik_core_process_ping_server,pJsonResult=%s", line);
    {
        // Keeps lines of simultaneous results whole and out of a running upload. The block ends
        // before runSpeedResultUpload is called, which takes the same lock.
        platform::MutexLock lock(speedResultLock_);
        if (std::FILE* file = std::fopen(speedResultPath().c_str(), "ab")) {
            std::fputs(line, file);
            std::fclose(file);
        }
    }
    ++speedTestDone_;
    // With 3 expected, the first and second results stop here and the third starts the upload. If
    // network or login do not allow it yet, the counters stay as they are for a later call.
    if (speedTestExpected_ <= speedTestDone_) runSpeedResultUpload();
    return 0;
}

// Compresses each named log file to a ".gz" beside it and starts its upload. The return value
// belongs to the last file with a name, and is -2 when there is none; a failure with one file does
// not stop the next.
int DravikCore::uploadLogFiles() {
    LogFiles files;
    {
        // Only the copy is made under the lock, so that compressing large files does not hold up
        // other users of the state.
        platform::MutexLock lock(stateLock_);
        files = logFiles_;
    }
    int result = -2;
    for (const std::string& file : files) {
        if (file.empty()) continue;
        const std::string compressed = file + ".gz";
        result = dravik_compressFile2Gz(file, compressed);
        // The original stays in place when compressing failed. It is removed only once its
        // compressed copy exists.
        if (result != 0) continue;
        std::remove(file.c_str());
        std::uint32_t clientNo = 0;
        result = m_fileClient->AsynUploadLogFile(clientNo, nullptr, compressed.c_str(), companyId().c_str(), "");
    }
    return result;
}

// Switching on only notes a deadline, and only a positive one; runLogDeadline acts on it later.
// Switching off cancels the deadline, closes the trace file and uploads at once, or with policy 2
// leaves the upload to runDeferredLogUpload.
int DravikCore::dravik_core_compressAndUploadLogfile(bool enable, std::int64_t level, std::int64_t policy,
                                                     std::int64_t deadline) {
    RV_TRACE("dravik_core_compressAndUploadLogfile,enable=%d,level=%lld,policy=%lld,timeOutStamp=%lld", enable ? 1 : 0,
             static_cast<long long>(level), static_cast<long long>(policy), static_cast<long long>(deadline));
    if (!enable) {
        {
            platform::MutexLock lock(stateLock_);
            logDeadline_ = -1;
            if (policy == 2) logUploadPolicy_ = 2;
        }
        // Closed before uploadLogFiles compresses and removes the log, so that nothing is still
        // being written to it.
        trace_file_close();
        if (policy == 2) return 0;
        return uploadLogFiles();
    }
    if (deadline > 0) {
        platform::MutexLock lock(stateLock_);
        logDeadline_ = deadline;
        logPolicy_ = policy;
    }
    return 0;
}

// The keep-alive step's check of the log deadline: once it has passed while a
// login is wanted, the log is switched off and uploaded.
void DravikCore::runLogDeadline() {
    std::int64_t policy;
    {
        platform::MutexLock lock(stateLock_);
        // The deadline is in seconds since 1970, as std::time gives them, and has to be passed,
        // not just reached: a deadline of 1000 runs out at 1001. Zero and -1 mean that none is
        // set.
        if (logDeadline_ <= 0 || !state_.loginRequested ||
            static_cast<std::int64_t>(std::time(nullptr)) <= logDeadline_)
            return;
        // Cleared under the same lock as the check, so that one deadline triggers one upload. The
        // lock is released before the call below, which takes it again.
        logDeadline_ = -1;
        policy = logPolicy_;
    }
    // The policy stored with the deadline decides here: 2 still waits for Wi-Fi or LAN, other
    // values upload now.
    dravik_core_compressAndUploadLogfile(false, -1, policy, -1);
}

// An upload that waits for Wi-Fi or LAN runs once the network is one.
void DravikCore::runDeferredLogUpload() {
    {
        platform::MutexLock lock(stateLock_);
        if (logUploadPolicy_ != 2 || !state_.loginRequested || !fixedNetwork(state_.network.type)) return;
        // Taken back before the upload starts, so that the next keep-alive step does not start it
        // again.
        logUploadPolicy_ = -1;
    }
    // Policy -1 rather than 2, which would only defer the upload once more.
    dravik_core_compressAndUploadLogfile(false, -1, -1, -1);
}

// The result file goes up once every expected result was written, on Wi-Fi
// or LAN while logged in; a failed upload is tried again next time.
void DravikCore::runSpeedResultUpload() {
    const ConnectionState state = connectionState();
    if (speedTestUploadPolicy_ != 1 || state.regState != 2 || !state.loginRequested ||
        !fixedNetwork(state.network.type)) {
        return;
    }
    const int expected = speedTestExpected_;
    if (expected <= 0 || expected > speedTestDone_) return;
    // Held through compressing, upload and removal. A result arriving meanwhile waits to append
    // its line, which would otherwise be deleted with the old file without having been uploaded.
    platform::MutexLock lock(speedResultLock_);
    const std::string path = speedResultPath();
    const std::string compressed = path + ".gz";
    if (dravik_compressFile2Gz(path, compressed) != 0) return;
    if (m_fileClient->synUpdateCheckNetResultPath(compressed.c_str(), companyId().c_str(), companyPassword().c_str()) !=
        0) {
        return;
    }
    // Reached only after a successful upload. The earlier returns leave counters, policy and
    // result file untouched, which is what makes the next attempt possible.
    speedTestUploadPolicy_ = -1;
    speedTestExpected_ = 0;
    speedTestDone_ = 0;
    std::remove(path.c_str());
    std::remove(compressed.c_str());
}

// Starts an upload; a file message (type 6) is first swapped for its compressed form. On any
// failure here the original is back under its own name before the method returns. After a
// successful start both files stay until dravik_process_onupload_file swaps them back.
int DravikCore::dravik_UploadFile(std::uint32_t& clientNo, const char* url, const char* token, const char* companyId,
                                  const char* companyPwd, const char* localPath, const char* receiver,
                                  const char* domain, std::uint32_t msgType, std::uint32_t offset,
                                  std::uint32_t channelType) {
    if (!present(localPath)) return static_cast<int>(rvcode::MISSING_ARGUMENT);
    auto upload = [&] {
        return m_fileClient->AsynUploadFile(clientNo, url, token, companyId, companyPwd, localPath, receiver, domain,
                                            msgType, offset, channelType);
    };
    if (msgType != kFileMessage) return upload();
    // A file message's attachment goes up compressed under its own name; the
    // original waits beside it until the upload has ended.
    const std::string name(localPath);
    // For "a.txt" the original becomes "a.txt.rvbak" and the compressed data takes the name
    // "a.txt", so the file client is given the same path as for an uncompressed file.
    const std::string kept = name + ".rvbak";
    const int renamed = std::rename(name.c_str(), kept.c_str());
    RV_TRACE("dravik_UploadFile,rename,ret=%d,old=%s,new=%s", renamed, name.c_str(), kept.c_str());
    if (renamed != 0) return kCompressFailed;
    if (dravik_compressFile2Gz(kept, name) != 0) {
        // A partly written compressed file may lie under the original's name, so it is removed
        // before the original moves back.
        std::remove(name.c_str());
        std::rename(kept.c_str(), name.c_str());
        return kCompressFailed;
    }
    const int result = upload();
    // The upload did not start, so the files are swapped back here instead of waiting for its end.
    if (result != 0) {
        std::remove(name.c_str());
        std::rename(kept.c_str(), name.c_str());
    }
    return result;
}

// Undoes the swap of dravik_UploadFile whatever the reason is, since the original has to return
// after a failed upload as well as after a successful one.
int DravikCore::dravik_process_onupload_file(std::uint32_t clientNo, int reason, std::uint32_t offset,
                                             const _MediaThreadInfo& record) {
    RV_TRACE("dravik_process_onupload_file,clientNo=%u,reason=%d,offset=%u", clientNo, reason, offset);
    if (record.msgType == kFileMessage && !record.localPath.empty()) {
        std::remove(record.localPath.c_str());
        std::rename((record.localPath + ".rvbak").c_str(), record.localPath.c_str());
    }
    return 0;
}

// Uncompresses a completely downloaded file message in place; failed downloads and other message
// types are left as they are. If uncompressing fails, the data goes back to its path as received
// and the result is kUncompressFailed.
int DravikCore::dravik_process_ondownload_file(std::uint32_t clientNo, int reason, std::uint32_t offset,
                                               const _MediaThreadInfo& record) {
    RV_TRACE("dravik_process_ondownload_file,clientNo=%u,reason=%d,offset=%u", clientNo, reason, offset);
    if (reason != 0 || record.msgType != kFileMessage || record.localPath.empty()) return 0;
    // Source and target of the uncompressing cannot share a path, so "a.txt" moves to "a.txt.rvgz"
    // and the plain content is written to "a.txt".
    const std::string compressed = record.localPath + ".rvgz";
    std::rename(record.localPath.c_str(), compressed.c_str());
    if (dravik_uncompressGz2File(compressed, record.localPath) == 0) {
        std::remove(compressed.c_str());
        return 0;
    }
    // Clears away whatever the failed attempt wrote before the received file takes its name back.
    std::remove(record.localPath.c_str());
    std::rename(compressed.c_str(), record.localPath.c_str());
    return kUncompressFailed;
}

int DravikCore::downloadFile(std::uint32_t& clientNo, const char* url, const char* token, const char* localPath,
                             std::uint32_t offset, std::uint32_t msgType) {
    return m_fileClient->AsynDownloadFile(clientNo, url, token, localPath, offset, msgType);
}

// The original file is restored before the application hears of the end, so that its callback
// finds the attachment under its usual path.
void DravikCore::onUploadFileResult(std::uint32_t clientNo, int reason, std::uint32_t offset,
                                    const _MediaThreadInfo& record) {
    dravik_core_process_fileserver_state(clientNo, reason);
    dravik_process_onupload_file(clientNo, reason, offset, record);
    if (m_callbacks.onUploadFile) m_callbacks.onUploadFile(clientNo, static_cast<std::uint32_t>(reason), offset);
}

void DravikCore::onUploadLogFileResult(std::uint32_t clientNo, int reason) {
    dravik_core_process_fileserver_state(clientNo, reason);
    if (m_callbacks.onUploadLogFile) m_callbacks.onUploadLogFile(clientNo, static_cast<std::uint32_t>(reason));
}

// Uncompressing comes before the callback, so the application is told of success only when the
// plain file is in place.
void DravikCore::onDownloadFileResult(std::uint32_t clientNo, int reason, std::uint32_t offset,
                                      const _MediaThreadInfo& record) {
    if (reason == filecode::CONNECT_FAILED) dravik_core_process_lvsserver_state("127.0.0.1", 0);
    const int step = dravik_process_ondownload_file(clientNo, reason, offset, record);
    if (m_callbacks.onDownloadFile) {
        // The step fails only when the download's reason was 0, so putting it first hides no
        // download error. A good download that cannot be uncompressed is reported as 171037.
        m_callbacks.onDownloadFile(clientNo, static_cast<std::uint32_t>(step != 0 ? step : reason), offset);
    }
}

// The core deals with the downloaded server file first, so that its own handling is done when the
// application is notified.
void DravikCore::onDownloadServerFileResult(std::uint32_t clientNo, int reason, std::uint32_t offset,
                                            const _MediaThreadInfo& record) {
    dravik_core_process_fileserver_state(clientNo, reason);
    dravik_core_process_ondownload_serverfile(clientNo, reason, offset, record);
    if (m_callbacks.onDownloadServerFile) {
        m_callbacks.onDownloadServerFile(clientNo, static_cast<std::uint32_t>(reason), offset);
    }
}

void DravikCore::onFileProgress(std::uint32_t clientNo, std::uint32_t done, std::uint32_t total) {
    if (m_callbacks.onFileProgress) m_callbacks.onFileProgress(clientNo, done, total);
}

void DravikCore::onCheckNetStatResult(float lost, std::uint32_t clientNo, int reason, int averageDelay, int minDelay,
                                      int maxDelay, const _MediaThreadInfo& record) {
    dravik_core_process_ping_server(clientNo, reason, lost, averageDelay, minDelay, maxDelay, record);
}

#pragma once
// The service core's transfers with the file servers: the speed tests the
// service orders, with their report or their result file and its upload;
// the log upload the service orders, with its deadline and its wait for
// Wi-Fi or LAN; file attachments compressed for the upload and uncompressed
// after the download. The timers of the log and the result upload run in the
// core's keep-alive step.
//
// Thread rule: any thread. Orders arrive on the response thread, the timers
// on the request thread, the ends of transfers on the file client's transfer
// threads and the application's transfers on its own. The log state is under
// the coordinator's lock, the speed-test counts are atomic, and the result
// file is written and uploaded under its own lock; no lock is held while
// calling out, except that the result file's lock spans its upload.

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

#include "platform/foundation/ThreadAnnotations.h"
#include "servicecore/source/CoreCallbacks.h"

class CoreConnection;
class FileClient;
class FileCredentials;
class LoginSession;
class RVserviceManage;
class ServerAddressBook;
struct _MediaThreadInfo;

// The three log files of a log upload: the trace file, the crash log and
// the file of the further text of setTraceFlag.
using LogFiles = std::array<std::string, 3>;

class TransferCoordinator {
public:
    TransferCoordinator(FileClient& files, ServerAddressBook& addresses, CoreConnection& connection,
                        RVserviceManage& manage, LoginSession& session, FileCredentials& credentials,
                        std::function<GeoPosition()> position);
    TransferCoordinator(const TransferCoordinator&) = delete;
    TransferCoordinator& operator=(const TransferCoordinator&) = delete;

    // Speed tests: of one server (policy 2) or of the list's servers of a
    // kind; their results go to the service (upload policy other than 1) or
    // to the result file, which goes up once every result was written.
    int dravik_core_ping_server(int policy, int uploadPolicy, const std::string& clientIp, const char* host, int port,
                                int type, int count, int timeoutMs, int intervalMs);
    int dravik_core_process_ping_server(std::uint32_t clientNo, int reason, float lost, int averageDelay, int minDelay,
                                        int maxDelay, const _MediaThreadInfo& record);
    // The result file of the speed tests ("speedResult" beside the address
    // list) and the counts of results expected and written.
    std::string speedResultPath() const;
    int m_speedTestExpected() const { return speedTestExpected_.load(); }
    int m_speedTestDone() const { return speedTestDone_.load(); }

    void dravik_core_set_log_files(const LogFiles& files) EXCLUDES(lock_);
    // A log order: switched off, the trace log file is closed and the logs
    // go up (at once, or once on Wi-Fi or LAN for policy 2); switched on with
    // a deadline, the log is switched off once it has passed. 0, or the last
    // upload's code.
    int dravik_core_compressAndUploadLogfile(bool enable, std::int64_t level, std::int64_t policy,
                                             std::int64_t deadline) EXCLUDES(lock_);
    // The keep-alive step's timers: the log deadline, the upload that waits
    // for Wi-Fi or LAN, the result file's upload.
    void runTimers();

    // The application's attachments: a file message (type 6) goes up
    // compressed and comes down uncompressed.
    int dravik_UploadFile(std::uint32_t& clientNo, const char* url, const char* token, const char* companyId,
                          const char* companyPwd, const char* localPath, const char* receiver, const char* domain,
                          std::uint32_t msgType, std::uint32_t offset, std::uint32_t channelType);
    int downloadFile(std::uint32_t& clientNo, const char* url, const char* token, const char* localPath,
                     std::uint32_t offset, std::uint32_t msgType);
    int dravik_process_onupload_file(std::uint32_t clientNo, int reason, std::uint32_t offset,
                                     const _MediaThreadInfo& record);
    // 0, or the code that replaces the download's own.
    int dravik_process_ondownload_file(std::uint32_t clientNo, int reason, std::uint32_t offset,
                                       const _MediaThreadInfo& record);

private:
    void runLogDeadline() EXCLUDES(lock_);
    void runDeferredLogUpload() EXCLUDES(lock_);
    void runSpeedResultUpload() EXCLUDES(speedResultLock_);
    int uploadLogFiles() EXCLUDES(lock_);

    FileClient& files_;
    ServerAddressBook& addresses_;
    CoreConnection& connection_;
    RVserviceManage& manage_;
    LoginSession& session_;
    FileCredentials& credentials_;
    const std::function<GeoPosition()> position_;

    platform::Mutex lock_;
    // When a log switched on by the service is switched off again (-1 none).
    std::int64_t logDeadline_ GUARDED_BY(lock_) = -1;
    std::int64_t logPolicy_ GUARDED_BY(lock_) = -1;
    // 2: the log upload waits for Wi-Fi or LAN (-1 none).
    std::int64_t logUploadPolicy_ GUARDED_BY(lock_) = -1;
    LogFiles logFiles_ GUARDED_BY(lock_);

    // The speed tests whose results go to the result file.
    std::atomic<int> speedTestUploadPolicy_{-1};
    std::atomic<int> speedTestExpected_{0};
    std::atomic<int> speedTestDone_{0};
    platform::Mutex speedResultLock_;  // appending a line, uploading the file
};

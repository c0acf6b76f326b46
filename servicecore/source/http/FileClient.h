#pragma once
// The file client of the service core: moves files between the device and
// the service's file servers over plain HTTP/1.1, outside the IM connection.
// Attachment upload and download with resume and progress, the trace log
// upload, the server-address file download, the speed measurement against a
// probe server and the upload of its result file.
//
// Every transfer but the result upload is asynchronous: the request is
// checked, stored under a fresh client number in the transfer table and run
// on a thread of its own, which reports exactly once to the owner and then
// removes its record. Clearing the table (or the running flag) stops a
// transfer at its next chunk with 171259. The destructor clears the table
// and joins every transfer thread: nothing of the client outlives it.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/foundation/ThreadAnnotations.h"
#include "tcp/exosip/source/os_thread.h"

namespace filecode {
inline constexpr int BAD_REQUEST = 171250;
inline constexpr int CONNECT_FAILED = 171251;
inline constexpr int UPLOAD_STATUS = 171252;
inline constexpr int UPLOAD_REPLY_NOT_JSON = 171253;
inline constexpr int NUMBER_TAKEN = 171255;
inline constexpr int NO_RECORD = 171256;
inline constexpr int FILE_OPEN_FAILED = 171257;
inline constexpr int HEAD_WRITE_FAILED = 171258;
inline constexpr int STOPPED = 171259;
inline constexpr int SEND_FAILED = 171260;
inline constexpr int HEAD_WITHOUT_END = 171261;
inline constexpr int HEAD_TOO_LONG = 171262;
inline constexpr int NO_HEAD = 171263;
inline constexpr int IDLE_LIMIT = 171264;
inline constexpr int OFFSET_NOT_BELOW_SIZE = 171265;
inline constexpr int RESUMED_BEYOND_OFFSET = 171266;
}  // namespace filecode

enum class TransferKind { Upload, Download, LogUpload, ServerFile, CheckNetStat };

// One transfer. Texts are cut to their field's width minus one.
struct _MediaThreadInfo {
    TransferKind kind = TransferKind::Upload;
    std::uint32_t channelType = 0;
    std::uint32_t msgType = 0;
    std::uint32_t version = 0;
    std::uint32_t offset = 0;
    std::uint32_t reserved = 0;
    std::string url;         // 512
    std::string companyId;   // 256
    std::string companyPwd;  // 256
    std::string token;       // 256
    std::string localPath;   // 512
    std::string domain;      // 512
    std::string receiver;    // 128
    std::string probeHost;   // 32
    std::string probeText;   // 32
    int probePort = 0;
    int probeProtocol = 0;  // 1 TCP, else UDP
    int probeCount = 0;
    int probeTimeoutMs = 0;
    int probeIntervalMs = 0;
    std::uint64_t startTimeMs = 0;
    int probePolicy = 0;
    int running = 1;
};

// The signed-in account the uploads describe themselves with.
struct FileAccount {
    std::string userName;
    std::string appId;
    std::string deviceNo;
    int deviceType = 0;
};

// What the client needs of its owner: client numbers, the account, and the
// report hooks. Reports run on the transfer threads.
class FileClientOwner {
public:
    virtual ~FileClientOwner() = default;
    virtual std::uint32_t fileClientNo() = 0;
    virtual FileAccount fileAccount() = 0;
    virtual void onUploadFileResult(std::uint32_t clientNo, int reason, std::uint32_t offset,
                                    const _MediaThreadInfo& record) = 0;
    virtual void onUploadLogFileResult(std::uint32_t clientNo, int reason) = 0;
    virtual void onDownloadFileResult(std::uint32_t clientNo, int reason, std::uint32_t offset,
                                      const _MediaThreadInfo& record) = 0;
    virtual void onDownloadServerFileResult(std::uint32_t clientNo, int reason, std::uint32_t offset,
                                            const _MediaThreadInfo& record) = 0;
    virtual void onFileProgress(std::uint32_t clientNo, std::uint32_t done, std::uint32_t total) = 0;
    virtual void onCheckNetStatResult(float lost, std::uint32_t clientNo, int reason, int averageDelay, int minDelay,
                                      int maxDelay, const _MediaThreadInfo& record) = 0;
};

struct FileServerAddress {
    std::string host;
    int port = 0;
};

// Limits of the transfers; tests shorten them.
struct FileClientLimits {
    int idleLimitMs = 30000;       // a download without data this long fails (171264)
    int receiveWaitMs = 1000;      // one wait for data before the stop flag is checked
    int connectTimeoutMs = 10000;  // a connect that takes longer fails (171251)
    int responseWaitMs = 30000;    // an upload reply that takes longer is taken as missing
};

class FileClient {
public:
    static constexpr std::size_t kChunkBytes = 10240;

    explicit FileClient(FileClientOwner& owner, FileClientLimits limits = {});
    ~FileClient();
    FileClient(const FileClient&) = delete;
    FileClient& operator=(const FileClient&) = delete;

    // Stops every transfer and joins its thread; requests after it start
    // nothing (171259). The destructor does the same.
    void Shutdown();

    void SetFileServer(const std::string& host, int port);
    FileServerAddress FileServer() const;
    void SetDownloadServer(const std::string& host, int port);
    FileServerAddress DownloadServer() const;

    // Each returns 0 and writes the client number, or an error code and
    // starts nothing.
    int AsynUploadFile(std::uint32_t& clientNo, const char* url, const char* token, const char* companyId,
                       const char* companyPwd, const char* localPath, const char* receiver, const char* domain,
                       std::uint32_t msgType, std::uint32_t offset, std::uint32_t channelType);
    int AsynDownloadFile(std::uint32_t& clientNo, const char* url, const char* token, const char* localPath,
                         std::uint32_t offset, std::uint32_t msgType);
    int AsynUploadLogFile(std::uint32_t& clientNo, const char* url, const char* localPath, const char* companyId,
                          const char* ignored);
    int AsynDownloadServerFile(std::uint32_t& clientNo, const char* url, const char* token, const char* companyId,
                               const char* localPath, std::uint32_t offset, std::uint32_t version,
                               std::uint32_t fileType, std::uint32_t reserved);
    int AsynCheckNetStat(std::uint32_t& clientNo, int probePolicy, const char* probeText, const char* probeHost,
                         int probePort, int probeProtocol, int probeCount, int probeTimeoutMs, int probeIntervalMs);
    // Synchronous upload of a speed-measurement result file: the result.
    int synUpdateCheckNetResultPath(const char* localPath, const char* companyId, const char* ignored);

    // The transfer table: a copy of a record, whether it may go on, and its
    // removal (which stops the transfer at its next check).
    bool GetRecord(std::uint32_t clientNo, _MediaThreadInfo& record) const;
    bool Running(std::uint32_t clientNo) const;
    void Cancel(std::uint32_t clientNo);
    void ClearTransfers();
    std::size_t TransferCount() const;

    // Used by the transfer workers.
    FileClientOwner& owner() { return owner_; }
    const FileClientLimits& limits() const { return limits_; }
    void removeRecord(std::uint32_t clientNo);

private:
    int start(std::uint32_t& clientNo, _MediaThreadInfo record);
    void run(std::uint32_t clientNo, TransferKind kind);
    // A transfer whose record went before its thread read it: 171256 to the
    // owner, except for an attachment upload, which ends without a report.
    void reportMissingRecord(std::uint32_t clientNo, TransferKind kind);
    void joinFinished() EXCLUDES(threadLock_);

    FileClientOwner& owner_;
    const FileClientLimits limits_;

    mutable platform::Mutex tableLock_;
    std::map<std::uint32_t, _MediaThreadInfo> table_ GUARDED_BY(tableLock_);

    mutable platform::Mutex serverLock_;
    FileServerAddress fileServer_ GUARDED_BY(serverLock_);
    FileServerAddress downloadServer_ GUARDED_BY(serverLock_);

    platform::Mutex threadLock_;
    std::map<std::uint32_t, RVThread> threads_ GUARDED_BY(threadLock_);
    std::vector<std::uint32_t> finished_ GUARDED_BY(threadLock_);
    bool stopping_ GUARDED_BY(threadLock_) = false;

public:
    // Held by an interactive upload (message types 1 to 3) for its whole run.
    platform::Mutex interactiveUploadLock;
};

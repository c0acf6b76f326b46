#pragma once
// The service core object: owns the transport, the request manager, the call
// state machine (with its media layer) and the login session, and keeps the
// connection state:
// network type with its keep-alive interval and connect time-out, whether a
// login is wanted, whether the connection is authenticated, and the automatic
// re-login with its guards. Login results and pushed auth states pass through
// it before the application hears of them.
//
// The connection state changes under one lock, so that values that belong
// together (the registration state with the re-login's number and start,
// the auth state with the login wish and the intervals in force) are always
// seen together. The core never calls out while it holds that lock.

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/foundation/ThreadAnnotations.h"
#include "servicecore/source/LoginSession.h"
#include "servicecore/source/NetworkTypes.h"
#include "servicecore/source/ProxyAddrMap.h"
#include "servicecore/source/RVserviceManage.h"
#include "servicecore/source/ResultSlots.h"
#include "servicecore/source/ServiceEvents.h"
#include "servicecore/source/call/CallActionInterface.h"
#include "servicecore/source/call/CallClock.h"
#include "servicecore/source/call/CallCoreLink.h"
#include "servicecore/source/http/FileClient.h"

class MediaLayer;
class TransportBlock;
struct AuthStep;

// The core's own callback table: the entries through which the core passes
// each event on, after its own step. The flat interface fills them with
// trampolines that forward to the application's slots.
struct DravikCoreCallbacks {
    std::function<void(std::uint32_t clientNo, std::uint32_t reason, const char* json)> onConnect;
    std::function<void(std::uint32_t clientNo, std::uint32_t reason)> onLogOut;
    std::function<void(std::uint32_t clientNo, std::uint32_t reason, const char* json)> onSyncMessage;
    std::function<void(std::uint32_t clientNo, std::uint32_t reason)> onSendMessage;
    std::function<void(std::uint64_t version, const char* json)> onReceiveMessage;
    std::function<void(std::uint64_t version)> onReceiveMessageVersion;
    std::function<void(std::uint64_t* version)> onGetMessageVersion;
    std::function<void(std::uint32_t enable, std::int32_t level, std::int32_t policy, std::int64_t deadline)>
        onReceiveServerEnableTrace;

    // Profile, customer-service, group and meeting results and pushes; the
    // replies without a step of the core by slot.
    std::array<std::function<void(std::uint32_t clientNo, std::uint32_t reason)>, kResultSlotCount> results;
    std::array<std::function<void(std::uint32_t clientNo, std::uint32_t reason, const char* text)>,
               kTextResultSlotCount>
        textResults;
    std::function<void(std::uint32_t clientNo, std::uint32_t reason, std::uint64_t version)> onSetPersonInfo;
    std::function<void(std::uint64_t version, const char* json)> onReceiveZkqMessage;
    std::function<void(std::uint32_t event, const char* json)> onReceiveZkqCmdMessage;
    std::function<void(std::uint32_t kind, const char* json)> onReceiveMultimediaMeetingMessage;

    // Calls.
    std::function<void(std::int32_t callType, const char* callId, const char* caller)> onIncomingCallReceived;
    std::function<void(const char* callId)> onCallProceeding;
    std::function<void(const char* callId)> onCallAlerting;
    std::function<void(const char* callId)> onCallAnswered;
    std::function<void(const char* callId, std::uint32_t reason)> onCallReleased;
    std::function<void(const char* callId, char digit)> onDtmfReceived;

    // File transfers and the load balancer chosen from the address list.
    std::function<void(std::uint32_t clientNo, std::uint32_t reason, std::uint32_t offset)> onUploadFile;
    std::function<void(std::uint32_t clientNo, std::uint32_t reason)> onUploadLogFile;
    std::function<void(std::uint32_t clientNo, std::uint32_t reason, std::uint32_t offset)> onDownloadFile;
    std::function<void(std::uint32_t clientNo, std::uint32_t reason, std::uint32_t offset)> onDownloadServerFile;
    std::function<void(std::uint32_t clientNo, std::uint32_t done, std::uint32_t total)> onFileProgress;
    std::function<void(const char* host, std::int32_t port)> onChoiceLvsIP;
};

// What the core's call layer runs on: its media layer (each core its own)
// and the clock of its call timers.
struct CallEnvironment {
    std::shared_ptr<MediaLayer> media;
    std::shared_ptr<CallClock> clock = std::make_shared<SteadyCallClock>();
};

// The files of the server address list: the list, its directory (up to the
// last "/", else "./") and the state of a download of a newer list.
struct ServerFileState {
    std::string fileName;
    std::string fileDir = "./";
    std::uint32_t xmlVersion = 0;
    std::string tmpName;
    std::uint32_t downloadClientNo = 0;
    int retries = 0;
};

// The three log files of a log upload: the trace file, the crash log and
// the file of the further text of setTraceFlag.
using LogFiles = std::array<std::string, 3>;

// The local IP and network id of the current network.
struct NetworkIdentity {
    std::string ip;
    std::string netId;
};

// The network as the application last described it; the flat interface
// keeps it while no core exists and hands it to the next core.
struct NetworkSettings {
    int type = NETWORK_3G;
    int subType = 0;
    NetworkIdentity identity;
};

// The connection state of the core, as one consistent reading.
struct ConnectionState {
    bool loginRequested = false;  // the application wants a login
    bool authenticated = false;   // the connection may be kept and re-established
    // 0 idle, 1 a (re-)login in progress, 2 logged in, 3 lost, re-login due.
    int regState = 0;
    std::uint32_t reloginClientNo = 0;  // the number of the last automatic re-login
    std::int64_t reloginStartSeconds = 0;
    NetworkSettings network;
    // The connector the next re-login moves to (empty host: none).
    ChosenServer pendingConnector;
    // The values in force.
    int keepAliveIntervalMs = 60000;
    int tcpConnectTimeoutMs = 10000;
};

class DravikCore : public RVserviceManageOwner, public ServiceEvents, public CallCoreLink, public FileClientOwner {
public:
    static constexpr int g_reloginKeepAliveMs = 10000;

    DravikCore(DravikCoreCallbacks callbacks, CallEnvironment calls, const NetworkSettings& network = {},
               FileClientLimits fileLimits = {});
    // Stops the file transfers, the call layer, the worker threads and the
    // transport and joins them: nothing the core owns calls back after it is
    // gone.
    ~DravikCore() override;
    DravikCore(const DravikCore&) = delete;
    DravikCore& operator=(const DravikCore&) = delete;

    // Starts the transport and the request and response threads: 0, or the
    // transport's code.
    int Start();
    // Stops the call layer (its calls end without a word), then the worker
    // threads (every request still waiting gets its answer), then the
    // transport. A second call does nothing.
    void APICall();

    RVserviceManage& serviceManage() { return *m_serviceManage; }
    LoginSession& loginSession() { return m_loginSession; }
    CallActionInterface& callAction() { return *m_callAction; }
    TransportBlock& transport() { return *m_transport; }
    FileClient& fileClient() { return *m_fileClient; }
    ProxyAddrMap& proxyAddrMap() { return m_ServiceCoreProxyAddrMap; }
    ServerFileState serverFileState() const;

    // Connector address and SDK version of the logins; a file server too
    // when fileHost is not empty. Both join the address list.
    int setServiceAddress(const std::string& sdkVersion, const std::string& host, int port,
                          const std::string& fileHost = {}, int filePort = 0);

    // Forwarders of the flat interface.
    int login(std::uint32_t& clientNo, const char* userName, const char* secret, const char* appId, int authType,
              std::uint32_t deviceKind, const char* deviceId, int networkType, int mode, const char* timestamp);
    int logout(std::uint32_t& clientNo);
    int sendTextMessage(std::uint32_t& clientNo, std::uint32_t msgType, const char* receiver, const char* content,
                        const char* userData, const char* fileName);
    int syncMessage(std::uint32_t& clientNo, const char* versions);

    // The connection state, and its values by the names other code knows.
    ConnectionState connectionState() const;
    bool g_bLoginRequested() const { return connectionState().loginRequested; }
    bool g_bAuthState() const { return connectionState().authenticated; }
    int g_NetworkType() const { return connectionState().network.type; }
    int g_keepAliveIntervalMs() const { return connectionState().keepAliveIntervalMs; }
    int g_tcpConnectTimeoutMs() const { return connectionState().tcpConnectTimeoutMs; }
    std::uint32_t g_reloginClientNo() const { return connectionState().reloginClientNo; }
    int m_regState() const { return connectionState().regState; }

    // Connection state operations.
    int dravik_core_reinit_network(int minimumIntervalSeconds) override;
    void dravik_core_pause_network();
    void dravik_core_send_keep_alive();
    int dravik_core_keep_alive(int kind) override;
    void dravik_core_iphoneFrontToBack();
    void dravik_core_set_network_type(int type, int subType, const char* localIp, const char* netId, bool force);
    void dravik_core_set_keepalive_interval(int type, int seconds);
    void dravik_core_set_tcp_connect_timeout(int type, int milliseconds);
    void dravik_core_set_login_requested(bool value);
    void dravik_core_set_auth_state(bool value);
    void dravik_core_set_reg_state(int value);
    // Decides on the session after a login result or a pushed auth state;
    // true when the application is to hear of it.
    bool dravik_core_process_auth_state(std::uint32_t clientNo, std::uint32_t reason, int authState, const char* json);
    // Counts a delivered push and confirms the application's stored version
    // every m_msgVersionConfirmEvery pushes. The queueing result, or 0.
    int dravik_core_confirm_message_version();
    // A log order: switched off, the trace log file is closed; switched on
    // with a deadline, the log is switched off once it has passed (checked by
    // the keep-alive step). 0.
    int dravik_core_compressAndUploadLogfile(bool enable, std::int64_t level, std::int64_t policy,
                                             std::int64_t deadline);

    // The server address list (ServerAddressSteps.cpp).
    int dravik_core_set_ServerArr(const char* path, const char* sdkVersion);
    int dravik_core_set_ServerArr_policy(int policy, std::uint32_t type);
    int dravik_core_read_serverxml(const std::string& path, std::uint32_t& version);
    int dravik_core_write_serverxml(const std::string& path);
    int dravik_core_write_serverxml_with_backup();
    void dravik_core_change_auth_ip(const std::string& host, int port, int type);
    // An IpTransfer order: the address joins the list under its kind; a
    // connector with policy 1 is moved to at once, else at the next re-login.
    int dravik_core_chang_connetcted_tcp(const std::string& host, int port, int policy, int type);
    // Fetches a newer address list into the ".tmp" file (url null: the
    // default download address); nothing when the version is the one loaded.
    int dravik_core_download_serverfile(std::uint32_t version, const char* url, int relogin);
    int dravik_core_process_ondownload_serverfile(std::uint32_t clientNo, int reason, std::uint32_t offset,
                                                  const _MediaThreadInfo& record);
    int dravik_core_process_fileserver_state(std::uint32_t clientNo, int reason);
    int dravik_core_process_lvsserver_state(const char* host, int port);
    // After a failed send: the next connector, and a newer list once every
    // connector was tried.
    void dravik_core_connector_failover();
    void dravik_core_set_file_retries(int retries);

    // Speed tests, log upload and attachments (TransferSteps.cpp).
    int dravik_core_ping_server(int policy, int uploadPolicy, const std::string& clientIp, const char* host, int port,
                                int type, int count, int timeoutMs, int intervalMs);
    int dravik_core_process_ping_server(std::uint32_t clientNo, int reason, float lost, int averageDelay, int minDelay,
                                        int maxDelay, const _MediaThreadInfo& record);
    void dravik_core_set_log_files(const LogFiles& files);
    int dravik_UploadFile(std::uint32_t& clientNo, const char* url, const char* token, const char* companyId,
                          const char* companyPwd, const char* localPath, const char* receiver, const char* domain,
                          std::uint32_t msgType, std::uint32_t offset, std::uint32_t channelType);
    int dravik_process_onupload_file(std::uint32_t clientNo, int reason, std::uint32_t offset,
                                     const _MediaThreadInfo& record);
    int dravik_process_ondownload_file(std::uint32_t clientNo, int reason, std::uint32_t offset,
                                       const _MediaThreadInfo& record);
    int downloadFile(std::uint32_t& clientNo, const char* url, const char* token, const char* localPath,
                     std::uint32_t offset, std::uint32_t msgType);
    // The result file of the speed tests ("speedResult" beside the address
    // list) and the counts of results expected and written.
    std::string speedResultPath() const;
    int m_speedTestExpected() const { return speedTestExpected_.load(); }
    int m_speedTestDone() const { return speedTestDone_.load(); }

    // FileClientOwner: the reports of the file client, on its threads.
    std::uint32_t fileClientNo() override;
    FileAccount fileAccount() override;
    void onUploadFileResult(std::uint32_t clientNo, int reason, std::uint32_t offset,
                            const _MediaThreadInfo& record) override;
    void onUploadLogFileResult(std::uint32_t clientNo, int reason) override;
    void onDownloadFileResult(std::uint32_t clientNo, int reason, std::uint32_t offset,
                              const _MediaThreadInfo& record) override;
    void onDownloadServerFileResult(std::uint32_t clientNo, int reason, std::uint32_t offset,
                                    const _MediaThreadInfo& record) override;
    void onFileProgress(std::uint32_t clientNo, std::uint32_t done, std::uint32_t total) override;
    void onCheckNetStatResult(float lost, std::uint32_t clientNo, int reason, int averageDelay, int minDelay,
                              int maxDelay, const _MediaThreadInfo& record) override;

    // Transport callbacks.
    void on_server_core_ConnectErr(int reason, const std::string& address, int port, int authType);
    void on_server_core_ConnectOK(const std::string& remoteIp, int remotePort, const std::string& localIp);
    void on_server_core_keep_alive_relogin();
    void dravik_core_reinit_network_resulst_process();

    // RVserviceManageOwner
    void onConnectorState(std::uint32_t clientNo, std::uint32_t code) override;
    void onIncomingCallFrame(const std::uint8_t* frame, std::size_t length) override;
    void onCallEvent(int event, const std::string& callId) override;

    // ServiceEvents: the core's step, then the application's slot.
    void onConnect(std::uint32_t clientNo, std::uint32_t reason, int authState, const char* json) override;
    void onLogOut(std::uint32_t clientNo, std::uint32_t reason) override;
    void onSendMessage(std::uint32_t clientNo, std::uint32_t reason) override;
    void onSyncMessage(std::uint32_t clientNo, std::uint32_t reason, const char* json) override;
    void onReceiveMessage(std::uint64_t version, const char* json) override;
    void onReceiveMessageVersion(std::uint64_t version) override;
    void onReceiveServerEnableTrace(const wire::TraceOrder& order) override;
    void onConfirmEvery(int lots) override;
    void onLocalAccount(const std::string& userName) override;
    void onResult(ResultSlot slot, std::uint32_t clientNo, std::uint32_t reason) override;
    void onTextResult(TextResultSlot slot, std::uint32_t clientNo, std::uint32_t reason, const char* text) override;
    void onSetPersonInfo(std::uint32_t clientNo, std::uint32_t reason, std::uint64_t version) override;
    void onReceiveZkqMessage(std::uint64_t version, const char* json) override;
    void onReceiveZkqCmdMessage(std::uint32_t event, const char* json) override;
    void onReceiveMultimediaMeetingMessage(std::uint32_t kind, const char* json) override;
    void onTransferOrder(const TransferOrder& order) override;
    void onSpeedTestOrder(const SpeedTestOrder& order) override;
    void onAddressFileOrder(const wire::AddressFileNotice& notice) override;
    void onTransferAddress(const std::string& host, std::uint32_t port, std::uint32_t kind) override;
    void onTransferAddressesDone() override;

    // CallCoreLink: the call layer's frames and wake-up, and the
    // application's call callbacks.
    std::uint32_t GetClientNo() override;
    int PutReqMessage(const ReqMessage& record) override;
    int tool_call_select(long seconds, long microseconds) override;
    void tool_call_wakeup() override;
    void onIncomingCallReceived(int callType, const std::string& callId, const std::string& caller) override;
    void onCallProceeding(const std::string& callId) override;
    void onCallAlerting(const std::string& callId) override;
    void onCallAnswered(const std::string& callId) override;
    void onCallReleased(const std::string& callId, std::uint32_t reason) override;
    void onDtmfReceived(const std::string& callId, char digit) override;

    std::atomic<bool> m_encryptEnabled{false};
    // The confirmation of pushed messages; touched only on the response
    // thread (and before the core starts).
    std::uint64_t m_msgVersion = 0;
    int m_msgVersionCount = 0;
    int m_msgVersionConfirmEvery = 10;

private:
    void applyKeepAlive() REQUIRES(stateLock_);
    void applyConnectTimeout() REQUIRES(stateLock_);
    void setKeepAliveInterval(int milliseconds) REQUIRES(stateLock_);
    void runLogDeadline();
    void runDeferredLogUpload();
    void runSpeedResultUpload();
    void announceLvs(const ChosenServer& chosen);
    int uploadLogFiles();

    DravikCoreCallbacks m_callbacks;
    std::unique_ptr<TransportBlock> m_transport;
    std::unique_ptr<RVserviceManage> m_serviceManage;
    std::unique_ptr<CallActionInterface> m_callAction;
    LoginSession m_loginSession;
    ProxyAddrMap m_ServiceCoreProxyAddrMap;
    std::unique_ptr<FileClient> m_fileClient;
    bool m_transportStarted = false;  // start and stop run on the owner's thread
    std::atomic<bool> m_stopping{false};

    mutable platform::Mutex stateLock_;
    ConnectionState state_ GUARDED_BY(stateLock_);
    // Per network type 0 to 6; type 0's keep-alive is the paused interval.
    std::array<int, 7> keepAliveMs_ GUARDED_BY(stateLock_);
    std::array<int, 7> connectTimeoutMs_ GUARDED_BY(stateLock_);
    // When a log switched on by the service is switched off again (-1 none).
    std::int64_t logDeadline_ GUARDED_BY(stateLock_) = -1;
    std::int64_t logPolicy_ GUARDED_BY(stateLock_) = -1;
    // 2: the log upload waits for Wi-Fi or LAN (-1 none).
    std::int64_t logUploadPolicy_ GUARDED_BY(stateLock_) = -1;
    LogFiles logFiles_ GUARDED_BY(stateLock_);

    mutable platform::Mutex serverFileLock_;
    ServerFileState serverFile_ GUARDED_BY(serverFileLock_);

    // The speed tests whose results go to the result file.
    std::atomic<int> speedTestUploadPolicy_{-1};
    std::atomic<int> speedTestExpected_{0};
    std::atomic<int> speedTestDone_{0};
    platform::Mutex speedResultLock_;  // appending a line, uploading the file
};

#pragma once
// The service core object: the entry point of the client library's core. It
// owns the transport, the request manager, the call state machine (with its
// media layer), the login session and the file client, and beside them the
// objects of its concerns, each with its own state and thread rule:
//
// - CoreConnection: the connection state, the automatic re-login, pausing;
// - ServerAddressBook: the server address list and its file;
// - TransferCoordinator: speed tests, the log upload, attachments;
// - CallCallbackDispatcher: what the call layer reaches of the core;
// - PushConfirmation: the confirmation of pushed messages.
//
// The core itself keeps no state of its own besides them: it is the one
// receiver of the request manager's, the handlers' and the file client's
// reports, runs the steps that span its objects (a login result or auth
// state, a network change, the keep-alive step) and passes every event on
// to the application's callback table. Its entries run on the threads that
// report them (the response thread for events, the request thread for the
// keep-alive step, the transfer threads for the file client's reports, the
// receive thread for the transport's); every object they reach keeps its own
// thread rule.

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "servicecore/source/CallCallbackDispatcher.h"
#include "servicecore/source/CoreCallbacks.h"
#include "servicecore/source/CoreConnection.h"
#include "servicecore/source/CoreSignal.h"
#include "servicecore/source/FileCredentials.h"
#include "servicecore/source/LoginSession.h"
#include "servicecore/source/PushConfirmation.h"
#include "servicecore/source/RVserviceManage.h"
#include "servicecore/source/ServerAddressBook.h"
#include "servicecore/source/ServiceEvents.h"
#include "servicecore/source/TransferCoordinator.h"
#include "servicecore/source/call/CallActionInterface.h"
#include "servicecore/source/call/CallClock.h"
#include "servicecore/source/http/FileClient.h"

class MediaLayer;
class TransportBlock;

// What the core's call layer runs on: its media layer (each core its own)
// and the clock of its call timers.
struct CallEnvironment {
    std::shared_ptr<MediaLayer> media;
    std::shared_ptr<CallClock> clock = std::make_shared<SteadyCallClock>();
};

class DravikCore : public RVserviceManageOwner, public ServiceEvents, public FileClientOwner {
public:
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
    CoreConnection& connection() { return m_connection; }
    ServerAddressBook& addresses() { return m_addresses; }
    TransferCoordinator& transfers() { return m_transfers; }
    FileCredentials& fileCredentials() { return m_credentials; }

    // Connector address and SDK version of the logins, and the file server;
    // both join the address list.
    int setServiceAddress(const std::string& sdkVersion, const std::string& host, int port,
                          const std::string& fileHost = {}, int filePort = 0);

    // Forwarders of the flat interface.
    int login(std::uint32_t& clientNo, const char* userName, const char* secret, const char* appId, int authType,
              std::uint32_t deviceKind, const char* deviceId, int networkType, int mode, const char* timestamp);
    int logout(std::uint32_t& clientNo);
    int sendTextMessage(std::uint32_t& clientNo, std::uint32_t msgType, const char* receiver, const char* content,
                        const char* userData, const char* fileName);
    int syncMessage(std::uint32_t& clientNo, const char* versions);

    // A network change: the connection's step, the call layer's network and
    // a fresh choice of every kind of server.
    void dravik_core_set_network_type(int type, int subType, const char* localIp, const char* netId, bool force);
    // Decides on the session after a login result or a pushed auth state;
    // true when the application is to hear of it.
    bool dravik_core_process_auth_state(std::uint32_t clientNo, std::uint32_t reason, int authState, const char* json);

    // RVserviceManageOwner
    int dravik_core_keep_alive(int kind) override;
    int dravik_core_reinit_network(int minimumIntervalSeconds) override;
    void onConnectorState(std::uint32_t clientNo, std::uint32_t code) override;
    void onIncomingCallFrame(const std::uint8_t* frame, std::size_t length) override;
    void onCallEvent(int event, const std::string& callId) override;
    void onPipelineProgress() override;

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

    std::atomic<bool> m_encryptEnabled{false};

private:
    // The transport's reports, on its receive thread.
    void on_server_core_ConnectErr(int reason, const std::string& address, int port, int authType);
    void on_server_core_ConnectOK(const std::string& remoteIp, int remotePort, const std::string& localIp);

    const DravikCoreCallbacks m_callbacks;
    CoreSignal m_changes;
    std::unique_ptr<TransportBlock> m_transport;
    std::unique_ptr<RVserviceManage> m_serviceManage;
    LoginSession m_loginSession;
    CallCallbackDispatcher m_callLink;
    std::unique_ptr<CallActionInterface> m_callAction;
    CoreConnection m_connection;
    FileCredentials m_credentials;
    std::unique_ptr<FileClient> m_fileClient;
    ServerAddressBook m_addresses;
    TransferCoordinator m_transfers;
    PushConfirmation m_confirmation;
    bool m_transportStarted = false;  // start and stop run on the owner's thread
};

// The one core of the flat interface: made, traced and started (null when
// its transport cannot start), and at the end destroyed, after which the
// trace file is closed.
std::unique_ptr<DravikCore> dravik_core_new(DravikCoreCallbacks callbacks, CallEnvironment calls,
                                            const NetworkSettings& network);
void dravik_core_free(std::unique_ptr<DravikCore> core);

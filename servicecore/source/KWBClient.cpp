/*
 * Turns flat function calls into calls on one process-wide core and brings the core's events back
 * to the application's callback slots. initialize builds the core from the callback table and the
 * kept settings and installs it; from then on each request borrows the core, passes its arguments
 * to a builder and returns a code, while the outcome arrives later through a slot. Trace, network,
 * position and company settings live outside the core, so they can be set before initialize and
 * survive unInitialize. Where both locks are needed, lifeLock is taken before settingsLock.
 */
#include "servicecore/source/KWBClient.h"

#include <cstdio>
#include <cstring>
#include <iterator>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "media/AmrVoiceEncoder.h"
#include "media/MediaModule.h"
#include "platform/audio/StandInAudioDevice.h"
#include "platform/foundation/ThreadAnnotations.h"
#include "servicecore/source/CoreEncryption.h"
#include "servicecore/source/CoreHolder.h"
#include "servicecore/source/CustomerServiceRequests.h"
#include "servicecore/source/GroupRequests.h"
#include "servicecore/source/MeetingRequests.h"
#include "servicecore/source/ProfileRequests.h"
#include "servicecore/source/RVErrorCode.h"
#include "servicecore/source/dravikinterface.h"
#include "servicecore/source/servicecore.h"

namespace {

constexpr int kNotInitialized = rvcode::result(rvcode::NOT_INITIALIZED);
// Returned when a pointer for a result is null. A null client number in a request gives 171130
// instead.
constexpr int kMissingOut = 171500;
// Voice notes are encoded at 4.75 kbit/s.
constexpr int kVoiceNoteMode = 0;
// How long unInitialize lets the logout frame leave before the core stops.
constexpr int kLogoutLeaveMs = 300;

// The values last given to setTraceFlag. They belong to no core: initialize applies them to each
// new one, and the callback after a log upload reports level, policy and deadline from here.
struct TraceSettings {
    bool enabled = false;
    std::string path;
    int level = 0;
    std::string crashLogPath;
    std::string furtherText;
    int uploadPolicy = -1;
    std::int64_t deadline = -1;
    std::string mediaLogPath = "./rvmediaConsole.log";
};

// The flat interface's process-wide state. Never destroyed: the core's
// threads of a process that exits without unInitialize may still use it.
struct Interface {
    // Functions that need the core take a Call from this holder and keep it in a local variable
    // while they use the core. The Call tests false when no core is installed.
    CoreHolder core;
    // initialize and unInitialize, one at a time.
    platform::Mutex lifeLock;
    // Guards the settings that outlive a core. Holders copy what they need and let go before they
    // call application code, because that code may call back into a function that takes this lock.
    platform::Mutex settingsLock;
    TraceSettings trace GUARDED_BY(settingsLock);
    // Used to create the next core. While a core runs, its connection keeps the current network,
    // and unInitialize copies that back here.
    NetworkSettings network GUARDED_BY(settingsLock);
    KWBClient::Position position GUARDED_BY(settingsLock);
    // Empty until setPrivateCloud has been called; privateCloud() then answers with the default
    // credentials.
    std::optional<CompanyCredentials> privateCloud GUARDED_BY(settingsLock);
    std::function<CallEnvironment()> callEnvironment GUARDED_BY(settingsLock);
    void (*printLog)(const char*) GUARDED_BY(settingsLock) = nullptr;
    // Guards the two buffers whose addresses makeCall and getCurrentCall hand out. It covers the
    // writing, not the caller's later reading.
    platform::Mutex callIdLock;
    // Room for 64 characters and the terminator; a longer id would be cut by snprintf.
    char callId[65] GUARDED_BY(callIdLock) = {};
    char currentCall[65] GUARDED_BY(callIdLock) = {};
    std::once_flag versionOnce;
    char version[128] = {};
};

// The first call creates the state, and the language makes that safe when several threads arrive
// together. The object is never deleted, so pointers into it, such as the version text, stay valid
// until the process ends.
Interface& state() {
    static Interface& s = *new Interface;
    return s;
}

const char* text(const char* value) { return value ? value : ""; }

// The core's entries are trampolines that only forward to the application's
// slots (a null text as an empty one); a null slot leaves the entry empty.
template <typename T>
T passOn(T value) {
    // Taken for numbers, characters and non-const pointers, which pass unchanged. A const char*
    // matches the plain overload below instead, since a non-template wins over an equally good
    // template.
    return value;
}
const char* passOn(const char* value) { return text(value); }

// The argument types are deduced from the slot, so one template serves the different signatures.
// The lambda holds just the function pointer, not the application's table, which may therefore go
// away after initialize.
template <typename... Args>
std::function<void(Args...)> forwarder(void (*slot)(Args...)) {
    if (!slot) return {};
    return [slot](Args... args) { slot(passOn(args)...); };
}

using ResultSlotPointer = void (*KWBCallbackInterface::*)(std::uint32_t, std::uint32_t);
using TextResultSlotPointer = void (*KWBCallbackInterface::*)(std::uint32_t, std::uint32_t, const char*);

// The application slot behind each of the core's plain result entries.
constexpr std::pair<ResultSlot, ResultSlotPointer> kResultSlots[] = {
    {ResultSlot::ReportDevice, &KWBCallbackInterface::onReportDevice},
    {ResultSlot::DismissGroup, &KWBCallbackInterface::onDismissGroup},
    {ResultSlot::QuitGroup, &KWBCallbackInterface::onQuitGroup},
    {ResultSlot::JoinGroup, &KWBCallbackInterface::onJoinGroup},
    {ResultSlot::ReplyRequestJoinGroup, &KWBCallbackInterface::onReplyRequestJoinGroup},
    {ResultSlot::InviteJoinGroup, &KWBCallbackInterface::onInviteJoinGroup},
    {ResultSlot::ReplyInviteJoinGroup, &KWBCallbackInterface::onReplyInviteJoinGroup},
    {ResultSlot::ModifyGroup, &KWBCallbackInterface::onModifyGroup},
    {ResultSlot::DeleteGroupMember, &KWBCallbackInterface::onDeleteGroupMember},
    {ResultSlot::ModifyGroupMemberCard, &KWBCallbackInterface::onModifyGroupMemberCard},
    {ResultSlot::ForbidMemberSpeakGroup, &KWBCallbackInterface::onForbidMemberSpeakGroup},
    {ResultSlot::SetGroupMessageRule, &KWBCallbackInterface::onSetGroupMessageRule},
    {ResultSlot::SendZkqMessage, &KWBCallbackInterface::onSendZkqMessage},
    {ResultSlot::MakeCallBack, &KWBCallbackInterface::onMakeCallBack},
    {ResultSlot::DismissMultiMediaMeeting, &KWBCallbackInterface::onDismissMultiMediaMeeting},
    {ResultSlot::DeleteMemberMultiMediaMeeting, &KWBCallbackInterface::onDeleteMemberMultiMediaMeeting},
    {ResultSlot::InviteJoinVoiceMultiMediaMeeting, &KWBCallbackInterface::onInviteJoinVoiceMultiMediaMeeting},
};
// Checks the number of rows, not their content. A slot listed twice in place of another would
// still compile and leave the other entry empty, and pointing a row at the wrong member of the
// same signature would go unnoticed too.
static_assert(std::size(kResultSlots) == kResultSlotCount);

// The same mapping for results that carry a text. onConnect and onSyncMessage have this signature
// as well, but coreTable sets them by name because the core has separate entries for them.
constexpr std::pair<TextResultSlot, TextResultSlotPointer> kTextResultSlots[] = {
    {TextResultSlot::GetPersonInfo, &KWBCallbackInterface::onGetPersonInfo},
    {TextResultSlot::CreateGroup, &KWBCallbackInterface::onCreateGroup},
    {TextResultSlot::QueryOwnGroup, &KWBCallbackInterface::onQueryOwnGroup},
    {TextResultSlot::QueryGroupDetail, &KWBCallbackInterface::onQueryGroupDetail},
    {TextResultSlot::SearchPublicGroup, &KWBCallbackInterface::onSearchPublicGroup},
    {TextResultSlot::QueryGroupMember, &KWBCallbackInterface::onQueryGroupMember},
    {TextResultSlot::QueryGroupMemberCard, &KWBCallbackInterface::onQueryGroupMemberCard},
    {TextResultSlot::CreateMultimediaMeeting, &KWBCallbackInterface::onCreateMultimediaMeeting},
    {TextResultSlot::QueryMeetingMembers, &KWBCallbackInterface::onQueryMeetingMembers},
    {TextResultSlot::QueryMultiMediaMeetings, &KWBCallbackInterface::onQueryMultiMediaMeetings},
    {TextResultSlot::CreateInterphoneMeeting, &KWBCallbackInterface::onCreateInterphoneMeeting},
    {TextResultSlot::ControlInterphoneMic, &KWBCallbackInterface::onControlInterphoneMic},
};
// A new text result in the core stops the build here until it gets its row above.
static_assert(std::size(kTextResultSlots) == kTextResultSlotCount);

// Builds the core's table from the application's. The two arrays fill the indexed entries, with
// slotIndex giving the position, and the remaining entries are set by name. A slot that is null in
// the application's table becomes an empty std::function.
DravikCoreCallbacks coreTable(const KWBCallbackInterface& application) {
    DravikCoreCallbacks table;
    for (const auto& [slot, pointer] : kResultSlots) table.results[slotIndex(slot)] = forwarder(application.*pointer);
    for (const auto& [slot, pointer] : kTextResultSlots) {
        table.textResults[slotIndex(slot)] = forwarder(application.*pointer);
    }
    table.onSetPersonInfo = forwarder(application.onSetPersonInfo);
    table.onReceiveZkqMessage = forwarder(application.onReceiveZkqMessage);
    table.onReceiveZkqCmdMessage = forwarder(application.onReceiveZkqCmdMessage);
    table.onReceiveMultimediaMeetingMessage = forwarder(application.onReceiveMultimediaMeetingMessage);
    table.onConnect = forwarder(application.onConnect);
    table.onLogOut = forwarder(application.onLogOut);
    table.onSyncMessage = forwarder(application.onSyncMessage);
    table.onSendMessage = forwarder(application.onSendMessage);
    table.onReceiveMessage = forwarder(application.onReceiveMessage);
    table.onReceiveMessageVersion = forwarder(application.onReceiveMessageVersion);
    table.onGetMessageVersion = forwarder(application.onGetMessageVersion);
    table.onReceiveServerEnableTrace = forwarder(application.onReceiveServerEnableTrace);
    table.onIncomingCallReceived = forwarder(application.onIncomingCallReceived);
    table.onCallProceeding = forwarder(application.onCallProceeding);
    table.onCallAlerting = forwarder(application.onCallAlerting);
    table.onCallAnswered = forwarder(application.onCallAnswered);
    table.onCallReleased = forwarder(application.onCallReleased);
    table.onDtmfReceived = forwarder(application.onDtmfReceived);
    // Has no slot in the application's table: the core's question is answered from the position
    // last stored by setGeographical or reportDeviceInfo.
    table.onGetPosition = [] { return KWBClient::geographical(); };
    table.onUploadFile = forwarder(application.onUploadFile);
    table.onDownloadFile = forwarder(application.onDownloadFile);
    table.onDownloadServerFile = forwarder(application.onDownloadServerFile);
    table.onFileProgress = forwarder(application.onFileProgress);
    // The two slots are captured by value, so this entry does not refer to the application's table
    // later. Unlike the forwarded entries it is set even when both slots are null, and then does
    // nothing.
    table.onChoiceLvsIP = forwarder(application.onChoiceLvsIP);
    // After a log upload the application hears that the log is off.
    table.onUploadLogFile = [uploaded = application.onUploadLogFile, trace = application.onReceiveServerEnableTrace](
                                std::uint32_t clientNo, std::uint32_t reason) {
        if (uploaded) uploaded(clientNo, reason);
        // The trace slot is called for a failed upload too, and also when the application gave no
        // upload slot.
        if (!trace) return;
        TraceSettings settings;
        {
            // The settings are copied and the lock released before the slot is called. The
            // application may answer with setTraceFlag, which takes the same lock and would
            // otherwise wait for itself.
            Interface& s = state();
            platform::MutexLock lock(s.settingsLock);
            settings = s.trace;
        }
        trace(0, settings.level, settings.uploadPolicy, settings.deadline);
    };
    return table;
}

// Used by initialize when setCallEnvironmentMaker has given no maker. Just the media layer is
// filled in; the other members keep the values a new CallEnvironment has.
CallEnvironment defaultCallEnvironment() {
    CallEnvironment environment;
    environment.media = makeModuleMediaLayer(std::make_shared<platform::StandInAudioDevice>());
    return environment;
}

// Both initialize and getVersion come here, so the version can be asked for without a core.
// call_once lets one thread write the text while others wait, and afterwards it never changes, so
// it can be read without a lock.
void buildVersion() {
    Interface& s = state();
    std::call_once(s.versionOnce, [&s] {
        std::snprintf(s.version, sizeof s.version, "%s#%s#%s#%s#%s#%s %s", "3.0.0.0", "iOS", "arm", "voice=true",
                      "video=true", "Dec 16 2026", "20:00:00");
    });
}

// For trace lines only. The range check keeps the index inside the six names: type 2 gives "4G",
// while -1 or 6 gives the text for unknown types.
const char* networkName(int type) {
    static const char* const names[] = {"NONE", "WIFI", "4G", "3G", "2G", "LAN"};
    return type >= 0 && type <= 5 ? names[type] : "unkonw";
}

// The log files a log upload sends: the trace file, the crash log and the
// file of the further text.
void applyLogFiles(DravikCore& core) {
    // Takes a copy of the three paths under the lock and calls the core after releasing it, so
    // settingsLock is not held during the transfer module's work.
    LogFiles files;
    {
        Interface& s = state();
        platform::MutexLock lock(s.settingsLock);
        files = {s.trace.path, s.trace.crashLogPath, s.trace.furtherText};
    }
    core.transfers().dravik_core_set_log_files(files);
}

// The call layer's media trace follows the trace switch; its lines also go
// to the application's log slot.
void applyMediaTrace(DravikCore& core) {
    // Called by initialize for a new core and by setTraceFlag for a running one. As with the log
    // files, the settings are copied first and the core is called without the lock.
    bool enabled;
    std::string path;
    void (*printLog)(const char*);
    {
        Interface& s = state();
        platform::MutexLock lock(s.settingsLock);
        enabled = s.trace.enabled;
        path = s.trace.mediaLogPath;
        printLog = s.printLog;
    }
    MediaTraceCallback callback;
    // Without a log slot the media trace still goes to its file; just the callback stays empty.
    // With the trace off there is neither a callback nor a path.
    if (enabled && printLog) {
        // The slot is captured by value, so the callback needs neither the lock nor the shared
        // state when a line arrives.
        callback = [printLog](int, const char* line) {
            printLog(line ? line : "");
            return 0;
        };
    }
    core.callAction().SetMediaTrace(enabled, enabled ? path : std::string(), std::move(callback));
}

// A request function's common steps: 171003 without a core, 171130 without
// a client number, else what the builder returns.
template <typename Build>
int request(std::uint32_t* clientNo, Build build) {
    // The Call stays in scope until the builder has returned, so the core is borrowed for the
    // whole request and not just for the test. The missing core is reported first: with no core
    // and no client number the result is 171003.
    CoreHolder::Call current(state().core);
    if (!current) return kNotInitialized;
    if (!clientNo) return rvcode::result(rvcode::REQUEST_BAD_ARGUMENT);
    return build(*current.get(), *clientNo);
}

// Looks at the lowest bit alone: 1 and 3 give true, 0 and 2 give false. The switches of the call
// functions below use != 0 instead, where 2 counts as true, so the two forms are not
// interchangeable.
bool flag(int value) { return (value & 1) != 0; }

}  // namespace

namespace KWBClient {

DravikCore* core() {
    CoreHolder::Call call(state().core);
    return call.get();
}

// Creates, prepares, installs and starts the core, in that order. lifeLock is held throughout, so
// of two simultaneous calls the second finds a core and returns the already-initialized code. If
// the core cannot be created nothing is installed, and initialize may be called again.
int initialize(const KWBCallbackInterface* callbacks) {
    Interface& s = state();
    buildVersion();
    if (!callbacks) return rvcode::result(rvcode::NO_CALLBACK_TABLE);
    platform::MutexLock life(s.lifeLock);
    if (s.core.holds()) return rvcode::result(rvcode::ALREADY_INITIALIZED);
    // Set before the core exists, so that lines traced during its creation can reach the
    // application. It is set for a null slot too, which replaces the callback of an earlier
    // initialize.
    trace_set_log_callback([slot = callbacks->onPrintLog](int, const char* line) {
        if (slot) slot(line);
    });
    NetworkSettings network;
    std::function<CallEnvironment()> makeEnvironment;
    std::optional<CompanyCredentials> privateCloud;
    {
        platform::MutexLock lock(s.settingsLock);
        network = s.network;
        // The maker is copied here and called later, outside this lock, since it may be
        // application code that calls a function needing settingsLock.
        makeEnvironment = s.callEnvironment ? s.callEnvironment : defaultCallEnvironment;
        s.printLog = callbacks->onPrintLog;
        privateCloud = s.privateCloud;
    }
    std::unique_ptr<DravikCore> created = dravik_core_new(coreTable(*callbacks), makeEnvironment(), network);
    if (!created) return rvcode::result(rvcode::CORE_NOT_CREATED);
    // Done before install, so no request can borrow the core while it still has other credentials.
    // setPrivateCloud waits on lifeLock meanwhile and then updates the installed core.
    if (privateCloud) created->fileCredentials().replace(*privateCloud);
    // Moving the unique_ptr hands over ownership without moving the object, so this reference
    // stays good after install. unInitialize cannot remove the core in the meantime because it
    // needs lifeLock.
    DravikCore& core = *created;
    s.core.install(std::move(created));
    RV_TRACE("initialize, version[%s]", s.version);
    applyMediaTrace(core);
    applyLogFiles(core);
    // Comes last, when the media trace and the log files are already in place for whatever the
    // call layer does once it runs.
    core.callAction().Run();
    return 0;
}

// Takes the core out of the holder first, so new requests get 171003 while the rest of the
// shutdown goes on with the local pointer. A second call finds nothing to remove and returns
// 171003 as well.
int unInitialize() {
    Interface& s = state();
    platform::MutexLock life(s.lifeLock);
    std::unique_ptr<DravikCore> current = s.core.remove();
    if (!current) return kNotInitialized;
    RV_TRACE(" unInitialize");
    // True after login and false after logout, so an application that has already logged out does
    // not send a second logout here.
    if (current->connection().g_bLoginRequested()) {
        std::uint32_t clientNo = 0;
        RV_TRACE("Disconnect to KWB");
        // Cleared before the logout is queued, as in logout(), so the connection no longer counts
        // a login as wanted when it ends.
        current->connection().dravik_core_set_login_requested(false);
        // Waits only if the logout was queued, and for at most 300 ms. This waits for the frame to
        // be sent, not for the service's reply.
        if (current->logout(clientNo) == 0) current->serviceManage().WaitUntilSent(clientNo, kLogoutLeaveMs);
    }
    // Read under the lock and used after it, so the call layer is not called with settingsLock
    // held.
    bool tracing;
    {
        platform::MutexLock lock(s.settingsLock);
        tracing = s.trace.enabled;
        // The network as last described stays for the next core.
        s.network = current->connection().connectionState().network;
    }
    // Ends the media trace while the call layer still exists. The empty callback also drops its
    // copy of the application's log slot before the core is freed.
    if (tracing) current->callAction().SetMediaTrace(false, std::string(), {});
    dravik_core_free(std::move(current));
    RV_TRACE("unInitialize finished");
    return 0;
}

// Needs no core. The pointer refers to process-wide storage, so the caller does not free it and
// may keep it.
const char* getVersion() {
    buildVersion();
    return state().version;
}

// Level and upload policy are stored in both cases, but paths and deadline only when the trace is
// switched on. Switching it off therefore keeps the file names, and a log upload afterwards still
// finds the files.
void setTraceFlag(int enabled, const char* path, int level, const char* crashLogPath, const char* furtherText,
                  int uploadPolicy, std::int64_t deadline) {
    Interface& s = state();
    std::string tracePath;
    {
        platform::MutexLock lock(s.settingsLock);
        TraceSettings& trace = s.trace;
        trace.enabled = enabled != 0;
        trace.level = level;
        trace.uploadPolicy = uploadPolicy;
        if (trace.enabled) {
            // An empty or null path keeps the earlier one; the crash log and the further text
            // follow the same rule. The trace path is cut to 512 characters.
            if (path && *path) trace.path = std::string(path).substr(0, 512);
            if (crashLogPath && *crashLogPath) trace.crashLogPath = crashLogPath;
            if (furtherText && *furtherText) trace.furtherText = furtherText;
            trace.deadline = deadline;
            if (path && *path) {
                std::string given(path);
                auto slash = given.rfind('/');
                // Puts the media log beside the trace file: "/tmp/logs/app.txt" gives
                // "/tmp/logs/rvmediaConsole.log", and "app.txt" without a slash gives
                // "./rvmediaConsole.log". The slash itself is kept by the + 1.
                trace.mediaLogPath = (slash == std::string::npos ? std::string("./") : given.substr(0, slash + 1)) +
                                     "rvmediaConsole.log";
            }
        }
        tracePath = trace.path;
    }
    // The trace switch works without a core, so it is set before the test below. It gets the
    // stored path, which is the earlier one if this call gave none.
    trace_set_flag(enabled != 0, tracePath);
    CoreHolder::Call current(s.core);
    // Without a core the stored settings wait until initialize applies them.
    if (!current) return;
    applyMediaTrace(*current.get());
    applyLogFiles(*current.get());
}

// Works without initialize: the buffer and texts go straight to the encryption function, whose
// result is returned unchanged.
int encryptData(std::uint8_t* out, int outSize, const char* text, const char* key) {
    return dravik_core_encrypt(out, outSize, text, key);
}

int setServiceAddress(const char* sdkVersion, const char* connectorHost, int connectorPort, const char* fileHost,
                      int filePort) {
    CoreHolder::Call current(state().core);
    if (!current) return kNotInitialized;
    // Null texts become empty ones here. setServerAddrFile below hands its two pointers on as they
    // are.
    current->setServiceAddress(text(sdkVersion), text(connectorHost), connectorPort, text(fileHost), filePort);
    return 0;
}

int setServerAddrFile(const char* path, const char* sdkVersion) {
    CoreHolder::Call current(state().core);
    if (!current) return kNotInitialized;
    return current->addresses().dravik_core_set_ServerArr(path, sdkVersion);
}

void setNetworkType(int networkType, int subType, const char* localIp, const char* netId, int forceReconnect) {
    // The address and network id are traced only when both are given, because a null pointer must
    // not reach a %s.
    if (localIp && netId) {
        RV_TRACE("setNetworkType (networktype=%s,ip=%s,netId=%s,forceReconnect=%d)", networkName(networkType), localIp,
                 netId, forceReconnect);
    } else {
        RV_TRACE("setNetworkType (networktype=%s,forceReconnect=%d)", networkName(networkType), forceReconnect);
    }
    Interface& s = state();
    CoreHolder::Call current(s.core);
    // A running core takes the change itself, and the copy in the shared state is left alone;
    // unInitialize refreshes that copy from the connection.
    if (current) {
        current->dravik_core_set_network_type(networkType, subType, localIp, netId, forceReconnect != 0);
        return;
    }
    // Without a core the description is kept for the next initialize. Type and subtype are
    // replaced each time, while an empty or null address or network id leaves the earlier value.
    platform::MutexLock lock(s.settingsLock);
    s.network.type = networkType;
    s.network.subType = subType;
    if (localIp && *localIp) s.network.identity.ip = localIp;
    if (netId && *netId) s.network.identity.netId = netId;
}

// Has no return value, so without a core it simply does nothing.
void appEnterBackground() {
    CoreHolder::Call current(state().core);
    if (current) current->connection().dravik_core_iphoneFrontToBack();
}

// Both texts are needed; with one missing neither the kept nor the running credentials change.
// Empty texts are accepted as given. The password stays out of the trace.
void setPrivateCloud(const char* companyId, const char* companyPassword) {
    if (!companyId || !companyPassword) {
        RV_TRACE("setPrivateCloud, company id or password missing, nothing changed");
        return;
    }
    RV_TRACE("setPrivateCloud companyId=%s", companyId);
    const CompanyCredentials credentials{companyId, companyPassword};
    Interface& s = state();
    // Not while a core is being made or goes: it takes them either way.
    platform::MutexLock life(s.lifeLock);
    {
        // Stored first for cores made later; the running core, if there is one, gets the same
        // credentials below once this lock is released.
        platform::MutexLock lock(s.settingsLock);
        s.privateCloud = credentials;
    }
    CoreHolder::Call current(s.core);
    if (current) current->fileCredentials().replace(credentials);
}

// Reads the kept setting and not the core, so it gives the same answer before initialize and after
// unInitialize.
CompanyCredentials privateCloud() {
    Interface& s = state();
    {
        platform::MutexLock lock(s.settingsLock);
        if (s.privateCloud) return *s.privateCloud;
    }
    return FileCredentials::defaults();
}

int setEncryptEnabled(int enabled) {
    CoreHolder::Call current(state().core);
    if (!current) return kNotInitialized;
    RV_TRACE("setEncryptEnabled enable=%d", enabled);
    // Kept in the core and not among the lasting settings, so it is not carried over to a core
    // made by a later initialize. sendZkqMessage reads it for each message.
    current->m_encryptEnabled = enabled != 0;
    return 0;
}

int login(std::uint32_t* clientNo, const char* userName, const char* secret, const char* appId, int deviceKind,
          const char* deviceId, int networkType, int mode, int authType, const char* timestamp) {
    CoreHolder::Call current(state().core);
    if (!current) return kNotInitialized;
    current->connection().dravik_core_set_login_requested(true);
    if (!clientNo) return rvcode::result(rvcode::REQUEST_BAD_ARGUMENT);
    // The order differs from this function's own: authType moves ahead of the device kind, and the
    // timestamp follows the mode. Several neighbours are plain ints, so the compiler would not
    // notice a swap.
    return current->login(*clientNo, userName, secret, appId, authType, static_cast<std::uint32_t>(deviceKind),
                          deviceId, networkType, mode, timestamp);
}

// Does not use request() because the login request is withdrawn before the client number is
// checked. A call with a null number returns 171130 but has already cleared the flag.
int logout(std::uint32_t* clientNo) {
    CoreHolder::Call current(state().core);
    if (!current) return kNotInitialized;
    RV_TRACE("Disconnect to KWB");
    current->connection().dravik_core_set_login_requested(false);
    if (!clientNo) return rvcode::result(rvcode::REQUEST_BAD_ARGUMENT);
    return current->logout(*clientNo);
}

int sendTextMessage(std::uint32_t* clientNo, std::uint32_t msgType, const char* receiver, const char* content,
                    const char* userData, const char* fileName) {
    // The lambda captures by reference, which is fine because request() runs it before returning.
    // The other request functions below rely on the same thing.
    return request(clientNo, [&](DravikCore& core, std::uint32_t& number) {
        return core.sendTextMessage(number, msgType, receiver, content, userData, fileName);
    });
}

int syncMessage(std::uint32_t* clientNo, const char* versions) {
    return request(clientNo,
                   [&](DravikCore& core, std::uint32_t& number) { return core.syncMessage(number, versions); });
}

int sendMediaMessage(std::uint32_t* clientNo, const char* url, const char* token, const char* companyId,
                     const char* companyPassword, const char* localPath, const char* receiver, const char* userData,
                     std::uint32_t msgType, std::uint32_t offset, std::uint32_t channelType) {
    return request(clientNo, [&](DravikCore& core, std::uint32_t& number) {
        // Goes to the core's transfers instead of a message builder. Progress and result come back
        // through the file slots.
        return core.transfers().dravik_UploadFile(number, url, token, companyId, companyPassword, localPath, receiver,
                                                  userData, msgType, offset, channelType);
    });
}

int downloadFile(std::uint32_t* clientNo, const char* url, const char* token, const char* localPath,
                 std::uint32_t offset, std::uint32_t msgType) {
    return request(clientNo, [&](DravikCore& core, std::uint32_t& number) {
        return core.transfers().downloadFile(number, url, token, localPath, offset, msgType);
    });
}

int reportDeviceInfo(std::uint32_t* clientNo, const char* agent, const char* macAddress, const char* imsi,
                     const char* phoneNumber, const char* deviceToken, int latitude, int longitude) {
    return request(clientNo, [&](DravikCore& core, std::uint32_t& number) {
        // The integers are thousandths of a degree: 39904 is stored as 39.904. The stored position
        // later answers the core's onGetPosition, while the builder gets the integers unchanged.
        // It is stored before the builder runs, so it stays even if the report is refused.
        setGeographical(latitude / 1000.0, longitude / 1000.0);
        return AsynReportDeviceInfo(core.serviceManage(), core.loginSession(), number, agent, macAddress, imsi,
                                    phoneNumber, deviceToken, latitude, longitude);
    });
}

int reportDeviceToken(std::uint32_t* clientNo, const char* token) {
    return request(clientNo, [&](DravikCore& core, std::uint32_t& number) {
        return AsynReportDeviceToken(core.serviceManage(), number, token);
    });
}

int setPersonInfo(std::uint32_t* clientNo, const char* nickname, int sex, const char* birth, const char* sign) {
    return request(clientNo, [&](DravikCore& core, std::uint32_t& number) {
        return AsynSetPersonInfo(core.serviceManage(), number, nickname, sex, birth, sign);
    });
}

int getPersonInfo(std::uint32_t* clientNo, const char* account) {
    return request(clientNo, [&](DravikCore& core, std::uint32_t& number) {
        return AsynGetPersonInfo(core.serviceManage(), number, account);
    });
}

void setGeographical(double latitude, double longitude) {
    RV_TRACE("setGeographical latitude=%f, longitude=%f", latitude, longitude);
    Interface& s = state();
    platform::MutexLock lock(s.settingsLock);
    s.position = {latitude, longitude};
}

Position geographical() {
    Interface& s = state();
    platform::MutexLock lock(s.settingsLock);
    return s.position;
}

int sendZkqMessage(std::uint32_t* clientNo, std::uint32_t event, const char* account, const char* content) {
    return request(clientNo, [&](DravikCore& core, std::uint32_t& number) {
        // The encryption switch is read when the message is built, so a later setEncryptEnabled
        // affects the messages after it.
        return AsynSendZkqMessage(core.serviceManage(), number, event, account, content, core.m_encryptEnabled);
    });
}

int createGroup(std::uint32_t* clientNo, const char* name, std::uint32_t type, const char* province, const char* city,
                std::uint32_t scope, const char* declared, std::uint32_t permission, std::uint32_t mode,
                const char* groupDomain) {
    return request(clientNo, [&](DravikCore& core, std::uint32_t& number) {
        // The login session supplies the acting account, so the caller need not name it. Group
        // functions whose builder takes no session, such as modifyGroup, pass only the service
        // manager.
        return AsynCreateGroup(core.serviceManage(), core.loginSession(), number, name, type, province, city, scope,
                               declared, permission, mode, groupDomain);
    });
}

int dismissGroup(std::uint32_t* clientNo, const char* groupId) {
    return request(clientNo, [&](DravikCore& core, std::uint32_t& number) {
        return AsynDismissGroup(core.serviceManage(), core.loginSession(), number, groupId);
    });
}

int quitGroup(std::uint32_t* clientNo, const char* groupId) {
    return request(clientNo, [&](DravikCore& core, std::uint32_t& number) {
        return AsynQuitGroup(core.serviceManage(), core.loginSession(), number, groupId);
    });
}

int joinGroup(std::uint32_t* clientNo, const char* groupId, const char* declared) {
    return request(clientNo, [&](DravikCore& core, std::uint32_t& number) {
        return AsynJoinGroup(core.serviceManage(), core.loginSession(), number, groupId, declared);
    });
}

int replyRequestJoinGroup(std::uint32_t* clientNo, const char* groupId, const char* member, std::uint32_t confirm) {
    return request(clientNo, [&](DravikCore& core, std::uint32_t& number) {
        return AsynConfirmJoinGroup(core.serviceManage(), core.loginSession(), number, groupId, member, confirm);
    });
}

int inviteJoinGroup(std::uint32_t* clientNo, const char* groupId, const char* declared, const char* const* members,
                    int count, std::uint32_t confirm) {
    return request(clientNo, [&](DravikCore& core, std::uint32_t& number) {
        // The member array is passed on as it is: count accounts with a null pointer after them.
        // With count 2 the array needs three elements.
        return AsynInviteJoinGroup(core.serviceManage(), core.loginSession(), number, groupId, declared, members, count,
                                   confirm);
    });
}

int replyInviteJoinGroup(std::uint32_t* clientNo, const char* groupId, const char* inviter, std::uint32_t confirm) {
    return request(clientNo, [&](DravikCore& core, std::uint32_t& number) {
        return AsynConfirmInviteJoinGroup(core.serviceManage(), number, groupId, inviter, confirm);
    });
}

int queryOwnGroup(std::uint32_t* clientNo, const char* borderGroupId, std::uint32_t pageSize) {
    return request(clientNo, [&](DravikCore& core, std::uint32_t& number) {
        return AsynGetOwnerGroups(core.serviceManage(), core.loginSession(), number, borderGroupId, pageSize);
    });
}

int queryGroupDetail(std::uint32_t* clientNo, const char* groupId) {
    return request(clientNo, [&](DravikCore& core, std::uint32_t& number) {
        return AsynGetGroupDetail(core.serviceManage(), core.loginSession(), number, groupId);
    });
}

int modifyGroup(std::uint32_t* clientNo, const char* groupId, const char* name, std::uint32_t type,
                const char* province, const char* city, std::uint32_t scope, const char* declared,
                std::uint32_t permission) {
    return request(clientNo, [&](DravikCore& core, std::uint32_t& number) {
        return AsynModifyGroup(core.serviceManage(), number, groupId, name, type, province, city, scope, declared,
                               permission);
    });
}

int searchPublicGroups(std::uint32_t* clientNo, std::uint32_t searchType, const char* keywords) {
    return request(clientNo, [&](DravikCore& core, std::uint32_t& number) {
        return AsynSearchGroups(core.serviceManage(), core.loginSession(), number, searchType, keywords);
    });
}

int queryGroupMembers(std::uint32_t* clientNo, const char* groupId, const char* borderMember, std::uint32_t pageSize) {
    return request(clientNo, [&](DravikCore& core, std::uint32_t& number) {
        return AsynGetGroupMembers(core.serviceManage(), core.loginSession(), number, groupId, borderMember, pageSize);
    });
}

int deleteGroupMember(std::uint32_t* clientNo, const char* groupId, const char* member) {
    return request(clientNo, [&](DravikCore& core, std::uint32_t& number) {
        return AsynDeleteGroupMember(core.serviceManage(), core.loginSession(), number, groupId, member);
    });
}

int queryGroupMemberCard(std::uint32_t* clientNo, const char* groupId, const char* member) {
    return request(clientNo, [&](DravikCore& core, std::uint32_t& number) {
        return AsynQueryGroupMemberCard(core.serviceManage(), number, groupId, member);
    });
}

int modifyGroupMemberCard(std::uint32_t* clientNo, const char* member, const char* display, const char* phone,
                          const char* mail, const char* remark, const char* groupId) {
    return request(clientNo, [&](DravikCore& core, std::uint32_t& number) {
        return AsynModifyMemberCard(core.serviceManage(), number, member, display, phone, mail, remark, groupId);
    });
}

int forbidMemberSpeakGroup(std::uint32_t* clientNo, const char* groupId, const char* member,
                           std::uint32_t forbidState) {
    return request(clientNo, [&](DravikCore& core, std::uint32_t& number) {
        return AsynForbidMemberSpeak(core.serviceManage(), core.loginSession(), number, groupId, member, forbidState);
    });
}

int setGroupMessageRule(std::uint32_t* clientNo, const char* groupId, std::uint32_t notice, std::uint32_t applePush) {
    return request(clientNo, [&](DravikCore& core, std::uint32_t& number) {
        return AsynSetGroupMessageRule(core.serviceManage(), number, groupId, notice, applePush);
    });
}

int createMultimediaMeeting(std::uint32_t* clientNo, std::uint32_t meetingType, const char* roomName,
                            const char* password, const char* keywords, std::uint32_t voiceMode, std::uint32_t square,
                            int autoClose, int autoDelete) {
    return request(clientNo, [&](DravikCore& core, std::uint32_t& number) {
        // autoClose and autoDelete go through flag(), so just their lowest bit counts; voiceMode
        // and square are passed as numbers.
        return AsynCreateMultimediaMeeting(core.serviceManage(), number, meetingType, roomName, password, keywords,
                                           voiceMode, square, flag(autoClose), flag(autoDelete));
    });
}

int queryMeetingMembers(std::uint32_t* clientNo, std::uint32_t meetingType, const char* roomId) {
    return request(clientNo, [&](DravikCore& core, std::uint32_t& number) {
        // Interphone meetings have their own request, which takes no meeting type. Other types
        // share the general one, and both answer through onQueryMeetingMembers.
        if (meetingType == kInterphoneMeeting) return AsynGetInterphoneMembers(core.serviceManage(), number, roomId);
        return AsynGetMeetingMembers(core.serviceManage(), number, meetingType, roomId);
    });
}

int dismissMultiMediaMeeting(std::uint32_t* clientNo, std::uint32_t meetingType, const char* meetingId) {
    return request(clientNo, [&](DravikCore& core, std::uint32_t& number) {
        return AsynDismissMultimediaMeeting(core.serviceManage(), number, meetingType, meetingId);
    });
}

int queryMultiMediaMeetings(std::uint32_t* clientNo, std::uint32_t meetingType, const char* keywords) {
    return request(clientNo, [&](DravikCore& core, std::uint32_t& number) {
        return AsynGetMeetingList(core.serviceManage(), number, meetingType, keywords);
    });
}

int inviteJoinMultiMediaMeeting(std::uint32_t* clientNo, const char* roomId, int landLine, const char* const* members,
                                int count, int speak, int listen, const char* displayNumber) {
    return request(clientNo, [&](DravikCore& core, std::uint32_t& number) {
        // Three switches are reduced to their lowest bit here: landLine, speak and listen. Passing
        // 2 for one of them means off.
        return AsynInviteJoinChatRoom(core.serviceManage(), number, roomId, flag(landLine), members, count, flag(speak),
                                      flag(listen), displayNumber);
    });
}

int deleteMemberMultiMediaMeeting(std::uint32_t* clientNo, std::uint32_t meetingType, const char* meetingId,
                                  const char* member, int voipAccount) {
    return request(clientNo, [&](DravikCore& core, std::uint32_t& number) {
        return AsynDeleteMultimediaMeetingMember(core.serviceManage(), number, meetingType, meetingId, member,
                                                 flag(voipAccount));
    });
}

int createInterphoneMeeting(std::uint32_t* clientNo, const char* const* members, int count) {
    return request(clientNo, [&](DravikCore& core, std::uint32_t& number) {
        return AsynCreateInterphone(core.serviceManage(), number, members, count);
    });
}

int controlInterphoneMic(std::uint32_t* clientNo, int take, const char* interphoneId) {
    return request(clientNo, [&](DravikCore& core, std::uint32_t& number) {
        // One function serves both directions: an odd take asks for the microphone, an even one
        // gives it back.
        return AsynControlInterphoneMic(core.serviceManage(), number, flag(take), interphoneId);
    });
}

// The two unnamed integers at the end are accepted but not used. The result arrives through
// onMakeCallBack.
int makeCallBack(std::uint32_t* clientNo, const char* caller, const char* called, const char* callerDisplay,
                 const char* calledDisplay, int, int) {
    return request(clientNo, [&](DravikCore& core, std::uint32_t& number) {
        return AsynCallBackAction(core.serviceManage(), number, caller, called, callerDisplay, calledDisplay);
    });
}

// Returns 0 once the call has been handed to the call layer, not when it is connected; its
// progress arrives through the call slots. A null callId is allowed and means the caller does not
// want the id.
int makeCall(const char** callId, int callType, const char* called) {
    Interface& s = state();
    CoreHolder::Call current(s.core);
    if (!current) return kNotInitialized;
    if (called) RV_TRACE("makeCall,callType=%d,called=%s", callType, called);
    // Held from making the id until the end, so two simultaneous calls cannot overwrite the shared
    // buffer between the copy and its use by the call layer.
    platform::MutexLock lock(s.callIdLock);
    std::string id = current->callAction().NewCallId();
    std::snprintf(s.callId, sizeof s.callId, "%s", id.c_str());
    current->callAction().makeCall(s.callId, callType, text(called));
    // Points into the shared buffer, which the next makeCall overwrites. A caller that needs the
    // id for longer must copy it.
    if (callId) *callId = s.callId;
    return 0;
}

int acceptCall(const char* callId, int callType) {
    CoreHolder::Call current(state().core);
    if (!current) return kNotInitialized;
    // The call type appears in the trace and is not passed on; the call layer gets the id alone. A
    // null id skips the trace and becomes an empty text.
    if (callId) RV_TRACE("acceptCall,Type=%d,callid=%s", callType, callId);
    current->callAction().acceptCall(text(callId));
    return 0;
}

int alertingCall(const char* callId) {
    CoreHolder::Call current(state().core);
    if (!current) return kNotInitialized;
    if (callId) RV_TRACE("alertingCall,callid=%s", callId);
    current->callAction().alertingCall(text(callId));
    return 0;
}

int releaseCall(const char* callId, int reason) {
    CoreHolder::Call current(state().core);
    if (!current) return kNotInitialized;
    // The reason is traced but not handed to the call layer.
    if (callId) RV_TRACE("releaseCall,callid=%s,reason=%d", callId, reason);
    current->callAction().releaseCall(text(callId));
    return 0;
}

int sendDTMF(const char* callId, char digit) {
    CoreHolder::Call current(state().core);
    if (!current) return kNotInitialized;
    return current->callAction().sendDTMF(text(callId), digit);
}

int setVideoView(std::shared_ptr<platform::UIView> remoteView, std::shared_ptr<platform::UIView> localView) {
    CoreHolder::Call current(state().core);
    if (!current) return kNotInitialized;
    // Only whether each view is present is traced, as 1 or 0. This happens before the pointers are
    // moved away below.
    RV_TRACE("setVideoView,view=%d,localView=%d", remoteView ? 1 : 0, localView ? 1 : 0);
    return current->callAction().setVideoView(std::move(remoteView), std::move(localView));
}

int getCameraInfo(std::vector<CameraInfo>* cameras) {
    CoreHolder::Call current(state().core);
    if (!current) return kNotInitialized;
    // A missing core is reported before a missing result pointer, and the other functions
    // returning 171500 keep the same order.
    if (!cameras) return kMissingOut;
    return current->callAction().getCameraInfo(*cameras);
}

int selectCamera(int cameraIndex, int capabilityIndex, int frameRate, int rotation, int force) {
    CoreHolder::Call current(state().core);
    if (!current) return kNotInitialized;
    return current->callAction().selectCamera(cameraIndex, capabilityIndex, frameRate, rotation, force != 0);
}

// Null means either that there is no core or that no call is current. The text lives in a buffer
// of its own, so makeCall does not disturb it, but the next getCurrentCall that finds a call
// overwrites it.
const char* getCurrentCall() {
    Interface& s = state();
    CoreHolder::Call current(s.core);
    if (!current) return nullptr;
    std::optional<std::string> id = current->callAction().getCurrentCall();
    if (!id) return nullptr;
    platform::MutexLock lock(s.callIdLock);
    std::snprintf(s.currentCall, sizeof s.currentCall, "%s", id->c_str());
    return s.currentCall;
}

int enableLoudSpeaker(int enable) {
    CoreHolder::Call current(state().core);
    if (!current) return kNotInitialized;
    return current->callAction().enableLoudSpeaker(enable != 0);
}

// Without a core the answer is 0, the same as for a speaker that is off. getMuteStatus and
// getCodecEnabled work the same way.
int getLoudSpeakerStatus() {
    CoreHolder::Call current(state().core);
    return current && current->callAction().getLoudSpeakerStatus() ? 1 : 0;
}

int setMute(int mute) {
    CoreHolder::Call current(state().core);
    if (!current) return kNotInitialized;
    return current->callAction().setMute(mute != 0);
}

int getMuteStatus() {
    CoreHolder::Call current(state().core);
    return current && current->callAction().getMuteStatus() ? 1 : 0;
}

int setAudioConfigEnabled(int type, int enabled, int mode) {
    CoreHolder::Call current(state().core);
    if (!current) return kNotInitialized;
    return current->callAction().setAudioConfigEnabled(type, enabled != 0, mode);
}

int getAudioConfigEnabled(int type, int* enabled, int* mode) {
    CoreHolder::Call current(state().core);
    if (!current) return kNotInitialized;
    if (!enabled || !mode) return kMissingOut;
    // The call layer works with a bool, so its answer is taken here and written to the caller's
    // int only on success. mode is passed directly, so what it holds after a failure is up to the
    // call layer.
    bool on = false;
    int result = current->callAction().getAudioConfigEnabled(type, on, *mode);
    if (result == 0) *enabled = on ? 1 : 0;
    return result;
}

int setCodecEnabled(int type, int enabled) {
    CoreHolder::Call current(state().core);
    if (!current) return kNotInitialized;
    return current->callAction().setCodecEnabled(type, enabled != 0);
}

int getCodecEnabled(int type) {
    CoreHolder::Call current(state().core);
    return current && current->callAction().getCodecEnabled(type) ? 1 : 0;
}

// The id selects the call and a nonzero video the picture stream instead of the sound; a null id
// is passed as an empty text.
int getCallStatistics(const char* callId, int video, MediaStatisticsInfo* statistics) {
    CoreHolder::Call current(state().core);
    if (!current) return kNotInitialized;
    if (!statistics) return kMissingOut;
    return current->callAction().getCallStatistics(text(callId), video != 0, *statistics);
}

void setVideoBitRates(int bitRate) {
    CoreHolder::Call current(state().core);
    if (current) current->callAction().setVideoBitRates(bitRate);
}

int getNetworkStatistic(const char* callId, std::int64_t* durationSeconds, std::int64_t* cellularSent,
                        std::int64_t* cellularReceived, std::int64_t* wifiSent, std::int64_t* wifiReceived) {
    CoreHolder::Call current(state().core);
    if (!current) return kNotInitialized;
    // All five pointers are required, even if the caller wants a single number. They are checked
    // before the call layer is asked.
    if (!durationSeconds || !cellularSent || !cellularReceived || !wifiSent || !wifiReceived) return kMissingOut;
    // Collected in a local first, so a failure leaves the caller's five numbers untouched.
    TrafficStatistics traffic;
    int result = current->callAction().getNetworkStatistic(text(callId), traffic);
    if (result != 0) return result;
    *durationSeconds = traffic.durationSeconds;
    *cellularSent = traffic.cellularBytesSent;
    *cellularReceived = traffic.cellularBytesReceived;
    *wifiSent = traffic.wifiBytesSent;
    *wifiReceived = traffic.wifiBytesReceived;
    return 0;
}

void setCallControlFlag(int flag) {
    CoreHolder::Call current(state().core);
    if (current) current->callAction().setCallControlFlag(flag != 0);
}

int setUserData(int type, const char* data) {
    CoreHolder::Call current(state().core);
    if (!current) return kNotInitialized;
    // data is passed on even when null, unlike the call ids, which are turned into empty texts.
    // getUserData below hands on its buffer and size in the same way.
    return current->callAction().setUserData(type, data);
}

int getUserData(int type, char* buffer, int size) {
    CoreHolder::Call current(state().core);
    if (!current) return kNotInitialized;
    return current->callAction().getUserData(type, buffer, size);
}

// Takes effect at the next initialize; a running core keeps the environment it was made with. An
// empty function brings back the default environment.
void setCallEnvironmentMaker(std::function<CallEnvironment()> maker) {
    Interface& s = state();
    platform::MutexLock lock(s.settingsLock);
    s.callEnvironment = std::move(maker);
}

// The voice note encoder needs no core: these four functions go straight to it, so they work
// before initialize and after unInitialize.
int amrEncoderInit() { return amr_voice_encoder_create(); }

int amrEncoderUninit() { return amr_voice_encoder_free(); }

int amrEncoderSetMode(int mode) { return amr_voice_encoder_init(mode); }

int amrEncode(const std::int16_t* samples, int sampleCount, std::uint8_t* out, int outSize) {
    // Both sizes are narrowed to 16 bits, so the caller keeps the sample count and the buffer size
    // at 32767 or below.
    return amr_voice_encoder_encode(samples, static_cast<std::int16_t>(sampleCount), out,
                                    static_cast<std::int16_t>(outSize), kVoiceNoteMode);
}

}  // namespace KWBClient

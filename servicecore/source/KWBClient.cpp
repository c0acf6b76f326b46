#include "servicecore/source/KWBClient.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>

#include "media/AmrVoiceEncoder.h"
#include "media/MediaEngines.h"
#include "platform/audio/StandInAudioDevice.h"
#include "platform/foundation/ThreadAnnotations.h"
#include "servicecore/source/CoreHolder.h"
#include "servicecore/source/PayloadScrambler.h"
#include "servicecore/source/RVErrorCode.h"
#include "servicecore/source/dravikinterface.h"
#include "servicecore/source/servicecore.h"

namespace {

constexpr int kNotInitialized = static_cast<int>(rvcode::NOT_INITIALIZED);
constexpr int kMissingOut = 171500;
// Voice notes are encoded at 4.75 kbit/s.
constexpr int kVoiceNoteMode = 0;
// How long unInitialize lets the logout frame leave before the core stops.
constexpr int kLogoutLeaveMs = 300;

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

// The flat interface's process-wide state. Never destroyed: a process that
// exits without unInitialize stops the core from an exit hook, after which
// the core's threads are gone.
struct Interface {
    CoreHolder core;
    // initialize and unInitialize, one at a time.
    platform::Mutex lifeLock;
    bool exitHookInstalled GUARDED_BY(lifeLock) = false;
    platform::Mutex settingsLock;
    TraceSettings trace GUARDED_BY(settingsLock);
    NetworkSettings network GUARDED_BY(settingsLock);
    std::function<CallEnvironment()> callEnvironment GUARDED_BY(settingsLock);
    void (*printLog)(const char*) GUARDED_BY(settingsLock) = nullptr;
    platform::Mutex callIdLock;
    char callId[65] GUARDED_BY(callIdLock) = {};
    char currentCall[65] GUARDED_BY(callIdLock) = {};
    std::once_flag versionOnce;
    char version[128] = {};
};

Interface& state() {
    static Interface& s = *new Interface;
    return s;
}

const char* text(const char* value) { return value ? value : ""; }

// The core's entries are trampolines that only forward to the application's
// slots (a null text as an empty one); a null slot leaves the entry empty.
template <typename T>
T passOn(T value) {
    return value;
}
const char* passOn(const char* value) { return text(value); }

template <typename... Args>
std::function<void(Args...)> forwarder(void (*slot)(Args...)) {
    if (!slot) return {};
    return [slot](Args... args) { slot(passOn(args)...); };
}

DravikCoreCallbacks coreTable(const KWBCallbackInterface& application) {
    DravikCoreCallbacks table;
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
    return table;
}

CallEnvironment defaultCallEnvironment() {
    CallEnvironment environment;
    environment.media = makeMediaLayer(std::make_shared<platform::StandInAudioDevice>());
    return environment;
}

void buildVersion() {
    Interface& s = state();
    std::call_once(s.versionOnce, [&s] {
        std::snprintf(s.version, sizeof s.version, "%s#%s#%s#%s#%s#%s %s", "3.0.0.0", "iOS", "arm", "voice=true",
                      "video=true", "Dec 16 2026", "20:00:00");
    });
}

const char* networkName(int type) {
    static const char* const names[] = {"NONE", "WIFI", "4G", "3G", "2G", "LAN"};
    return type >= 0 && type <= 5 ? names[type] : "unkonw";
}

// The call layer's media trace follows the trace switch; its lines also go
// to the application's log slot.
void applyMediaTrace(DravikCore& core) {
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
    if (enabled && printLog) {
        callback = [printLog](int, const char* line) {
            printLog(line ? line : "");
            return 0;
        };
    }
    core.callAction().SetMediaTrace(enabled, enabled ? path : std::string(), std::move(callback));
}

}  // namespace

namespace KWBClient {

DravikCore* core() {
    CoreHolder::Call call(state().core);
    return call.get();
}

int initialize(const KWBCallbackInterface* callbacks) {
    Interface& s = state();
    buildVersion();
    if (!callbacks) return static_cast<int>(rvcode::NO_CALLBACK_TABLE);
    platform::MutexLock life(s.lifeLock);
    if (s.core.holds()) return static_cast<int>(rvcode::ALREADY_INITIALIZED);
    trace_set_log_callback([slot = callbacks->onPrintLog](int, const char* line) {
        if (slot) slot(line);
    });
    NetworkSettings network;
    std::function<CallEnvironment()> makeEnvironment;
    {
        platform::MutexLock lock(s.settingsLock);
        network = s.network;
        makeEnvironment = s.callEnvironment ? s.callEnvironment : defaultCallEnvironment;
        s.printLog = callbacks->onPrintLog;
    }
    auto created = std::make_unique<DravikCore>(coreTable(*callbacks), makeEnvironment(), network);
    if (created->Start() != 0) return static_cast<int>(rvcode::CORE_NOT_CREATED);
    DravikCore& core = *created;
    s.core.install(std::move(created));
    RV_TRACE("initialize, version[%s]", s.version);
    applyMediaTrace(core);
    core.callAction().Run();
    if (!s.exitHookInstalled) {
        // A process that ends without unInitialize still stops the core's
        // threads before it goes.
        s.exitHookInstalled = true;
        std::atexit([] { unInitialize(); });
    }
    return 0;
}

int unInitialize() {
    Interface& s = state();
    platform::MutexLock life(s.lifeLock);
    std::unique_ptr<DravikCore> current = s.core.remove();
    if (!current) return kNotInitialized;
    RV_TRACE(" unInitialize");
    if (current->g_bLoginRequested()) {
        std::uint32_t clientNo = 0;
        RV_TRACE("Disconnect to KWB");
        current->dravik_core_set_login_requested(false);
        if (current->logout(clientNo) == 0) current->serviceManage().WaitUntilSent(clientNo, kLogoutLeaveMs);
    }
    bool tracing;
    {
        platform::MutexLock lock(s.settingsLock);
        tracing = s.trace.enabled;
        // The network as last described stays for the next core.
        s.network = current->connectionState().network;
    }
    if (tracing) current->callAction().SetMediaTrace(false, std::string(), {});
    current.reset();
    RV_TRACE("unInitialize finished");
    return 0;
}

const char* getVersion() {
    buildVersion();
    return state().version;
}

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
            if (path && *path) trace.path = std::string(path).substr(0, 512);
            if (crashLogPath && *crashLogPath) trace.crashLogPath = crashLogPath;
            if (furtherText && *furtherText) trace.furtherText = furtherText;
            trace.deadline = deadline;
            if (path && *path) {
                std::string given(path);
                auto slash = given.rfind('/');
                trace.mediaLogPath = (slash == std::string::npos ? std::string("./") : given.substr(0, slash + 1)) +
                                     "rvmediaConsole.log";
            }
        }
        tracePath = trace.path;
    }
    trace_set_flag(enabled != 0, tracePath);
    CoreHolder::Call current(s.core);
    if (current) applyMediaTrace(*current.get());
}

int encryptData(std::uint8_t* out, int outSize, const char* text, const char* key) {
    return dravik_core_encrypt(out, outSize, text, key);
}

int setServiceAddress(const char* sdkVersion, const char* connectorHost, int connectorPort, const char*, int) {
    CoreHolder::Call current(state().core);
    if (!current) return kNotInitialized;
    current->setServiceAddress(text(sdkVersion), text(connectorHost), connectorPort);
    return 0;
}

void setNetworkType(int networkType, int subType, const char* localIp, const char* netId, int forceReconnect) {
    if (localIp && netId) {
        RV_TRACE("setNetworkType (networktype=%s,ip=%s,netId=%s,forceReconnect=%d)", networkName(networkType), localIp,
                 netId, forceReconnect);
    } else {
        RV_TRACE("setNetworkType (networktype=%s,forceReconnect=%d)", networkName(networkType), forceReconnect);
    }
    Interface& s = state();
    CoreHolder::Call current(s.core);
    if (current) {
        current->dravik_core_set_network_type(networkType, subType, localIp, netId, forceReconnect != 0);
        return;
    }
    platform::MutexLock lock(s.settingsLock);
    s.network.type = networkType;
    s.network.subType = subType;
    if (localIp && *localIp) s.network.identity.ip = localIp;
    if (netId && *netId) s.network.identity.netId = netId;
}

void appEnterBackground() {
    CoreHolder::Call current(state().core);
    if (current) current->dravik_core_iphoneFrontToBack();
}

int setEncryptEnabled(int enabled) {
    CoreHolder::Call current(state().core);
    if (!current) return kNotInitialized;
    RV_TRACE("setEncryptEnabled enable=%d", enabled);
    current->m_encryptEnabled = enabled != 0;
    return 0;
}

int login(std::uint32_t* clientNo, const char* userName, const char* secret, const char* appId, int deviceKind,
          const char* deviceId, int networkType, int mode, int authType, const char* timestamp) {
    CoreHolder::Call current(state().core);
    if (!current) return kNotInitialized;
    current->dravik_core_set_login_requested(true);
    if (!clientNo) return static_cast<int>(rvcode::REQUEST_BAD_ARGUMENT);
    return current->login(*clientNo, userName, secret, appId, authType, static_cast<std::uint32_t>(deviceKind),
                          deviceId, networkType, mode, timestamp);
}

int logout(std::uint32_t* clientNo) {
    CoreHolder::Call current(state().core);
    if (!current) return kNotInitialized;
    RV_TRACE("Disconnect to KWB");
    current->dravik_core_set_login_requested(false);
    if (!clientNo) return static_cast<int>(rvcode::REQUEST_BAD_ARGUMENT);
    return current->logout(*clientNo);
}

int sendTextMessage(std::uint32_t* clientNo, std::uint32_t msgType, const char* receiver, const char* content,
                    const char* userData, const char* fileName) {
    CoreHolder::Call current(state().core);
    if (!current) return kNotInitialized;
    if (!clientNo) return static_cast<int>(rvcode::REQUEST_BAD_ARGUMENT);
    return current->sendTextMessage(*clientNo, msgType, receiver, content, userData, fileName);
}

int syncMessage(std::uint32_t* clientNo, const char* versions) {
    CoreHolder::Call current(state().core);
    if (!current) return kNotInitialized;
    if (!clientNo) return static_cast<int>(rvcode::REQUEST_BAD_ARGUMENT);
    return current->syncMessage(*clientNo, versions);
}

int makeCall(const char** callId, int callType, const char* called) {
    Interface& s = state();
    CoreHolder::Call current(s.core);
    if (!current) return kNotInitialized;
    if (called) RV_TRACE("makeCall,callType=%d,called=%s", callType, called);
    platform::MutexLock lock(s.callIdLock);
    std::string id = current->callAction().NewCallId();
    std::snprintf(s.callId, sizeof s.callId, "%s", id.c_str());
    current->callAction().makeCall(s.callId, callType, text(called));
    if (callId) *callId = s.callId;
    return 0;
}

int acceptCall(const char* callId, int callType) {
    CoreHolder::Call current(state().core);
    if (!current) return kNotInitialized;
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
    RV_TRACE("setVideoView,view=%d,localView=%d", remoteView ? 1 : 0, localView ? 1 : 0);
    return current->callAction().setVideoView(std::move(remoteView), std::move(localView));
}

int getCameraInfo(std::vector<CameraInfo>* cameras) {
    CoreHolder::Call current(state().core);
    if (!current) return kNotInitialized;
    if (!cameras) return kMissingOut;
    return current->callAction().getCameraInfo(*cameras);
}

int selectCamera(int cameraIndex, int capabilityIndex, int frameRate, int rotation, int force) {
    CoreHolder::Call current(state().core);
    if (!current) return kNotInitialized;
    return current->callAction().selectCamera(cameraIndex, capabilityIndex, frameRate, rotation, force != 0);
}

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
    if (!durationSeconds || !cellularSent || !cellularReceived || !wifiSent || !wifiReceived) return kMissingOut;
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
    return current->callAction().setUserData(type, data);
}

int getUserData(int type, char* buffer, int size) {
    CoreHolder::Call current(state().core);
    if (!current) return kNotInitialized;
    return current->callAction().getUserData(type, buffer, size);
}

void setCallEnvironmentMaker(std::function<CallEnvironment()> maker) {
    Interface& s = state();
    platform::MutexLock lock(s.settingsLock);
    s.callEnvironment = std::move(maker);
}

int amrEncoderInit() { return amr_voice_encoder_create(); }

int amrEncoderUninit() { return amr_voice_encoder_free(); }

int amrEncoderSetMode(int mode) { return amr_voice_encoder_init(mode); }

int amrEncode(const std::int16_t* samples, int sampleCount, std::uint8_t* out, int outSize) {
    return amr_voice_encoder_encode(samples, static_cast<std::int16_t>(sampleCount), out,
                                    static_cast<std::int16_t>(outSize), kVoiceNoteMode);
}

}  // namespace KWBClient

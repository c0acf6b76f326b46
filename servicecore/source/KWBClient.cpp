#include "servicecore/source/KWBClient.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

#include "servicecore/source/PayloadScrambler.h"
#include "servicecore/source/RVErrorCode.h"
#include "servicecore/source/call/VoiceEncoder.h"
#include "servicecore/source/dravikinterface.h"
#include "servicecore/source/servicecore.h"

namespace {

constexpr int kNotInitialized = static_cast<int>(rvcode::NOT_INITIALIZED);

std::atomic<DravikCore*> g_core{nullptr};
KWBCallbackInterface g_application{};
std::once_flag g_versionOnce;
char g_version[128];
std::mutex g_callIdLock;
char g_callId[65];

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
std::mutex g_traceLock;
TraceSettings g_trace;

// The call layer's media trace follows the trace switch.
void applyMediaTrace(DravikCore* core) {
    if (!core) return;
    std::lock_guard guard(g_traceLock);
    core->callAction().SetMediaTrace(g_trace.enabled, g_trace.enabled ? g_trace.mediaLogPath : std::string());
}

const char* text(const char* value) { return value ? value : ""; }

// Trampolines: the core step of each event, then the application's slot.
void coreOnConnect(DravikCore* core, std::uint32_t clientNo, std::uint32_t reason, int authState, const char* json) {
    if (!core->dravik_core_process_auth_state(clientNo, reason, authState, json)) return;
    if (!g_application.onConnect) return;
    if (!g_bLoginRequested) {
        core->dravik_core_pause_network();
        reason = rvcode::NO_LOGIN_WANTED;
    }
    g_application.onConnect(clientNo, reason, text(json));
}

void coreOnLogOut(DravikCore* core, std::uint32_t clientNo, std::uint32_t reason) {
    core->dravik_core_set_auth_state(false);
    core->dravik_core_pause_network();
    if (g_application.onLogOut) g_application.onLogOut(clientNo, reason);
}

void coreOnSyncMessage(DravikCore*, std::uint32_t clientNo, std::uint32_t reason, const char* json) {
    if (g_application.onSyncMessage) g_application.onSyncMessage(clientNo, reason, text(json));
}

void coreOnSendMessage(DravikCore*, std::uint32_t clientNo, std::uint32_t reason) {
    if (g_application.onSendMessage) g_application.onSendMessage(clientNo, reason);
}

void coreOnReceiveMessage(DravikCore* core, std::uint64_t version, const char* json) {
    core->dravik_core_confirm_message_version();
    if (g_application.onReceiveMessage) g_application.onReceiveMessage(version, text(json));
}

void coreOnReceiveMessageVersion(DravikCore* core, std::uint64_t version) {
    core->dravik_core_confirm_message_version();
    if (g_application.onReceiveMessageVersion) g_application.onReceiveMessageVersion(version);
}

void coreOnGetMessageVersion(DravikCore*, std::uint64_t* version) {
    if (g_application.onGetMessageVersion) g_application.onGetMessageVersion(version);
}

DravikCoreCallbacks coreTable() {
    DravikCoreCallbacks table;
    table.onConnect = coreOnConnect;
    table.onLogOut = coreOnLogOut;
    table.onSyncMessage = coreOnSyncMessage;
    table.onSendMessage = coreOnSendMessage;
    table.onReceiveMessage = coreOnReceiveMessage;
    table.onReceiveMessageVersion = coreOnReceiveMessageVersion;
    table.onGetMessageVersion = coreOnGetMessageVersion;
    return table;
}

void buildVersion() {
    std::call_once(g_versionOnce, [] {
        std::snprintf(g_version, sizeof g_version, "%s#%s#%s#%s#%s#%s %s", "3.0.0.0", "iOS", "arm", "voice=true",
                      "video=true", "Dec 16 2026", "20:00:00");
    });
}

const char* networkName(int type) {
    static const char* const names[] = {"NONE", "WIFI", "4G", "3G", "2G", "LAN"};
    return type >= 0 && type <= 5 ? names[type] : "unkonw";
}

}  // namespace

namespace KWBClient {

DravikCore* core() { return g_core.load(); }

int initialize(const KWBCallbackInterface* callbacks) {
    buildVersion();
    trace_set_log_callback([](int, const char* line) {
        if (g_application.onPrintLog) g_application.onPrintLog(line);
    });
    if (!callbacks) return static_cast<int>(rvcode::NO_CALLBACK_TABLE);
    if (g_core.load()) return static_cast<int>(rvcode::ALREADY_INITIALIZED);
    g_application = *callbacks;
    auto* created = new DravikCore(coreTable());
    if (created->Start() != 0) {
        created->APICall();
        delete created;
        return static_cast<int>(rvcode::CORE_NOT_CREATED);
    }
    g_core = created;
    RV_TRACE("initialize, version[%s]", g_version);
    applyMediaTrace(created);
    created->callAction().Start();
    return 0;
}

int unInitialize() {
    DravikCore* current = g_core.load();
    if (!current) return kNotInitialized;
    RV_TRACE(" unInitialize");
    if (g_bLoginRequested) {
        std::uint32_t clientNo = 0;
        logout(&clientNo);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));  // lets the logout frame leave
    }
    bool tracing = false;
    {
        std::lock_guard guard(g_traceLock);
        tracing = g_trace.enabled;
    }
    if (tracing) current->callAction().SetMediaTrace(false, std::string());
    current->APICall();
    g_core = nullptr;
    delete current;
    g_bLoginRequested = false;
    RV_TRACE("unInitialize finished");
    return 0;
}

const char* getVersion() {
    buildVersion();
    return g_version;
}

void setTraceFlag(int enabled, const char* path, int level, const char* crashLogPath, const char* furtherText,
                  int uploadPolicy, std::int64_t deadline) {
    std::string tracePath;
    {
        std::lock_guard guard(g_traceLock);
        g_trace.enabled = enabled != 0;
        g_trace.level = level;
        g_trace.uploadPolicy = uploadPolicy;
        if (g_trace.enabled) {
            if (path && *path) g_trace.path = std::string(path).substr(0, 512);
            if (crashLogPath && *crashLogPath) g_trace.crashLogPath = crashLogPath;
            if (furtherText && *furtherText) g_trace.furtherText = furtherText;
            g_trace.deadline = deadline;
            if (path && *path) {
                std::string given(path);
                auto slash = given.rfind('/');
                g_trace.mediaLogPath = (slash == std::string::npos ? std::string("./") : given.substr(0, slash + 1)) +
                                       "rvmediaConsole.log";
            }
        }
        tracePath = g_trace.path;
    }
    trace_set_flag(enabled != 0, tracePath);
    applyMediaTrace(g_core.load());
}

int encryptData(std::uint8_t* out, int outSize, const char* text, const char* key) {
    return dravik_core_encrypt(out, outSize, text, key);
}

int setServiceAddress(const char* sdkVersion, const char* connectorHost, int connectorPort, const char*, int) {
    DravikCore* current = g_core.load();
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
    if (DravikCore* current = g_core.load()) {
        current->dravik_core_set_network_type(networkType, subType, localIp, netId, forceReconnect != 0);
        return;
    }
    g_NetworkType = networkType;
    g_NetSubType = subType;
    NetworkIdentity identity = network_identity();
    if (localIp && *localIp) identity.ip = localIp;
    if (netId && *netId) identity.netId = netId;
    set_network_identity(identity);
}

void appEnterBackground() {
    if (DravikCore* current = g_core.load()) current->dravik_core_iphoneFrontToBack();
}

int setEncryptEnabled(int enabled) {
    DravikCore* current = g_core.load();
    if (!current) return kNotInitialized;
    RV_TRACE("setEncryptEnabled enable=%d", enabled);
    current->m_encryptEnabled = enabled != 0;
    return 0;
}

int login(std::uint32_t* clientNo, const char* userName, const char* secret, const char* appId, int deviceKind,
          const char* deviceId, int networkType, int mode, int authType, const char* timestamp) {
    DravikCore* current = g_core.load();
    if (!current) return kNotInitialized;
    g_bLoginRequested = true;
    if (!clientNo) return static_cast<int>(rvcode::REQUEST_BAD_ARGUMENT);
    return current->login(*clientNo, userName, secret, appId, authType, static_cast<std::uint32_t>(deviceKind),
                          deviceId, networkType, mode, timestamp);
}

int logout(std::uint32_t* clientNo) {
    DravikCore* current = g_core.load();
    if (!current) return kNotInitialized;
    RV_TRACE("Disconnect to KWB");
    g_bLoginRequested = false;
    if (!clientNo) return static_cast<int>(rvcode::REQUEST_BAD_ARGUMENT);
    return current->logout(*clientNo);
}

int sendTextMessage(std::uint32_t* clientNo, std::uint32_t msgType, const char* receiver, const char* content,
                    const char* userData, const char* fileName) {
    DravikCore* current = g_core.load();
    if (!current) return kNotInitialized;
    if (!clientNo) return static_cast<int>(rvcode::REQUEST_BAD_ARGUMENT);
    return current->sendTextMessage(*clientNo, msgType, receiver, content, userData, fileName);
}

int syncMessage(std::uint32_t* clientNo, const char* versions) {
    DravikCore* current = g_core.load();
    if (!current) return kNotInitialized;
    if (!clientNo) return static_cast<int>(rvcode::REQUEST_BAD_ARGUMENT);
    return current->syncMessage(*clientNo, versions);
}

int makeCall(const char** callId, int callType, const char* called) {
    DravikCore* current = g_core.load();
    if (!current) return kNotInitialized;
    if (called) RV_TRACE("makeCall,callType=%d,called=%s", callType, called);
    std::lock_guard guard(g_callIdLock);
    std::string id = current->callAction().NewCallId();
    std::snprintf(g_callId, sizeof g_callId, "%s", id.c_str());
    current->callAction().MakeCall(g_callId, callType, text(called));
    if (callId) *callId = g_callId;
    return 0;
}

int acceptCall(const char* callId, int callType) {
    DravikCore* current = g_core.load();
    if (!current) return kNotInitialized;
    if (callId) RV_TRACE("acceptCall,Type=%d,callid=%s", callType, callId);
    current->callAction().AcceptCall(text(callId));
    return 0;
}

int alertingCall(const char* callId) {
    DravikCore* current = g_core.load();
    if (!current) return kNotInitialized;
    if (callId) RV_TRACE("alertingCall,callid=%s", callId);
    current->callAction().AlertingCall(text(callId));
    return 0;
}

int releaseCall(const char* callId, int reason) {
    DravikCore* current = g_core.load();
    if (!current) return kNotInitialized;
    if (callId) RV_TRACE("releaseCall,callid=%s,reason=%d", callId, reason);
    current->callAction().ReleaseCall(text(callId));
    return 0;
}

int sendDTMF(const char* callId, char digit) {
    DravikCore* current = g_core.load();
    if (!current) return kNotInitialized;
    return current->callAction().SendDTMF(text(callId), digit);
}

int amrEncoderInit() { return amr_voice_encoder_create(); }

int amrEncoderUninit() { return amr_voice_encoder_free(); }

int amrEncoderSetMode(int mode) { return amr_voice_encoder_init(mode); }

int amrEncode(const std::int16_t* samples, int sampleCount, std::uint8_t* out, int outSize) {
    return amr_voice_encoder_encode(samples, static_cast<std::int16_t>(sampleCount), out,
                                    static_cast<std::int16_t>(outSize));
}

}  // namespace KWBClient

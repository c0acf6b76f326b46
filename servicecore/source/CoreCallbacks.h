#pragma once
// The core's own callback table: the entries through which the core passes
// each event on, after its own step. The flat interface fills them with
// trampolines that forward to the application's slots; an empty entry is not
// wanted. The table is filled before the core is made and never changes
// afterwards, so every thread of the core reads it without a lock.

#include <array>
#include <cstdint>
#include <functional>

#include "servicecore/source/ResultSlots.h"

// A position in degrees.
struct GeoPosition {
    double latitude = 0;
    double longitude = 0;
};

struct DravikCoreCallbacks {
    std::function<void(std::uint32_t clientNo, std::uint32_t reason, const char* json)> onConnect;
    std::function<void(std::uint32_t clientNo, std::uint32_t reason)> onLogOut;
    std::function<void(std::uint32_t clientNo, std::uint32_t reason, const char* json)> onSyncMessage;
    std::function<void(std::uint32_t clientNo, std::uint32_t reason)> onSendMessage;
    std::function<void(std::uint64_t version, const char* json)> onReceiveMessage;
    std::function<void(std::uint64_t version)> onReceiveMessageVersion;
    std::function<void(std::uint64_t* version)> onGetMessageVersion;
    // The device's position, which the speed-test result file records.
    std::function<GeoPosition()> onGetPosition;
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

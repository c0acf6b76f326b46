#pragma once
// What the request builders and reply handlers hand to the core object: each
// result and push of the session and the messages. The core runs its own
// step for the event (auth state, confirmation, log order), then passes it
// to the application through its callback table.

#include <cstdint>
#include <string>

#include "servicecore/source/RVprotobuf/ServicePolicy.h"

class ServiceEvents {
public:
    virtual ~ServiceEvents() = default;

    // A login result, a connection state or a pushed auth state (client
    // number 0); json is the result text, or null.
    virtual void onConnect(std::uint32_t clientNo, std::uint32_t reason, int authState, const char* json) = 0;
    virtual void onLogOut(std::uint32_t clientNo, std::uint32_t reason) = 0;
    virtual void onSendMessage(std::uint32_t clientNo, std::uint32_t reason) = 0;
    virtual void onSyncMessage(std::uint32_t clientNo, std::uint32_t reason, const char* json) = 0;
    virtual void onReceiveMessage(std::uint64_t version, const char* json) = 0;
    virtual void onReceiveMessageVersion(std::uint64_t version) = 0;
    // The log order of a login reply or of a log-upload push.
    virtual void onReceiveServerEnableTrace(const wire::TraceOrder& order) = 0;
    // The confirmation count a login reply carries.
    virtual void onConfirmEvery(int lots) = 0;
    // The account of a login that keeps its data.
    virtual void onLocalAccount(const std::string& userName) = 0;
};

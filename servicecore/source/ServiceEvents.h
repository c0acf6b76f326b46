#pragma once
// What the request builders and reply handlers hand to the core object: each
// result and push of the service. The core runs its own step for the event
// (auth state, confirmation, log order, server orders), then passes it to the
// application through its callback table.

#include <cstdint>
#include <string>

#include "wire/ServicePolicy.h"
#include "servicecore/source/ResultSlots.h"
#include "servicecore/source/ServerOrders.h"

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

    // Replies that go to their slot unchanged; text is null when the reply
    // gave none.
    virtual void onResult(ResultSlot slot, std::uint32_t clientNo, std::uint32_t reason) = 0;
    virtual void onTextResult(TextResultSlot slot, std::uint32_t clientNo, std::uint32_t reason, const char* text) = 0;
    virtual void onSetPersonInfo(std::uint32_t clientNo, std::uint32_t reason, std::uint64_t version) = 0;
    // Pushes of the customer-service channel and the meeting notices.
    virtual void onReceiveZkqMessage(std::uint64_t version, const char* json) = 0;
    virtual void onReceiveZkqCmdMessage(std::uint32_t event, const char* json) = 0;
    virtual void onReceiveMultimediaMeetingMessage(std::uint32_t kind, const char* json) = 0;

    // The service's orders: a connector move, one speed test, a newer
    // address file.
    virtual void onTransferOrder(const TransferOrder& order) = 0;
    virtual void onSpeedTestOrder(const SpeedTestOrder& order) = 0;
    virtual void onAddressFileOrder(const wire::AddressFileNotice& notice) = 0;
    // The server addresses of a login reply's transfer policy, each with its
    // kind; the list is written back once after the last one.
    virtual void onTransferAddress(const std::string& /*host*/, std::uint32_t /*port*/, std::uint32_t /*kind*/) {}
    virtual void onTransferAddressesDone() {}
};

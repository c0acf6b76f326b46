#pragma once
// What the service-core targets share: the envelope a fuzzed payload arrives
// in, and an event sink that records what the handlers report and aborts on
// a report no handler may make.
//
// Every JSON text a handler hands out must parse as an object (the group
// creation's result carries the bare group id instead); the bodies one reply
// or push hands out stay within the reply text limit.

#include <cJSON.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "MsgLite.pb.h"
#include "wire/PayloadScrambler.h"
#include "servicecore/source/RVErrorCode.h"
#include "wire/WireLimits.h"
#include "servicecore/source/ServiceEvents.h"
#include "tests/fuzz/FuzzSupport.h"

namespace fuzz {

// How a payload is delivered: as the service sends it, scrambled under the
// payload key, and under a service error code (the payload then unread).
enum class Delivery { Plain, Scrambled, ServiceError };
inline constexpr Delivery kDeliveries[] = {Delivery::Plain, Delivery::Scrambled, Delivery::ServiceError};
inline constexpr std::uint32_t kServiceError = 520003;
inline constexpr std::uint32_t kClientNo = 7;

// The envelope of a reply (with its request number) or a push (without)
// carrying the payload.
inline MsgLiteInner envelopeOf(std::uint32_t type, const std::uint8_t* data, std::size_t size, Delivery delivery,
                               bool reply) {
    MsgLiteInner envelope;
    envelope.set_prototype(type);
    if (reply) envelope.set_protoclientno(kClientNo);
    envelope.set_protoerrorcode(delivery == Delivery::ServiceError ? kServiceError : rvcode::OK);
    std::string payload(reinterpret_cast<const char*>(data), size);
    if (delivery == Delivery::Scrambled && !payload.empty()) {
        std::uint32_t plainLength = 0;
        envelope.set_protodata(EncryptPayload(payload, kDefaultPayloadKey, plainLength));
        envelope.set_protoencrypt(plainLength);
    } else {
        envelope.set_protodata(payload);
    }
    return envelope;
}

// The parsed JSON text of a report; aborts when it is not an object.
class ReportedJson {
public:
    explicit ReportedJson(const char* text) : root_(cJSON_Parse(text)) { require(cJSON_IsObject(root_)); }
    ~ReportedJson() { cJSON_Delete(root_); }
    ReportedJson(const ReportedJson&) = delete;
    ReportedJson& operator=(const ReportedJson&) = delete;

    const cJSON* root() const { return root_; }
    const cJSON* get(const char* key) const { return cJSON_GetObjectItemCaseSensitive(root_, key); }

private:
    cJSON* root_;
};

// The body bytes of a message object: its content must be a text.
inline std::size_t bodyBytes(const cJSON* message) {
    const cJSON* content = cJSON_GetObjectItemCaseSensitive(message, "msgContent");
    require(cJSON_IsString(content));
    return std::string(content->valuestring).size();
}

class RecordingEvents : public ServiceEvents {
public:
    struct Result {
        std::uint32_t clientNo = 0;
        std::uint32_t reason = 0;
        bool withJson = false;
    };

    std::vector<Result> connects, logouts, sends, syncs;
    std::vector<std::uint64_t> messages, versions;
    int traceOrders = 0;
    int confirmCounts = 0;

    // Replies and pushes handed out, the orders apart: at most one per frame.
    std::size_t outcomes() const {
        return connects.size() + logouts.size() + sends.size() + syncs.size() + messages.size() + versions.size() +
               others.size() + pushes;
    }

    void onConnect(std::uint32_t clientNo, std::uint32_t reason, int, const char* json) override {
        if (json) {
            ReportedJson checked(json);
        }
        connects.push_back({clientNo, reason, json != nullptr});
    }
    void onLogOut(std::uint32_t clientNo, std::uint32_t reason) override { logouts.push_back({clientNo, reason}); }
    void onSendMessage(std::uint32_t clientNo, std::uint32_t reason) override { sends.push_back({clientNo, reason}); }
    void onSyncMessage(std::uint32_t clientNo, std::uint32_t reason, const char* json) override {
        require(json != nullptr);
        const bool withJson = *json != '\0';
        if (withJson) {
            ReportedJson reply(json);
            const cJSON* list = reply.get("messages");
            require(cJSON_IsArray(list));
            std::size_t bodies = 0;
            const cJSON* message = nullptr;
            cJSON_ArrayForEach(message, list) bodies += bodyBytes(message);
            require(bodies <= wire::kReplyTextLimit);
        }
        syncs.push_back({clientNo, reason, withJson});
    }
    void onReceiveMessage(std::uint64_t version, const char* json) override {
        require(json != nullptr);
        ReportedJson push(json);
        const cJSON* reported = push.get("version");
        require(cJSON_IsNumber(reported) && reported->valuedouble == static_cast<double>(version));
        require(bodyBytes(push.root()) <= wire::kReplyTextLimit);
        messages.push_back(version);
    }
    void onReceiveMessageVersion(std::uint64_t version) override { versions.push_back(version); }
    void onReceiveServerEnableTrace(const wire::TraceOrder&) override { ++traceOrders; }
    void onConfirmEvery(int) override { ++confirmCounts; }
    void onLocalAccount(const std::string&) override { std::abort(); }  // only a login request keeps one

    // The other request families: replies go to their slot, texts are JSON
    // objects; pushes and orders are counted.
    void onResult(ResultSlot, std::uint32_t clientNo, std::uint32_t reason) override {
        others.push_back({clientNo, reason});
    }
    // The slots whose text is one bare field of the reply (a new group's,
    // meeting's or intercom's id, the intercom's microphone holder), not JSON.
    static bool carriesBareText(TextResultSlot slot) {
        return slot == TextResultSlot::CreateGroup || slot == TextResultSlot::CreateMultimediaMeeting ||
               slot == TextResultSlot::CreateInterphoneMeeting || slot == TextResultSlot::ControlInterphoneMic;
    }
    void onTextResult(TextResultSlot slot, std::uint32_t clientNo, std::uint32_t reason, const char* text) override {
        if (text && !carriesBareText(slot)) ReportedJson{text};
        others.push_back({clientNo, reason, text != nullptr});
    }
    void onSetPersonInfo(std::uint32_t clientNo, std::uint32_t reason, std::uint64_t) override {
        others.push_back({clientNo, reason});
    }
    void onReceiveZkqMessage(std::uint64_t, const char* json) override {
        ReportedJson{json};
        ++pushes;
    }
    void onReceiveZkqCmdMessage(std::uint32_t, const char* json) override {
        ReportedJson{json};
        ++pushes;
    }
    void onReceiveMultimediaMeetingMessage(std::uint32_t, const char* text) override {
        require(text != nullptr);
        ++pushes;
    }
    // The service's orders: a push of one, or a login reply, may carry
    // several (a speed test per server); they are counted apart.
    void onTransferOrder(const TransferOrder&) override { ++orders; }
    void onSpeedTestOrder(const SpeedTestOrder&) override { ++orders; }
    void onAddressFileOrder(const wire::AddressFileNotice&) override { ++orders; }

    std::vector<Result> others;
    std::size_t pushes = 0;
    std::size_t orders = 0;
};

}  // namespace fuzz

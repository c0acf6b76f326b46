#pragma once
// A library initialised against the fake IM service, with its login service
// and canned replies, and the helpers the flat-interface tests share:
// decoding what the service received, reading the slots' texts, and running
// a table of requests through their flat functions.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "media/RecordingMediaLayer.h"
#include "servicecore/source/KWBClient.h"
#include "wire/MsgLiteBuffer.h"
#include "tests/servicecore/ClientHarness.h"
#include "tests/support/fakeim/FakeImService.h"
#include "tests/support/fakeim/FakeLoginService.h"

namespace google::protobuf {
class MessageLite;
}

inline constexpr const char* kUser = "clerk01";
inline constexpr const char* kPassword = "pass-word";
inline constexpr const char* kAppToken = "app-token-9";
inline constexpr const char* kAppId = "pharmacy-app";
inline constexpr const char* kDevice = "device-0001";

// The frame codec's output of a message: varint32 length, then the message.
std::string codec(const google::protobuf::MessageLite& message);

template <typename Message>
Message parsed(const std::string& codecBytes) {
    Message message;
    EXPECT_EQ(MsgLiteBuffer::Parse(&message, codecBytes), 0);
    return message;
}

// A member of a JSON text: a string's value, or the unformatted print of
// anything else; empty when absent.
std::string jsonMember(const std::string& json, const char* key);
// The printed form of a member, as the JSON text holds it: exact for
// integers that a double would round.
std::string rawMember(const std::string& json, const char* key);
// A JSON text without its formatting, for comparing with a literal; a text
// that is not JSON as it is.
std::string compactJson(const std::string& text);

// One request of a family, sent through its flat function.
struct RequestCase {
    std::string name;
    std::uint32_t type = 0;
    // Calls the flat function with the client number.
    std::function<int(std::uint32_t* clientNo)> send;
    // The inner message the service must receive, as codec output.
    std::string inner;
    std::string slot;
    // What the slot gets for the fake's canned reply (compact JSON or plain).
    std::string successText;
    std::uint64_t successVersion = 0;
};

// A call that must be refused before anything is built.
struct Refusal {
    std::string name;
    std::function<int(std::uint32_t* clientNo)> send;
};

class ClientFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    static SlotRecorder& recorder() { return SlotRecorder::shared(); }

    // Logs in (with the password by default); the login's client number.
    std::uint32_t loginAndWait(int authType = 3);
    // The fake's requests of one type.
    std::vector<fakeim::Received> requestsOf(std::uint32_t type);
    bool waitForRequestsOf(std::uint32_t type, std::size_t count, int timeoutMs = 5000);
    // Waits until an automatic re-login reported success.
    bool waitForRelogin();

    // Each case three times: the canned reply (the envelope's type and number
    // and the inner message are checked, and the slot's text), a service
    // error with a client number given by the caller, and a payload that
    // does not decode (171132 for replies that are read, 200 for the others).
    void expectRequestCases(const std::vector<RequestCase>& cases);
    // Each case queued while no connection exists, then each left unanswered
    // for 30 s: exactly one local result every time (171139, then 171137).
    void expectOneLocalResultEach(const std::vector<RequestCase>& cases);
    // Each call answered 171130 with no number taken and nothing sent.
    void expectRefused(const std::vector<Refusal>& refusals);
    // Each case answered 171003 once the library is uninitialised.
    static void expectNotInitialised(const std::vector<RequestCase>& cases);

    // The media layer of the library's calls.
    std::shared_ptr<RecordingMediaLayer> media = std::make_shared<RecordingMediaLayer>();
    fakeim::FakeImService fake;
    fakeim::FakeLoginService logins;
    KWBCallbackInterface table = SlotRecorder::table();
    int port = 0;
};

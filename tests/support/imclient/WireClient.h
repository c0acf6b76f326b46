#pragma once
// A bare client of the connector link for tests and benchmarks: one TCP
// connection on which it sends encoded requests and reads replies and pushes
// with the wire library, with no client library in between. It sends what a
// client function would (or anything else) and waits on the answers itself.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "MsgLite.pb.h"
#include "UserAuth.pb.h"
#include "UserAuthResp.pb.h"
#include "wire/FrameSplitter.h"

namespace imtest {

class WireClient : private FrameSplitter::Sink {
public:
    // Connects to 127.0.0.1:port; connected() tells whether it could.
    explicit WireClient(int port);
    ~WireClient() override;
    WireClient(const WireClient&) = delete;
    WireClient& operator=(const WireClient&) = delete;

    bool connected() const { return fd_ >= 0; }

    // Sends a request with the next request number (scrambled under the key
    // when one is given); the number.
    std::uint32_t send(std::uint32_t type, const google::protobuf::MessageLite& inner,
                       const std::string& scrambleKey = "", const std::string& token = "");
    void sendRaw(const std::string& bytes);
    // The reply to the request number, waiting at most the time given.
    std::optional<MsgLiteInner> reply(std::uint32_t clientNo, int timeoutMs = 5000);
    // send, then reply.
    std::optional<MsgLiteInner> call(std::uint32_t type, const google::protobuf::MessageLite& inner,
                                     int timeoutMs = 5000);

    // The pushes of the type received so far, waiting until there are count of them.
    std::vector<MsgLiteInner> pushes(std::uint32_t type, std::size_t count = 0, int timeoutMs = 5000);
    int beatsAnswered() const { return beats_; }
    // Hands every reply and push read from now on to the observer instead of
    // keeping it (a benchmark's clients count and time them as they come).
    void onEnvelope(std::function<void(const MsgLiteInner&)> observer) { observer_ = std::move(observer); }
    // Reads what arrives within the time; false once the connection is closed.
    bool receive(int timeoutMs);
    // Whether the service closed the connection within the time.
    bool waitForClose(int timeoutMs = 5000);

    // Login with the password (type 3) or the application's signature (type 1):
    // the reply's code and message.
    struct Login {
        std::uint32_t code = 0;
        UserAuthRespInner reply;
    };
    Login loginWithPassword(const std::string& account, const std::string& password);
    Login loginWithSignature(const std::string& account, const std::string& appKey, const std::string& appToken);
    Login loginWithToken(const std::string& token);

    // The payload of a reply or push, unscrambled under the key.
    template <typename Message>
    static std::optional<Message> payload(const MsgLiteInner& envelope, const std::string& key);

private:
    void onFrame(const std::uint8_t* frame, std::size_t length) override;
    void onBeat() override { ++beats_; }
    Login login(const UserAuthInner& request, const std::string& token);

    int fd_ = -1;
    bool closed_ = false;
    FrameSplitter splitter_;
    std::uint32_t nextClientNo_ = 1;
    std::map<std::uint32_t, MsgLiteInner> replies_;
    std::map<std::uint32_t, std::vector<MsgLiteInner>> pushes_;
    int beats_ = 0;
    std::function<void(const MsgLiteInner&)> observer_;
};

// The message of an envelope's payload; nothing when it does not decode.
bool readPayload(const MsgLiteInner& envelope, const std::string& key, google::protobuf::MessageLite& message);

template <typename Message>
std::optional<Message> WireClient::payload(const MsgLiteInner& envelope, const std::string& key) {
    Message message;
    if (!readPayload(envelope, key, message)) return std::nullopt;
    return message;
}

}  // namespace imtest

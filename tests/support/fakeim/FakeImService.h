#pragma once
// A stand-in for the IM service on 127.0.0.1: it speaks the connector link's
// framing and envelope, answers keep-alive beats, echoes the request number,
// replies per type code from a script, sends pushes, scrambles payloads like
// the client, and injects faults (dropped connections, silence, an oversize
// length, garbage). Used by the tests and by the local sandbox.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "MsgLite.pb.h"

namespace fakeim {

struct Reply {
    enum class Kind {
        Answer,  // reply at once
        Hold,    // keep the reply until releaseHeld()
    };
    Kind kind = Kind::Answer;
    std::uint32_t code = 200;
    // Codec output of the inner message (length prefix included); empty for none.
    std::string protodata;
    // Scramble protodata under the payload key and set protoencrypt.
    bool scramble = false;
    // Reply under this type instead of the request's (0 keeps the request's).
    std::uint32_t type = 0;
};

struct Received {
    MsgLiteInner envelope;
    // protodata, unscrambled when the request carried protoencrypt.
    std::string plainData;
};

class FakeImService {
public:
    FakeImService();
    ~FakeImService();
    FakeImService(const FakeImService&) = delete;
    FakeImService& operator=(const FakeImService&) = delete;

    // Listens on 127.0.0.1 on a free port; returns the port.
    int start();
    void stop();
    int port() const { return port_; }

    // Replies sent, in order, for every request of the type. A type without
    // a script gets one reply with code 200 and no payload; an empty list
    // means no reply at all.
    void script(std::uint32_t type, std::vector<Reply> replies);
    // Replies worked out from each request of the type; runs on the
    // service's thread under its lock, so it must not call the service.
    // Takes precedence over a script of the same type.
    using Responder = std::function<std::vector<Reply>(const Received& request)>;
    void respond(std::uint32_t type, Responder responder);
    void setAnswerBeats(bool answer);
    // While silent nothing is answered, neither requests nor beats.
    void setSilent(bool silent);
    // Every request of the type gets one reply with code 200 and no payload,
    // kept until releaseHeld().
    void holdReplies(std::uint32_t type);
    void releaseHeld();

    // Sent to every connected client.
    void push(std::uint32_t type, const std::string& protodata, bool scramble = false, std::uint32_t code = 0);
    // The message's codec output pushed with code 200: channel messages and
    // commands (126), meeting notices (129), the server orders...
    void pushMessage(std::uint32_t type, const google::protobuf::MessageLite& message, bool scramble = false);
    void sendRaw(const std::string& bytes);
    // Sends the bytes in pieces of the given size, each its own write.
    void sendInPieces(const std::string& bytes, std::size_t pieceSize);
    void sendOversizeLength();
    void sendGarbage();
    void dropConnections();

    bool waitForRequests(std::size_t count, int timeoutMs);
    bool waitForConnections(std::size_t count, int timeoutMs);
    bool waitForBeats(int count, int timeoutMs);
    std::vector<Received> requests() const;
    // The number of requests received, without copying them.
    std::size_t requestCount() const;
    std::size_t connectionCount() const;
    int beatsReceived() const { return beats_.load(); }

    // The frame of an envelope: varint32 length and the envelope.
    static std::string frame(const MsgLiteInner& envelope);

private:
    struct Client;
    void run();
    void acceptClient();
    void readClient(Client& client);
    void handleFrame(Client& client, const std::uint8_t* frame, std::size_t length);
    void answer(Client& client, const Received& request);
    void sendTo(Client& client, const std::string& bytes);
    void sendToAll(const std::string& bytes);
    void closeClient(std::size_t index);

    int listenFd_ = -1;
    int wakeRead_ = -1;
    int wakeWrite_ = -1;
    int port_ = 0;
    std::thread thread_;
    std::atomic<bool> running_{false};
    std::atomic<bool> answerBeats_{true};
    std::atomic<bool> silent_{false};
    std::atomic<int> beats_{0};

    mutable std::mutex lock_;
    std::condition_variable changed_;
    std::vector<std::unique_ptr<Client>> clients_;
    std::map<std::uint32_t, std::vector<Reply>> script_;
    std::map<std::uint32_t, Responder> responders_;
    std::vector<std::string> held_;
    std::vector<Received> received_;
};

}  // namespace fakeim

#pragma once
// A client of the IM service at the level of the client library's core
// object, for tests and benchmarks that need several clients in one process
// (the flat interface holds one core per process). It keeps the received
// messages by version as the facade does: the versions a login reply or a
// version notice announces and the gaps between pushes are fetched by sync;
// a version delivered twice is kept once and counted.

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

class DravikCore;
class MediaLayer;
class RecordingMediaLayer;

namespace imtest {

struct ReceivedMessage {
    std::uint64_t version = 0;
    std::uint32_t kind = 1;
    std::string sender;
    std::string receiver;
    std::string text;
    std::string userData;  // as the core hands it on (base64 for all kinds but 9)
};

class CoreClient {
public:
    enum class Auth { Password, Signature };
    struct Credentials {
        std::string account;
        std::string secret;  // the password, or the application's token
        Auth auth = Auth::Signature;
        std::string appKey;
    };

    // A started core aimed at 127.0.0.1:port; it sends its messages scrambled.
    // Its calls run on the recording media layer, or on the layer given.
    CoreClient(int port, Credentials credentials, std::shared_ptr<MediaLayer> callMedia = nullptr);
    ~CoreClient();
    CoreClient(const CoreClient&) = delete;
    CoreClient& operator=(const CoreClient&) = delete;

    // Logs in and waits for the result: whether it succeeded.
    bool login(int timeoutMs = 10000);
    // The number of successful logins so far (automatic re-logins included).
    int logins() const;
    bool waitForLogins(int count, int timeoutMs = 10000);

    // Sends a text; the request's number (0 when the core refused it).
    std::uint32_t send(const std::string& receiver, const std::string& text);
    // The send's result code, waiting at most the time given.
    std::optional<std::uint32_t> sendResult(std::uint32_t clientNo, int timeoutMs = 10000);

    // Sends the customer-service desk an event of its channel (1 start, 2
    // finish, 3 text); the request's number (0 when the core refused it).
    // The desk's messages are kept with the others; its commands apart.
    std::uint32_t sendDesk(std::uint32_t event, const std::string& desk, const std::string& text = "");
    // The events of the desk's commands received so far, waiting until there are count of them.
    std::vector<std::uint32_t> deskCommands(std::size_t count, int timeoutMs = 10000);

    std::vector<ReceivedMessage> received() const;
    bool waitForReceived(std::size_t count, int timeoutMs = 10000);
    // Versions that were delivered again after they had been kept.
    std::size_t duplicates() const;
    // Called on the core's response thread for each message kept.
    void onKept(std::function<void(const ReceivedMessage&)> observer);

    // The call callbacks so far, as "incoming(type,id,caller)",
    // "alerting(id)", "answered(id)", "released(id,reason)"; waiting until
    // the note is there.
    std::vector<std::string> callNotes() const;
    bool waitForCallNote(const std::string& note, int timeoutMs = 10000);
    // The recording media layer the core's calls run on (when no other was given).
    RecordingMediaLayer& media() { return *media_; }

    DravikCore& core() { return *core_; }
    const std::string& account() const { return credentials_.account; }

private:
    void connected(std::uint32_t reason, const char* json);
    void keep(const ReceivedMessage& message);
    void received(std::uint64_t version, const char* json);
    void synced(std::uint32_t reason, const char* json);
    // Asks for the versions after the newest kept up to the one given.
    void fetchUpTo(std::uint64_t version);
    std::uint64_t newestKept() const;

    void noteCall(std::string note);

    Credentials credentials_;
    std::shared_ptr<RecordingMediaLayer> media_;
    std::unique_ptr<DravikCore> core_;
    mutable std::mutex lock_;
    std::condition_variable changed_;
    std::map<std::uint64_t, ReceivedMessage> kept_;
    std::size_t duplicates_ = 0;
    int logins_ = 0;
    std::optional<std::uint32_t> loginResult_;
    std::uint64_t fetchTarget_ = 0;  // the newest version the service announced
    std::uint64_t fetchedUpTo_ = 0;  // the newest version already asked for
    std::map<std::uint32_t, std::uint32_t> sendResults_;
    std::vector<std::uint32_t> deskCommands_;
    std::vector<std::string> callNotes_;
    std::function<void(const ReceivedMessage&)> observer_;
};

}  // namespace imtest

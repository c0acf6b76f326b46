#include "tests/support/imclient/CoreClient.h"

#include <algorithm>
#include <chrono>
#include <ctime>

#include <nlohmann/json.hpp>

#include "media/RecordingMediaLayer.h"
#include "servicecore/source/CustomerServiceRequests.h"
#include "tcp/exosip/source/os_time.h"
#include "servicecore/source/NetworkTypes.h"
#include "wire/SyncVersionList.h"
#include "servicecore/source/servicecore.h"

namespace imtest {

namespace {

constexpr std::uint64_t kSyncBatch = 500;
constexpr std::uint32_t kOk = 200;

// A missing key or one that isn't a number counts as 0, which the callers treat as no version.
std::uint64_t versionOf(const nlohmann::json& object, const char* key) {
    auto it = object.find(key);
    return it != object.end() && it->is_number() ? it->get<std::uint64_t>() : 0;
}

std::string textOf(const nlohmann::json& object, const char* key) {
    auto it = object.find(key);
    return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

ReceivedMessage messageOf(const nlohmann::json& object) {
    ReceivedMessage message;
    message.version = versionOf(object, "version");
    message.kind = static_cast<std::uint32_t>(versionOf(object, "msgType"));
    message.sender = textOf(object, "msgSender");
    message.receiver = textOf(object, "msgReceiver");
    message.text = textOf(object, "msgContent");
    message.userData = textOf(object, "msgDomain");
    return message;
}

}  // namespace

CoreClient::CoreClient(int port, Credentials credentials, std::shared_ptr<MediaLayer> callMedia)
    : credentials_(std::move(credentials)) {
    // The callbacks capture this object, so they may only run while its fields exist; the
    // destructor therefore destroys the core first.
    DravikCoreCallbacks callbacks;
    callbacks.onConnect = [this](std::uint32_t, std::uint32_t reason, const char* json) { connected(reason, json); };
    callbacks.onSendMessage = [this](std::uint32_t clientNo, std::uint32_t reason) {
        std::lock_guard lock(lock_);
        sendResults_[clientNo] = reason;
        changed_.notify_all();
    };
    callbacks.onReceiveMessage = [this](std::uint64_t version, const char* json) { received(version, json); };
    callbacks.onReceiveZkqMessage = [this](std::uint64_t version, const char* json) { received(version, json); };
    callbacks.onReceiveZkqCmdMessage = [this](std::uint32_t event, const char*) {
        std::lock_guard lock(lock_);
        deskCommands_.push_back(event);
        changed_.notify_all();
    };
    callbacks.onReceiveMessageVersion = [this](std::uint64_t version) { fetchUpTo(version); };
    callbacks.onSyncMessage = [this](std::uint32_t, std::uint32_t reason, const char* json) { synced(reason, json); };
    // Tells the core the newest version kept so far, or 0 when there is none.
    callbacks.onGetMessageVersion = [this](std::uint64_t* version) { *version = newestKept(); };
    NetworkSettings network;
    network.type = NETWORK_WIFI;
    // Calls run on a recording media layer; their callbacks are noted.
    callbacks.onIncomingCallReceived = [this](std::int32_t type, const char* callId, const char* caller) {
        noteCall("incoming(" + std::to_string(type) + "," + callId + "," + caller + ")");
    };
    callbacks.onCallAlerting = [this](const char* callId) { noteCall("alerting(" + std::string(callId) + ")"); };
    callbacks.onCallAnswered = [this](const char* callId) { noteCall("answered(" + std::string(callId) + ")"); };
    callbacks.onCallReleased = [this](const char* callId, std::uint32_t reason) {
        noteCall("released(" + std::string(callId) + "," + std::to_string(reason) + ")");
    };
    // Created even when the caller brings a media layer of its own; the core then uses the
    // caller's and this one stays idle.
    media_ = std::make_shared<RecordingMediaLayer>();
    core_ =
        std::make_unique<DravikCore>(std::move(callbacks), CallEnvironment{callMedia ? callMedia : media_}, network);
    core_->Start();
    core_->setServiceAddress("sandbox-test", "127.0.0.1", port);
    core_->m_encryptEnabled = true;
}

CoreClient::~CoreClient() { core_.reset(); }

bool CoreClient::login(int timeoutMs) {
    core_->connection().dravik_core_set_login_requested(true);
    std::uint32_t clientNo = 0;
    const bool password = credentials_.auth == Auth::Password;
    char timestamp[15];
    os_timestamp_string(timestamp);
    {
        std::lock_guard lock(lock_);
        // Cleared before the core is called, because the result may arrive before login() returns.
        // A result left from an earlier login would otherwise end the wait at once.
        loginResult_.reset();
    }
    if (core_->login(clientNo, credentials_.account.c_str(), credentials_.secret.c_str(), credentials_.appKey.c_str(),
                     password ? 3 : 1, 2, ("device-" + credentials_.account).c_str(), NETWORK_WIFI, 1,
                     timestamp) != 0) {
        return false;
    }
    std::unique_lock lock(lock_);
    changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return loginResult_.has_value(); });
    // After a timeout loginResult_ is still empty, and an empty optional never equals kOk, so the
    // login counts as failed.
    return loginResult_ == kOk;
}

int CoreClient::logins() const {
    std::lock_guard lock(lock_);
    return logins_;
}

bool CoreClient::waitForLogins(int count, int timeoutMs) {
    std::unique_lock lock(lock_);
    return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return logins_ >= count; });
}

void CoreClient::connected(std::uint32_t reason, const char* json) {
    // The connecting state (100) is no result.
    if (reason == 100) return;
    std::uint64_t announced = 0;
    {
        std::lock_guard lock(lock_);
        loginResult_ = reason;
        if (reason == kOk) {
            ++logins_;
            // Parsing without exceptions turns null or broken text into a value that is no object.
            // The login still counts, but no fetch starts from it.
            nlohmann::json result = nlohmann::json::parse(json ? json : "", nullptr, false);
            if (result.is_object()) {
                announced = versionOf(result, "version");
                const std::uint64_t oldest = versionOf(result, "historyver");
                // What was asked on the connection before is asked again.
                std::uint64_t start = kept_.empty() ? 0 : kept_.rbegin()->first;
                // With nothing kept, asking starts at the oldest version the service still has. If
                // historyver is 501 and version is 1200, start becomes 500 and the first batch
                // covers 501 to 1000. With version 700 already kept, it starts at 701 instead.
                if (kept_.empty() && oldest > 1) start = oldest - 1;
                fetchedUpTo_ = start;
            }
        }
        changed_.notify_all();
    }
    // Outside the block above, because fetchUpTo() takes lock_ itself.
    if (announced > 0) fetchUpTo(announced);
}

// Raises the target if the version is higher and asks for at most 500 versions after fetchedUpTo_.
// That field marks what has been asked for, not what has arrived. Moving it under the lock keeps
// two threads from asking for the same range. With 1000 asked for and a target of 1200, this call
// asks for 1001 to 1200.
void CoreClient::fetchUpTo(std::uint64_t version) {
    std::optional<std::string> versions;
    {
        std::lock_guard lock(lock_);
        fetchTarget_ = std::max(fetchTarget_, version);
        if (fetchedUpTo_ >= fetchTarget_) return;
        const std::uint64_t first = fetchedUpTo_ + 1;
        const std::uint64_t last = std::min(fetchTarget_, first + kSyncBatch - 1);
        versions = wire::syncVersionList(first, last);
        fetchedUpTo_ = last;
    }
    std::uint32_t clientNo = 0;
    if (versions) core_->syncMessage(clientNo, versions->c_str());
}

std::uint64_t CoreClient::newestKept() const {
    std::lock_guard lock(lock_);
    return kept_.empty() ? 0 : kept_.rbegin()->first;
}

void CoreClient::keep(const ReceivedMessage& message) {
    std::function<void(const ReceivedMessage&)> observer;
    {
        std::lock_guard lock(lock_);
        // The first copy of a version is kept. A later one only raises the counter and doesn't
        // reach the observer.
        if (!kept_.emplace(message.version, message).second) {
            ++duplicates_;
            return;
        }
        observer = observer_;
        changed_.notify_all();
    }
    // Called without the lock, so the observer may use this object, for example to send an answer.
    // A thread in waitForReceived() may wake before the observer has run.
    if (observer) observer(message);
}

void CoreClient::received(std::uint64_t version, const char* json) {
    nlohmann::json pushed = nlohmann::json::parse(json ? json : "", nullptr, false);
    if (!pushed.is_object()) return;
    bool gap = false;
    {
        std::lock_guard lock(lock_);
        const std::uint64_t newest = kept_.empty() ? 0 : kept_.rbegin()->first;
        // If 5 is the newest kept and asked for, a push of 9 is a gap and 6 to 8 are fetched. The
        // second condition avoids asking again for versions already under way. The first is false
        // for version 0, so the subtraction can't wrap around.
        gap = version > newest + 1 && version - 1 > fetchedUpTo_;
    }
    if (gap) fetchUpTo(version - 1);
    keep(messageOf(pushed));
}

void CoreClient::synced(std::uint32_t reason, const char* json) {
    nlohmann::json reply = nlohmann::json::parse(json ? json : "", nullptr, false);
    if (reply.is_object() && reply.contains("messages") && reply["messages"].is_array()) {
        // Messages are kept whatever the reason code says, so a failed reply that still carries
        // some loses none of them.
        for (const auto& message : reply["messages"]) keep(messageOf(message));
    }
    if (reason != kOk) {
        // A sync cancelled by a new login is asked again after it.
        std::lock_guard lock(lock_);
        // Goes back to the newest kept version: with 1000 asked for and 700 kept, the next fetch
        // starts at 701. The minimum keeps a newer pushed message from moving the mark forward.
        fetchedUpTo_ = std::min(fetchedUpTo_, kept_.empty() ? 0 : kept_.rbegin()->first);
        return;
    }
    // Version 0 leaves the target as it is, so this asks for the next batch, or does nothing once
    // the target is reached.
    fetchUpTo(0);
}

// Returns the client number to pass to sendResult(), or 0 if the core refused the message.
std::uint32_t CoreClient::send(const std::string& receiver, const std::string& text) {
    std::uint32_t clientNo = 0;
    if (core_->sendTextMessage(clientNo, 1, receiver.c_str(), text.c_str(), nullptr, nullptr) != 0) return 0;
    return clientNo;
}

// Results stay stored, so one that came in before this call is found at once and can be read
// again. Empty means none arrived in time.
std::optional<std::uint32_t> CoreClient::sendResult(std::uint32_t clientNo, int timeoutMs) {
    std::unique_lock lock(lock_);
    changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return sendResults_.count(clientNo) > 0; });
    auto it = sendResults_.find(clientNo);
    if (it == sendResults_.end()) return std::nullopt;
    return it->second;
}

std::uint32_t CoreClient::sendDesk(std::uint32_t event, const std::string& desk, const std::string& text) {
    std::uint32_t clientNo = 0;
    if (AsynSendZkqMessage(core_->serviceManage(), clientNo, event, desk.c_str(), text.c_str(),
                           core_->m_encryptEnabled) != 0) {
        return 0;
    }
    return clientNo;
}

// Returns the events recorded so far, which can be more than count, or fewer after a timeout.
std::vector<std::uint32_t> CoreClient::deskCommands(std::size_t count, int timeoutMs) {
    std::unique_lock lock(lock_);
    changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return deskCommands_.size() >= count; });
    return deskCommands_;
}

// The messages come out in order of version, not of arrival.
std::vector<ReceivedMessage> CoreClient::received() const {
    std::lock_guard lock(lock_);
    std::vector<ReceivedMessage> messages;
    for (const auto& [version, message] : kept_) messages.push_back(message);
    return messages;
}

void CoreClient::noteCall(std::string note) {
    {
        std::lock_guard lock(lock_);
        callNotes_.push_back(std::move(note));
    }
    changed_.notify_all();
}

std::vector<std::string> CoreClient::callNotes() const {
    std::lock_guard lock(lock_);
    return callNotes_;
}

// Compares the whole note, so the text must match what the callbacks build, such as
// released(c1,200) for call c1 and reason 200. Notes from before the call count too.
bool CoreClient::waitForCallNote(const std::string& note, int timeoutMs) {
    std::unique_lock lock(lock_);
    return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                             [&] { return std::find(callNotes_.begin(), callNotes_.end(), note) != callNotes_.end(); });
}

// Counts distinct versions, so a repeated message doesn't bring the count closer.
bool CoreClient::waitForReceived(std::size_t count, int timeoutMs) {
    std::unique_lock lock(lock_);
    return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return kept_.size() >= count; });
}

std::size_t CoreClient::duplicates() const {
    std::lock_guard lock(lock_);
    return duplicates_;
}

// Replaces the previous observer and applies to messages kept from now on; earlier ones are not
// replayed.
void CoreClient::onKept(std::function<void(const ReceivedMessage&)> observer) {
    std::lock_guard lock(lock_);
    observer_ = std::move(observer);
}

}  // namespace imtest

#pragma once
// The facade of the IM/VoIP client library over the flat interface: one
// per process, as the flat interface allows one library. Making it
// initialises the library with the callback bridge's table and points it at
// the service; destroying it detaches the bridge first (kept completions are
// dropped, nothing calls back into it) and then uninitialises the library.
//
// Calls are made on the main thread; they check their arguments there and
// reach the flat interface on the facade's serial queue. Both are checked:
// the entry points stop the program when called off the main thread, and
// what touches the queue's fields when it runs off the queue.

#include "clientlib/FacadeContext.h"
#include "clientlib/MessageVersionStore.h"
#include "clientlib/RVDevice.h"
#include "clientlib/SoundDeviceAlert.h"
#include "platform/audio/AudioDevice.h"
#include "servicecore/source/servicecore.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class RVDeviceImplement : public RVDevice, public PushReceiver, public std::enable_shared_from_this<RVDeviceImplement> {
public:
    struct Configuration {
        // The connector and the file server; used when no address list is given.
        std::string connectorHost = "127.0.0.1";
        int connectorPort = 0;
        std::string fileHost;
        int filePort = 0;
        // The server address list "ServerAddr.xml"; takes precedence when set.
        std::string serverAddrFile;
        // The microphone and speaker of voice notes, of the ring and the busy
        // tone, and of the calls' media (unless the call environment is given).
        std::shared_ptr<platform::AudioDevice> audioDevice;
        // What the calls run on; none: this build's engines on audioDevice.
        std::function<CallEnvironment()> callEnvironment;
        // Whether voice calls, and video calls, may be placed.
        bool voiceCalls = true;
        bool videoCalls = true;

        // IM_CONNECTOR ("host:port"), SERVER_ADDR_FILE, and the audio device
        // of AUDIO_DEVICE (platform::makeAudioDevice()).
        static Configuration fromSettings();
    };

    // Null when the library cannot be initialised (one is running already).
    static std::shared_ptr<RVDeviceImplement> make(Configuration configuration);
    ~RVDeviceImplement() override;

    void didRegisterForRemoteNotificationsWithDeviceToken(const std::vector<std::uint8_t>& token) override;
    void setDelegate(std::weak_ptr<RVDeviceDelegate> delegate) override;
    void login(const RVLoginInfo& info, Completion completion) override;
    void logout(Completion completion) override;
    void setPersonInfo(const RVPersonInfo& info, PersonInfoCompletion completion) override;
    void getPersonInfo(const std::string& account, PersonInfoCompletion completion) override;
    std::shared_ptr<RVMessageManagerImplement> messageManager() override { return messageManager_; }
    std::shared_ptr<RVMeetingManager> meetingManager() override { return meetingManager_; }
    std::shared_ptr<RVVoIPManager> VoIPManager() override { return voipManager_; }

    // The identifier of this installation, made once and kept in the secure store.
    static std::string deviceIdentifier();
    static constexpr int kDeviceKind = 1;
    // How many versions one sync request asks for.
    static constexpr std::size_t kSyncBatch = 50;

    // PushReceiver, on the queue.
    void onConnect(std::uint32_t clientNo, std::uint32_t reason, const std::string& text) override;
    void onMessage(std::uint64_t version, std::string text) override;
    void onMessageVersion(std::uint64_t version) override;
    void onDeskMessage(std::uint64_t version, const std::string& text) override;
    void onDeskCommand(std::uint32_t event, const std::string& text) override;
    void onMeetingNotice(std::uint32_t kind, const std::string& text) override;
    void onFileProgress(std::uint32_t clientNo, std::uint32_t done, std::uint32_t total) override;
    void onCallSignal(const CallSignal& signal) override;

private:
    explicit RVDeviceImplement(Configuration configuration);
    bool start();
    // On the queue: the requests of login() and logout().
    void sendLogin(const RVLoginInfo& info, const std::string& deviceId, const Completion& completion);
    void sendLogout(const Completion& completion);
    // On the queue: the account is signed out; what waited for it (but the
    // request under except) is answered with 170003.
    void endSession();
    void answerSignedOut(std::uint32_t except = 0);
    // On the queue: hands the profile and client versions of a sign-in's
    // result text to the delegate.
    void tellLoginVersions(const std::string& text);
    // On the queue: fetches what is missing up to the newest version.
    void syncUpTo(std::uint64_t newest);
    // On the queue: keeps the versions of what the inbox holds (one write for
    // them all) and delivers what was not delivered before, in order.
    void drainInbox();
    // Adds a message to the ones to deliver together; a group notice is told
    // at once, after the messages before it.
    void handOut(const std::string& text, const std::string& account,
                 std::vector<std::shared_ptr<RVMessage>>& messages);
    void deliver(std::vector<std::shared_ptr<RVMessage>> messages);
    // On the queue: the raised current version reaches the user defaults
    // once the queue holds no more messages to deliver, or at the latest a
    // second after the last write: a burst costs one write, not one per drain.
    void saveVersionSoon();

    Configuration configuration_;
    std::shared_ptr<FacadeContext> context_;
    std::shared_ptr<RVMessageManagerImplement> messageManager_;
    std::shared_ptr<RVMeetingManager> meetingManager_;
    std::shared_ptr<RVVoIPManager> voipManager_;
    SoundDeviceAlert soundDeviceAlert_;
    bool initialised_ = false;

    // The queue's own: touched only by the functions above that run on it.
    MessageVersionStore versions_;
    struct WaitingLogin {
        std::uint32_t clientNo = 0;
        Completion completion;
    };
    std::optional<WaitingLogin> waitingLogin_;
    bool syncing_ = false;
    // Received messages not yet delivered; a drain is queued behind the
    // pushes already queued, so that a burst is kept and delivered at once.
    struct Received {
        std::uint64_t version = 0;
        std::string text;
    };
    std::vector<Received> inbox_;
    bool drainQueued_ = false;
    bool saveQueued_ = false;
    std::chrono::steady_clock::time_point lastSave_;
};

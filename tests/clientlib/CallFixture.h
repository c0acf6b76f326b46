#pragma once
// The facade signed in to the sandbox's IM service (in the test process, on a
// temporary database with the demonstration data) as staff member 810001,
// its calls on a recording media layer and its sounds on a stand-in audio
// device paced by the main loop's virtual clock; and peers: service cores of
// other staff members in the same process, as the call signalling tests use.

#include <gtest/gtest.h>

#include "clientlib/RVDeviceImplement.h"
#include "clientlib/RVMeetingManager.h"
#include "clientlib/RVVoIPManager.h"
#include "media/RecordingMediaLayer.h"
#include "platform/audio/StandInAudioDevice.h"
#include "tests/support/imclient/CoreClient.h"
#include "tools/sandbox/SandboxDatabase.h"
#include "tools/sandbox/im/ImService.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

inline constexpr const char* kSelf = "810001";
inline constexpr const char* kPeer = "810002";
inline constexpr const char* kThird = "810003";

// Records the call and meeting events; answers an incoming call with the
// ring it is given, after running the action it is given.
class CallDelegate : public RVDeviceDelegate {
public:
    struct Incoming {
        std::string callId, account;
        std::optional<std::string> phone, name;
        std::uint32_t callType = 0;
    };
    std::optional<std::string> onIncomingCallReceived(const std::string& callId, const std::string& account,
                                                      const std::optional<std::string>& phone,
                                                      const std::optional<std::string>& name,
                                                      std::uint32_t callType) override {
        incoming.push_back({callId, account, phone, name, callType});
        if (onIncoming) onIncoming(callId);
        return ring;
    }
    void onCallEvents(const VoIPCall& call) override { events.push_back(call); }
    void onReceiveFrom(const std::string& callId, const std::string& dtmf) override {
        digits.push_back(callId + ":" + dtmf);
    }
    void onCallVideoRatioChanged(const std::string& callId, const std::string& voip, bool isConference,
                                 std::int64_t width, std::int64_t height) override {
        ratios.push_back(callId + ":" + voip + ":" + (isConference ? "conference" : "call") + ":" +
                         std::to_string(width) + "x" + std::to_string(height));
    }
    void onReceiveMultiVoiceMeetingMsg(const RVMultiVoiceMeetingMsg& notice) override { roomNotices.push_back(notice); }
    void onReceiveInterphoneMeetingMsg(const RVInterphoneMeetingMsg& notice) override {
        intercomNotices.push_back(notice);
    }

    // The statuses of the call's events, in order ("2:175603" for a failure).
    std::vector<std::string> statusesOf(const std::string& callId) const;

    std::optional<std::string> ring;  // what onIncomingCallReceived answers
    std::function<void(const std::string& callId)> onIncoming;
    std::vector<Incoming> incoming;
    std::vector<VoIPCall> events;
    std::vector<std::string> digits;
    // "callId:account:call:WxH" of each size change of a received picture.
    std::vector<std::string> ratios;
    std::vector<RVMultiVoiceMeetingMsg> roomNotices;
    std::vector<RVInterphoneMeetingMsg> intercomNotices;
};

class CallFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Changes the facade's configuration before it is made.
    virtual void configure(RVDeviceImplement::Configuration&) {}
    // Makes the facade (with the service, when none runs) and signs it in.
    void startFacade();
    // Ends the facade and waits until it is gone.
    void stopFacade();
    // Signs the facade out and waits for the completion.
    void signOut();
    // A staff member's core signed in, its call layer running.
    std::unique_ptr<imtest::CoreClient> signedInPeer(const std::string& account);

    // Runs the main loop's tasks (the virtual clock stands still) until the
    // condition holds; false after the real time-out.
    bool waitUntil(const std::function<bool()>& condition, double seconds = 10);
    bool waitForNote(imtest::CoreClient& peer, const std::string& note) {
        return waitUntil([&] { return hasNote(peer, note); });
    }
    static bool hasNote(imtest::CoreClient& peer, const std::string& note);
    // Moves the virtual clock (timers of the facade, the audio device's blocks).
    void advance(double seconds);
    // Whether the call's statuses so far are these.
    bool waitForStatuses(const std::string& callId, const std::vector<std::string>& statuses);

    // The peer calls the facade (voice) with the caller data given; the call id.
    std::string callFromPeer(imtest::CoreClient& peer, const std::string& userData);

    sandbox::im::ImOptions options;
    bool voiceCalls = true;
    bool videoCalls = true;
    std::filesystem::path databasePath;
    std::unique_ptr<sandbox::SandboxDatabase> database;
    std::unique_ptr<sandbox::im::ImService> service;
    std::shared_ptr<RecordingMediaLayer> media = std::make_shared<RecordingMediaLayer>();
    std::shared_ptr<platform::StandInAudioDevice> audio;
    std::shared_ptr<RVDeviceImplement> device;
    std::shared_ptr<RVVoIPManager> calls;
    std::shared_ptr<RVMeetingManager> meetings;
    std::shared_ptr<CallDelegate> delegate = std::make_shared<CallDelegate>();
    std::unique_ptr<imtest::CoreClient> peer;
};

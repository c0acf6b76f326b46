#pragma once
// A facade over TCP to the fake IM service (with its login service and
// canned replies), a delegate that records every event, and waits that run
// the main loop until a completion or an event came.

#include <gtest/gtest.h>

#include "clientlib/RVDeviceImplement.h"
#include "clientlib/RVMeetingManager.h"
#include "clientlib/RVMessageManagerImplement.h"
#include "platform/audio/StandInAudioDevice.h"
#include "tests/support/fakeim/FakeImService.h"
#include "tests/support/fakeim/FakeLoginService.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace google::protobuf {
class MessageLite;
}

inline constexpr const char* kAccount = "clerk01";
inline constexpr const char* kPassword = "pass-word";
inline constexpr const char* kAppToken = "app-token-9";
inline constexpr const char* kAppKey = "pharmacy-app";

class RecordingDelegate : public RVDeviceDelegate {
public:
    void onConnectState(const RVError& error) override { states.push_back(error); }
    // Each with the number of connection states seen before it.
    void onServicePersonVersion(std::uint64_t version) override { personVersions.push_back({version, states.size()}); }
    void onReceiveClientVersion(const std::string& version, std::int64_t updateMode) override {
        clientVersions.push_back({version, updateMode, states.size()});
    }
    void onReceiveMessage(const std::shared_ptr<RVMessage>& message) override { messages.push_back(message); }
    void onReceiveMessages(const std::vector<std::shared_ptr<RVMessage>>& received) override {
        deliveries.push_back(received.size());
        RVDeviceDelegate::onReceiveMessages(received);
    }
    void onReceiveGroupNoticeMessage(const std::shared_ptr<RVGroupNoticeMessage>& notice) override {
        notices.push_back(notice);
    }
    void onRecordingAmplitude(double level) override { levels.push_back(level); }
    void onReceiveInterphoneMeetingMsg(const RVInterphoneMeetingMsg& notice) override {
        interphoneNotices.push_back(notice);
    }
    void onReceiveMultiVoiceMeetingMsg(const RVMultiVoiceMeetingMsg& notice) override {
        meetingNotices.push_back(notice);
    }

    std::vector<RVError> states;
    std::vector<std::size_t> deliveries;  // how many messages each delivery brought
    struct PersonVersion {
        std::uint64_t version;
        std::size_t afterStates;
    };
    std::vector<PersonVersion> personVersions;
    struct ClientVersion {
        std::string version;
        std::int64_t updateMode;
        std::size_t afterStates;
    };
    std::vector<ClientVersion> clientVersions;
    std::vector<std::shared_ptr<RVMessage>> messages;
    std::vector<std::shared_ptr<RVGroupNoticeMessage>> notices;
    std::vector<double> levels;
    std::vector<RVInterphoneMeetingMsg> interphoneNotices;
    std::vector<RVMultiVoiceMeetingMsg> meetingNotices;
};

// A completion's arguments, kept until the test reads them.
template <typename... Args>
struct Outcome {
    std::optional<std::tuple<RVError, std::decay_t<Args>...>> result;
    int calls = 0;
    std::function<void(const RVError&, Args...)> completion() {
        return [this](const RVError& error, Args... args) {
            ++calls;
            result.emplace(error, args...);
        };
    }
    const RVError& error() const { return std::get<0>(*result); }
    template <std::size_t I>
    const auto& arg() const {
        return std::get<I + 1>(*result);
    }
};

class FacadeTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Changes the facade's configuration before it is made.
    virtual void configure(RVDeviceImplement::Configuration&) {}
    RVLoginInfo loginInfo(std::uint32_t authType) const;
    // Signs in with the application token and waits for the completion.
    void signIn();
    // Runs the main loop until the condition holds; false after the time-out.
    bool waitUntil(const std::function<bool()>& condition, double seconds = 10);
    template <typename... Args>
    bool waitFor(const Outcome<Args...>& outcome, double seconds = 10) {
        return waitUntil([&outcome] { return outcome.calls > 0; }, seconds);
    }
    std::vector<fakeim::Received> requestsOf(std::uint32_t type) const;
    // Runs the main loop a moment longer (for what must not come).
    void settleBriefly();
    // The message pushed to the device as the service would.
    void pushMessage(std::uint64_t version, std::uint32_t kind, const std::string& sender, const std::string& receiver,
                     const std::string& content, const std::string& fileName = {}, const std::string& fileUrl = {},
                     const std::string& userData = {});

    static std::string codec(const google::protobuf::MessageLite& message);

    fakeim::FakeImService fake;
    fakeim::FakeLoginService logins;
    std::shared_ptr<platform::StandInAudioDevice> audio;
    std::shared_ptr<RVDeviceImplement> device;
    std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
};

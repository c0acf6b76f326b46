#pragma once
// The meeting manager: voice meeting rooms (type 1) and intercom rooms
// (type 3). Entering a room is a meeting call to the room's number, placed
// and ended by the call manager; a creation that asks to enter the room,
// and the creation of an intercom, complete with the entering's result.
// Calls on the main thread; completions once, on the main loop, but for a
// join still waiting when the meeting is left (exitMeeting) or the room's
// dissolution (notice 303) comes: both forget it, and it never completes.

#include "clientlib/FacadeContext.h"
#include "clientlib/RVMeeting.h"
#include "clientlib/RVVoIPManager.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class RVMeetingManager : public std::enable_shared_from_this<RVMeetingManager> {
public:
    using RoomCompletion = std::function<void(const RVError&, const std::string& roomNo)>;
    using RoomsCompletion = std::function<void(const RVError&, const std::vector<RVMultiVoiceMeetingRoom>&)>;
    using VoiceMembersCompletion = std::function<void(const RVError&, const std::vector<RVMultiVoiceMeetingMember>&)>;
    using InterphoneMembersCompletion =
        std::function<void(const RVError&, const std::vector<RVInterphoneMeetingMember>&)>;
    using AccountCompletion = std::function<void(const RVError&, const RVVoIPAccount&)>;
    using MicCompletion = std::function<void(const RVError&, const std::string& controller)>;

    static constexpr std::int64_t kVoiceMeeting = 1;
    static constexpr std::int64_t kInterphone = 3;
    // Entered with a video call.
    static constexpr std::int64_t kVideoMeeting = 2;
    static constexpr std::uint32_t kRoomDissolved = 303;

    RVMeetingManager(std::shared_ptr<FacadeContext> context, std::weak_ptr<RVVoIPManager> calls);

    // Enters the room: a video call for type 2, a voice call otherwise, with
    // the password in the keyed encoding. Completion: 200 and the room
    // number once the room answered, else the reason and the room number.
    // A refusal before the call (an empty number, a busy line) has no number.
    void joinMeeting(const std::string& roomNo, std::int64_t meetingType, const std::optional<std::string>& password,
                     RoomCompletion completion);
    // Leaves the room entered or being entered (loudspeaker off): YES when
    // one was; a join still waiting is forgotten without completing.
    bool exitMeeting();

    void createMultMeetingByType(const RVCreateMeetingParams& params, RoomCompletion completion);
    void listAllMultMeetingsByMeetingType(std::int64_t type, const std::string& keywords, RoomsCompletion completion);
    // Type 1 answers voice meeting members, type 3 intercom members (the
    // other list stays empty).
    void queryMeetingMembersByMeetingType(std::int64_t type, const std::string& roomNo,
                                          VoiceMembersCompletion voiceCompletion,
                                          InterphoneMembersCompletion interphoneCompletion);
    void inviteMembersJoinToVoiceMeeting(const std::string& roomNo, bool isLandingCall,
                                         const std::vector<std::string>& members, RoomCompletion completion);
    void deleteMultMeetingByMeetingType(std::int64_t type, const std::string& roomNo, RoomCompletion completion);
    void removeMemberFromMultMeetingByMeetingType(std::int64_t type, const std::string& roomNo,
                                                  const RVVoIPAccount& member, AccountCompletion completion);
    void createInterphoneMeetingWithMembers(const std::vector<std::string>& members, RoomCompletion completion);
    void controlMicInInterphoneMeeting(const std::string& interphoneId, MicCompletion completion);
    void releaseMicInInterphoneMeeting(const std::string& interphoneId, MicCompletion completion);

    // The whole number of a room handed out cut to 30 characters (the
    // number itself when it was not cut).
    std::string fullRoomNumber(const std::string& roomNo) const;
    // A room password in the library's keyed encoding (base64 of the
    // scrambled text; the key is the setting IM_MEETING_PASSWORD_KEY).
    static std::string encodedPassword(const std::string& password);

    // From the bridge, on the queue: a pushed notice of the given kind.
    void onNotice(std::uint32_t kind, const std::string& text);

private:
    using Done = RequestDone;
    void call(FacadeContext::Send send, Done done, RequestRefused refused);
    void mic(bool take, const std::string& interphoneId, MicCompletion completion);
    // Keeps a room number longer than the handed-out one under its cut form.
    void rememberFullRoomNumber(const std::string& roomNo);

    std::shared_ptr<FacadeContext> context_;
    std::weak_ptr<RVVoIPManager> calls_;
    std::map<std::string, std::string> fullRoomNumbers_;  // main thread
};

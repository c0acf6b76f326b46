/*
 * Turns meeting requests into calls of the flat library interface and turns the replies and pushed
 * notices into the meeting models. A request checks its arguments, then hands call() one lambda
 * that sends it and one that parses the reply text and answers the completion. Joining and leaving
 * go through the VoIP manager instead, because a joined meeting occupies the line like a call. The
 * shared state is a map from short room numbers, which callers see, to full ones, which the
 * service is sent. Creating or listing rooms fills that map, and later requests look their room up
 * in it.
 */
#include "clientlib/RVMeetingManager.h"

#include "clientlib/RVDeviceDelegate.h"
#include "clientlib/ReplyModels.h"
#include "platform/foundation/Base64.h"
#include "platform/foundation/Settings.h"
#include "servicecore/source/KWBClient.h"

namespace {

// An argument refused: 170002 with its text, and nothing else.
template <typename Completion>
void refuse(const Completion& completion, const char* text) {
    refuseWithNothing(completion, {rvfacade::kBadArgument, text});
}

}  // namespace

// The VoIP manager is held weakly, so this object doesn't keep it alive; each use has to lock it
// and cope with its being gone.
RVMeetingManager::RVMeetingManager(std::shared_ptr<FacadeContext> context, std::weak_ptr<RVVoIPManager> calls)
    : context_(std::move(context)), calls_(std::move(calls)) {}

// Joins a room by placing a meeting call through the VoIP manager. A busy line is refused before
// anything is dialled. The password is expected in plain form, since it is encoded here.
void RVMeetingManager::joinMeeting(const std::string& roomNo, std::int64_t meetingType,
                                   const std::optional<std::string>& password, RoomCompletion completion) {
    if (roomNo.empty()) return refuse(completion, "会议id参数为空");
    auto calls = calls_.lock();
    if (!calls) return refuse(completion, "会议id参数为空");
    if (calls->lineBusy()) return refuseWithNothing(completion, {rvfacade::kLineBusy, "本地线路忙!"});
    // The fields are separated by semicolons. A user named Ann joining without a password sends
    // "tel=;nickname=Ann;confpwd=", so the password field is present even when it is empty.
    const std::string userData =
        "tel=;nickname=" + calls->userName() + ";confpwd=" + (password ? encodedPassword(*password) : std::string());
    // Only a video meeting makes a video call; voice rooms and intercom rooms are both joined as
    // voice calls. The full number is dialled, while the completion gets the number exactly as the
    // caller gave it.
    calls->joinMeetingCall(meetingType == kVideoMeeting ? rvcalltype::kVideo : rvcalltype::kVoice,
                           fullRoomNumber(roomNo), userData, [completion, roomNo](const RVError& error) {
                               if (completion) completion(error, roomNo);
                           });
}

// False also when the VoIP manager no longer exists.
bool RVMeetingManager::exitMeeting() {
    auto calls = calls_.lock();
    return calls && calls->exitMeeting();
}

void RVMeetingManager::call(FacadeContext::Send send, Done done, RequestRefused refused) {
    callOnQueue(context_, std::move(send), std::move(done), std::move(refused));
}

std::string RVMeetingManager::encodedPassword(const std::string& password) {
    if (password.empty()) return {};
    const std::string key = platform::Settings::shared().string("IM_MEETING_PASSWORD_KEY", "rvmeeting-key");
    // The output buffer leaves 16 bytes beyond the password's own length: a password of 6
    // characters gets 22 bytes. The length returned by the encryption then cuts the buffer down to
    // what was really written.
    std::string out(password.size() + 16, '\0');
    const int length = KWBClient::encryptData(reinterpret_cast<std::uint8_t*>(out.data()), static_cast<int>(out.size()),
                                              password.c_str(), key.c_str());
    if (length <= 0 || length > static_cast<int>(out.size())) return {};
    out.resize(static_cast<std::size_t>(length));
    // The encrypted bytes can hold a zero, which would end the C string they are later passed as,
    // or a semicolon, which would split the user data of a join. Base64 text contains neither.
    return platform::base64Encode(out);
}

// A number that isn't in the map comes back unchanged, so callers may pass a full number as well
// as a short one.
std::string RVMeetingManager::fullRoomNumber(const std::string& roomNo) const {
    auto found = fullRoomNumbers_.find(roomNo);
    return found == fullRoomNumbers_.end() ? roomNo : found->second;
}

void RVMeetingManager::rememberFullRoomNumber(const std::string& roomNo) {
    const std::string shortNo = replymodels::shortRoomNumber(roomNo);
    // Only numbers that shortening really changes are stored. If two full numbers shorten to the
    // same text, the one remembered last wins.
    if (shortNo != roomNo) fullRoomNumbers_[shortNo] = roomNo;
}

// Creates a room and, with autoJoin, joins it at once. A meeting type of 0 becomes a voice meeting
// and a voiceMod of 0 becomes 1; other values are passed on as given.
void RVMeetingManager::createMultMeetingByType(const RVCreateMeetingParams& given, RoomCompletion completion) {
    if (given.meetingName.empty()) return refuse(completion, "会议名称为空");
    RVCreateMeetingParams params = given;
    if (params.meetingType == 0) params.meetingType = kVoiceMeeting;
    if (params.voiceMod == 0) params.voiceMod = 1;
    const std::string password = encodedPassword(params.meetingPwd);
    std::weak_ptr<RVMeetingManager> weak = weak_from_this();
    call(
        [params, password](std::uint32_t* clientNo) {
            return KWBClient::createMultimediaMeeting(
                clientNo, static_cast<std::uint32_t>(params.meetingType), params.meetingName.c_str(), password.c_str(),
                params.keywords.c_str(), static_cast<std::uint32_t>(params.voiceMod),
                static_cast<std::uint32_t>(params.square), params.autoClose ? 1 : 0, params.autoDelete ? 1 : 0);
        },
        [weak, completion, params](const RVError& error, const std::string& roomNo) {
            const std::string shortNo = replymodels::shortRoomNumber(roomNo);
            auto self = weak.lock();
            // This has to come before the join below, which is given the short number and finds
            // the full one through the map.
            if (self) self->rememberFullRoomNumber(roomNo);
            if (self && error.succeeded() && params.autoJoin) {
                // The plain password is passed because joinMeeting() encodes it itself; the
                // encoded one would be encoded twice. The completion moves to the join, so it is
                // answered once, with the join's outcome rather than the creation's.
                return self->joinMeeting(shortNo, params.meetingType, params.meetingPwd, completion);
            }
            if (completion) completion(error, shortNo);
        },
        withNothing(completion));
}

void RVMeetingManager::listAllMultMeetingsByMeetingType(std::int64_t type, const std::string& keywords,
                                                        RoomsCompletion completion) {
    call(
        [type, keywords](std::uint32_t* clientNo) {
            // Without keywords the library gets a null pointer, not an empty string.
            return KWBClient::queryMultiMediaMeetings(clientNo, static_cast<std::uint32_t>(type),
                                                      keywords.empty() ? nullptr : keywords.c_str());
        },
        [weak = weak_from_this(), type, completion](const RVError& error, const std::string& text) {
            // Rooms are read from the reply for voice meetings only; for another type the
            // completion gets the request's error and an empty list.
            std::vector<RVMultiVoiceMeetingRoom> rooms;
            if (type == kVoiceMeeting) {
                rooms = replymodels::meetingRooms(text);
                if (auto self = weak.lock()) {
                    // The full numbers in the reply are remembered so that a room picked from the
                    // list by its short number can be joined, queried or dismissed later.
                    for (const std::string& roomNo : replymodels::meetingRoomIds(text))
                        self->rememberFullRoomNumber(roomNo);
                }
            }
            if (completion) completion(error, rooms);
        },
        withNothing(completion));
}

// The type decides which of the two completions is answered: the intercom one for kInterphone, the
// voice one for anything else. Member lists are parsed for intercom and voice rooms; other types
// get an empty list.
void RVMeetingManager::queryMeetingMembersByMeetingType(std::int64_t type, const std::string& roomNo,
                                                        VoiceMembersCompletion voiceCompletion,
                                                        InterphoneMembersCompletion interphoneCompletion) {
    auto finish = [type, voiceCompletion, interphoneCompletion](const RVError& error, const std::string& text) {
        if (type == kInterphone) {
            if (interphoneCompletion) interphoneCompletion(error, replymodels::interphoneMembers(text));
        } else if (voiceCompletion) {
            voiceCompletion(error, type == kVoiceMeeting ? replymodels::voiceMeetingMembers(text)
                                                         : std::vector<RVMultiVoiceMeetingMember>{});
        }
    };
    // Refusing through finish sends the error to the completion that belongs to the type.
    if (roomNo.empty()) return refuse(Done(finish), "会议id参数为空");
    call(
        [type, room = fullRoomNumber(roomNo)](std::uint32_t* clientNo) {
            return KWBClient::queryMeetingMembers(clientNo, static_cast<std::uint32_t>(type), room.c_str());
        },
        finish, {});
}

void RVMeetingManager::inviteMembersJoinToVoiceMeeting(const std::string& roomNo, bool isLandingCall,
                                                       const std::vector<std::string>& members,
                                                       RoomCompletion completion) {
    if (roomNo.empty()) return refuse(completion, "会议id为空");
    call(
        [room = fullRoomNumber(roomNo), isLandingCall, members](std::uint32_t* clientNo) {
            // The pointers refer to the strings captured by the lambda, which outlive the library
            // call. The closing null isn't counted: two members give three entries and a count of
            // 2.
            std::vector<const char*> list;
            for (const std::string& member : members) list.push_back(member.c_str());
            list.push_back(nullptr);
            return KWBClient::inviteJoinMultiMediaMeeting(clientNo, room.c_str(), isLandingCall ? 1 : 0, list.data(),
                                                          static_cast<int>(members.size()), 1, 1, nullptr);
        },
        [roomNo, completion](const RVError& error, const std::string&) {
            if (completion) completion(error, roomNo);
        },
        withNothing(completion));
}

void RVMeetingManager::deleteMultMeetingByMeetingType(std::int64_t type, const std::string& roomNo,
                                                      RoomCompletion completion) {
    if (roomNo.empty()) return refuse(completion, "会议id为空");
    call(
        [type, room = fullRoomNumber(roomNo)](std::uint32_t* clientNo) {
            return KWBClient::dismissMultiMediaMeeting(clientNo, static_cast<std::uint32_t>(type), room.c_str());
        },
        [roomNo, completion](const RVError& error, const std::string&) {
            if (completion) completion(error, roomNo);
        },
        withNothing(completion));
}

// The reply's text isn't used; the completion gets back the account it was called with, also when
// the service reports an error.
void RVMeetingManager::removeMemberFromMultMeetingByMeetingType(std::int64_t type, const std::string& roomNo,
                                                                const RVVoIPAccount& member,
                                                                AccountCompletion completion) {
    if (roomNo.empty() || member.account.empty()) return refuse(completion, "会议id或成员参数为空");
    call(
        [type, room = fullRoomNumber(roomNo), member](std::uint32_t* clientNo) {
            return KWBClient::deleteMemberMultiMediaMeeting(clientNo, static_cast<std::uint32_t>(type), room.c_str(),
                                                            member.account.c_str(), member.isVoIP ? 1 : 0);
        },
        [member, completion](const RVError& error, const std::string&) {
            if (completion) completion(error, member);
        },
        withNothing(completion));
}

// Creates an intercom room for the members and then joins it, so on success the completion reports
// the join. If creation fails, or this manager is gone by then, it gets the creation's result
// directly.
void RVMeetingManager::createInterphoneMeetingWithMembers(const std::vector<std::string>& members,
                                                          RoomCompletion completion) {
    if (members.empty()) return refuse(completion, "成员为空");
    call(
        [members](std::uint32_t* clientNo) {
            std::vector<const char*> list;
            for (const std::string& member : members) list.push_back(member.c_str());
            list.push_back(nullptr);
            return KWBClient::createInterphoneMeeting(clientNo, list.data(), static_cast<int>(members.size()));
        },
        [weak = weak_from_this(), completion](const RVError& error, const std::string& text) {
            auto self = weak.lock();
            if (self && error.succeeded()) return self->joinMeeting(text, kInterphone, std::nullopt, completion);
            if (completion) completion(error, text);
        },
        withNothing(completion));
}

void RVMeetingManager::controlMicInInterphoneMeeting(const std::string& interphoneId, MicCompletion completion) {
    mic(true, interphoneId, std::move(completion));
}

void RVMeetingManager::releaseMicInInterphoneMeeting(const std::string& interphoneId, MicCompletion completion) {
    mic(false, interphoneId, std::move(completion));
}

// Taking and releasing the microphone are one request that differs only in a flag, 1 to take and 0
// to release.
void RVMeetingManager::mic(bool take, const std::string& interphoneId, MicCompletion completion) {
    if (interphoneId.empty()) return refuse(completion, "会议名称为空");
    call(
        [take, interphoneId](std::uint32_t* clientNo) {
            return KWBClient::controlInterphoneMic(clientNo, take ? 1 : 0, interphoneId.c_str());
        },
        [completion](const RVError& error, const std::string& controller) {
            if (completion) completion(error, controller);
        },
        withNothing(completion));
}

// Tries the text as an intercom notice first and as a voice meeting notice second; a kind that
// neither parser accepts is dropped silently.
void RVMeetingManager::onNotice(std::uint32_t kind, const std::string& text) {
    if (auto notice = replymodels::interphoneNotice(kind, text)) {
        tellDelegate(context_, [notice = *notice](RVDeviceDelegate& delegate) {
            delegate.onReceiveInterphoneMeetingMsg(notice);
        });
    } else if (auto notice = replymodels::voiceMeetingNotice(kind, text)) {
        if (notice->type == kRoomDissolved) {
            // The loudspeaker goes off and the meeting call of the room is
            // forgotten here, with a join still waiting for it, before anyone
            // hears of the notice.
            onMain([weak = weak_from_this(), room = notice->roomNo] {
                auto self = weak.lock();
                auto calls = self ? self->calls_.lock() : nullptr;
                // The meeting call was placed with the full number, so the notice's number is
                // mapped the same way before the two are compared. The lookup runs inside this
                // task, not on the thread that received the notice.
                if (calls) calls->meetingDissolved(self->fullRoomNumber(room));
            });
        }
        tellDelegate(context_, [notice = *notice](RVDeviceDelegate& delegate) {
            delegate.onReceiveMultiVoiceMeetingMsg(notice);
        });
    }
}

#pragma once
// The models read from the JSON texts of the core's results and pushes.
// Every reader takes what is there and leaves the model's defaults for what
// is missing; a text that is not JSON gives nothing.

#include "clientlib/RVGroup.h"
#include "clientlib/RVMeeting.h"
#include "clientlib/RVMessage.h"
#include "clientlib/RVPersonInfo.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace replymodels {

// A received message (a push, or one entry of a sync reply's "messages"),
// as its receiver sees it; nothing for a kind the library does not know or
// a group notice (kind 9).
std::shared_ptr<RVMessage> message(const std::string& json, const std::string& account);
// A received message text read once: the message, or for kind 9 the group
// notice carried as the base64 JSON of its user data (nothing when either
// cannot be read).
inline constexpr std::uint32_t kGroupNoticeKind = 9;
using ReceivedModel = std::variant<std::shared_ptr<RVMessage>, std::shared_ptr<RVGroupNoticeMessage>>;
ReceivedModel received(const std::string& json, const std::string& account);
// An exact 64-bit version of a result text (0 when missing).
std::uint64_t version(const std::string& json, const char* key = "version");
// The entries of a sync reply, each as its own JSON text.
std::vector<std::string> syncEntries(const std::string& json);
// What a sign-in's result text tells beside the connection, each only when
// the service sent it.
struct LoginVersions {
    std::optional<std::uint64_t> personVersion;  // "pversion"
    std::optional<std::string> clientVersion;    // "softVersion"
    std::int64_t updateMode = 0;                 // "updateMode"
};
LoginVersions loginVersions(const std::string& json);
// The profile of a person-information result.
RVPersonInfo personInfo(const std::string& json);
// A command of the customer-service desk.
RVDeskCommand deskCommand(std::uint32_t event, const std::string& json);

std::vector<RVGroup> groups(const std::string& json);
std::optional<RVGroup> groupDetail(const std::string& json);
std::vector<RVGroupMember> groupMembers(const std::string& json);
RVGroupMember memberCard(const std::string& json);

std::vector<RVMultiVoiceMeetingRoom> meetingRooms(const std::string& json);
// The whole room ids of a room list, in its order.
std::vector<std::string> meetingRoomIds(const std::string& json);
std::vector<RVMultiVoiceMeetingMember> voiceMeetingMembers(const std::string& json);
std::vector<RVInterphoneMeetingMember> interphoneMembers(const std::string& json);
// Nothing for a kind outside 201 to 206.
std::optional<RVInterphoneMeetingMsg> interphoneNotice(std::uint32_t kind, const std::string& json);
// Nothing for a kind outside 301 to 306.
std::optional<RVMultiVoiceMeetingMsg> voiceMeetingNotice(std::uint32_t kind, const std::string& json);

// A room number handed out: at most 30 characters.
std::string shortRoomNumber(const std::string& roomNo);

}  // namespace replymodels

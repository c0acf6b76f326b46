#pragma once
// The meeting rooms (voice and video meetings, chat rooms) and intercom rooms
// of the IM service: their data, their members, who is in the room (a member
// enters and leaves by a call, which the call routing reports), who holds an
// intercom's microphone, and the invitations that wait to be rung. A room's
// password is kept only as a salted digest. A dismissed room keeps its row.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tools/sandbox/SandboxDatabase.h"

namespace sandbox::im {

// The meeting type of intercom rooms.
inline constexpr std::uint32_t kIntercom = 3;
// Member types: a land-line number or an IM account.
inline constexpr std::uint32_t kLandLine = 1;
inline constexpr std::uint32_t kImAccount = 2;

struct Room {
    std::string id;
    std::uint32_t meetingType = 1;
    std::string name;
    std::string creator;
    bool hasPassword = false;
    std::uint32_t square = 0;
    std::string keywords;
    std::uint32_t voiceMode = 1;
    std::uint32_t autoClose = 2;
    std::uint32_t autoDelete = 1;
    std::string dateCreated;
    std::string micHolder;
};

struct RoomMember {
    std::string account;
    std::uint32_t memberType = kImAccount;
    bool joined = false;
};

class RoomStore {
public:
    // Room numbers are padded with zeros to idDigits digits.
    explicit RoomStore(SandboxDatabase& database, std::size_t idDigits = 0);

    // Stores the room with a new id ("i..." for intercom rooms, "m..." for
    // the others); the id.
    std::string create(Room room, const std::string& password);
    std::optional<Room> find(const std::string& id);
    bool passwordMatches(const std::string& id, const std::string& password);
    void dismiss(const std::string& id);
    // The rooms of the meeting type whose name or keywords hold the keywords
    // (all when empty), by id.
    std::vector<Room> list(std::uint32_t meetingType, const std::string& keywords, std::size_t limit);

    std::vector<RoomMember> members(const std::string& id);
    std::optional<RoomMember> member(const std::string& id, const std::string& account);
    std::size_t joinedCount(const std::string& id);
    void addMember(const std::string& id, const RoomMember& member);
    void removeMember(const std::string& id, const std::string& account);
    void setMicHolder(const std::string& id, const std::string& account);

    void invite(const std::string& id, const std::string& invitee, std::uint32_t memberType,
                const std::string& inviter);

private:
    SandboxDatabase& database_;
    std::size_t idDigits_;
};

}  // namespace sandbox::im

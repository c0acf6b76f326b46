#pragma once
// The meeting models: voice meeting rooms (type 1) and intercom rooms
// (type 3), their members, the creation parameters and the pushed notices.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct RVVoIPAccount {
    std::string account;
    bool isVoIP = false;

    friend bool operator==(const RVVoIPAccount&, const RVVoIPAccount&) = default;
};

// The account rule of meeting notices and member lists: an account whose
// first "$" stands at position 6 and that is longer than 7 characters keeps
// only the part after the "$" and is a VoIP account; an account of 14
// characters that begins with "8" is a VoIP account too.
RVVoIPAccount voipAccountFrom(const std::string& text);

struct RVCreateMeetingParams {
    std::int64_t meetingType = 0;
    std::string meetingName;
    std::string meetingPwd;
    std::string keywords;
    std::int64_t voiceMod = 0;
    std::int64_t square = 0;
    bool autoClose = false;
    bool autoDelete = false;
    bool autoJoin = false;
};

struct RVMultiVoiceMeetingRoom {
    std::string roomNo;
    std::string roomName;
    std::string creator;
    std::string keywords;
    std::int64_t square = 0;
    std::int64_t joinNum = 0;
    bool isValidate = false;
};

struct RVMultiVoiceMeetingMember {
    RVVoIPAccount account;
    std::int64_t role = 0;
};

struct RVInterphoneMeetingMember {
    std::string number;
    std::int64_t role = 0;
    bool isOnline = false;
    bool isMic = false;
};

// Kinds 201 to 206.
struct RVInterphoneMeetingMsg {
    std::uint32_t type = 0;
    std::string interphoneId;
    std::string dateCreated;
    std::string fromVoip;
    std::optional<std::string> voip;                  // kinds 205 and 206
    std::optional<std::vector<std::string>> joinArr;  // kind 202
    std::optional<std::vector<std::string>> exitArr;  // kind 203
};

// Kinds 301 to 306.
struct RVMultiVoiceMeetingMsg {
    std::uint32_t type = 0;
    std::string roomNo;
    std::optional<std::vector<RVVoIPAccount>> joinArr;  // kind 301
    std::optional<std::vector<RVVoIPAccount>> exitArr;  // kind 302
    std::optional<RVVoIPAccount> who;                   // kind 304
    std::optional<std::vector<std::string>> refuseArr;  // kind 306
};

#pragma once
// The group models: a group, a member's card, the message options, the
// search, and the group notices (kinds 0 to 8) the service pushes.

#include <cstdint>
#include <map>
#include <memory>
#include <string>

struct RVGroup {
    std::string groupId;  // group ids begin with "g"
    std::string name;
    std::string owner;
    std::string createdTime;
    std::string declared;
    std::string province;
    std::string city;
    std::string remark;
    std::int64_t memberCount = 0;
    std::uint32_t mode = 0;  // join permission: 1 anyone joins, 2 the owner approves
    std::uint32_t type = 0;
    std::uint32_t scope = 0;
    bool isNotice = true;
    bool isPushAPNS = true;
    bool isDismiss = false;
};

struct RVGroupMember {
    std::string memberId;
    std::string display;
    std::string tel;
    std::string mail;
    std::string remark;
    std::int64_t role = 3;         // 1 owner, 2 administrator, 3 member
    std::int64_t sex = 1;          // 2 female, any other value male
    std::int64_t speakStatus = 1;  // 2 forbidden to speak
};

struct RVGroupOption {
    std::string groupId;
    bool isNotice = true;
    bool isPushAPNS = true;
};

struct RVGroupMatch {
    std::uint32_t searchType = 0;  // 1 exact by id, 2 fuzzy by name (0 becomes 2)
    std::string keywords;
};

// A group notice; messageType tells the kind and the class.
class RVGroupNoticeMessage {
public:
    enum Kind : std::uint32_t {
        Dismiss = 0,
        Invited = 1,
        Proposed = 2,
        Joined = 3,
        Quit = 4,
        Removed = 5,
        InviteAnswered = 6,
        JoinAnswered = 7,
        Modified = 8,
    };
    virtual ~RVGroupNoticeMessage() = default;

    std::uint32_t messageType = Dismiss;
    std::string groupId;
    std::string groupName;
    std::string sender;
    std::string dateCreated;
    bool isRead = false;
};

class RVDismissGroupMsg : public RVGroupNoticeMessage {};

class RVInviterMsg : public RVGroupNoticeMessage {
public:
    std::string admin;
    std::string nickName;
    std::string declared;
    std::int64_t confirm = 0;  // 1 waits for consent, 0 added directly, 2 answered
};

class RVProposerMsg : public RVGroupNoticeMessage {
public:
    std::string proposer;
    std::string nickName;
    std::string declared;
    std::int64_t confirm = 1;
};

class RVJoinGroupMsg : public RVGroupNoticeMessage {
public:
    std::string member;
    std::string nickName;
    std::string declared;
};

class RVQuitGroupMsg : public RVGroupNoticeMessage {
public:
    std::string member;
    std::string nickName;
};

class RVRemoveMemberMsg : public RVGroupNoticeMessage {
public:
    std::string member;
    std::string nickName;
};

// confirm 2: agreed; any other value: refused.
class RVReplyInviteGroupMsg : public RVGroupNoticeMessage {
public:
    std::string admin;
    std::string member;
    std::string nickName;
    std::int64_t confirm = 0;
};

class RVReplyJoinGroupMsg : public RVGroupNoticeMessage {
public:
    std::string admin;
    std::string member;
    std::string nickName;
    std::int64_t confirm = 0;
};

class RVModifyGroupMsg : public RVGroupNoticeMessage {
public:
    std::string member;
    std::map<std::string, std::string> modifyDic;
};

#pragma once
// The text and portrait of a group notice's row, by its kind (0 to 8), and
// whether it waits for the signed-in account's answer.

#include "clientlib/RVGroup.h"

#include <string>

namespace groups {

// The display name of an account: its name as the messaging core knows it;
// when that is the account itself or empty, the nick name when there is one.
std::string getMemberName(const std::string& account, const std::string& nickName);
// The group's name from the local group table, else the notice's, else the id.
std::string getGroupName(const std::string& groupId, const std::string& groupName);

struct NoticeRow {
    std::string text;
    std::string portrait;      // image name; empty: unchanged
    std::int64_t confirm = 0;  // 0 no state, 2 answered, other values waiting
};
NoticeRow noticeRow(const RVGroupNoticeMessage& notice);

// A request to join not yet answered, or an invitation waiting for consent.
bool waitsForAnswer(const RVGroupNoticeMessage& notice);

}  // namespace groups

/*
 * Turns a group notice into the sentence, portrait and answer state of its row, and decides
 * whether a tap on it offers an answer. noticeRow chooses by messageType and then casts to the
 * matching message class to reach its fields. The names in the sentence come from getMemberName
 * and getGroupName, which fall back step by step to the bare id, so a row names its member and
 * group even when no name is known.
 */
#include "messaging/groups/GroupNoticeTexts.h"

#include "messaging/DemoGlobalClass.h"
#include "messaging/IMMsgDBAccess.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace groups {

namespace {

std::string reasonSuffix(const std::string& declared) { return declared.empty() ? "" : ",理由:" + declared; }

// Uses the same value as an agreeing answer, 2; any other value reads as a refusal.
std::string answerWord(std::int64_t confirm) { return confirm == 2 ? "同意" : "拒绝"; }

// The changed fields as JSON without blanks or line breaks.
std::string changeText(const std::map<std::string, std::string>& changes) {
    // dump() without an indent is already compact and lists the keys in the map's order, so the
    // erasing below acts on blanks inside the keys and values: {"name":"my group"} becomes
    // {"name":"mygroup"}.
    std::string text = nlohmann::json(changes).dump();
    std::erase_if(text, [](char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; });
    return text;
}

std::string portraitOf(const std::string& account) {
    return DemoGlobalClass::sharedInstance().getOtherImageWithPhone(account);
}

}  // namespace

std::string getMemberName(const std::string& account, const std::string& nickName) {
    const std::string name = DemoGlobalClass::sharedInstance().getOtherNameWithPhone(account);
    // A name equal to the account means no real name is known. With account "100", looked-up name
    // "100" and nick name "Li" the result is "Li"; without the nick name it is "100".
    if (!name.empty() && name != account) return name;
    return nickName.empty() ? account : nickName;
}

std::string getGroupName(const std::string& groupId, const std::string& groupName) {
    // An empty stored name counts as none, so the notice's own name still gets its chance before
    // the id.
    if (auto stored = IMMsgDBAccess::sharedInstance().getGroupNameOfId(groupId); stored && !stored->empty())
        return *stored;
    return groupName.empty() ? groupId : groupName;
}

NoticeRow noticeRow(const RVGroupNoticeMessage& notice) {
    const std::string group = getGroupName(notice.groupId, notice.groupName);
    const auto quoted = [](const std::string& text) { return "\"" + text + "\""; };
    // The kind and the class of the notice must agree. When the cast fails the case breaks out to
    // the empty row at the end, so a mismatched notice gives an empty text instead of a wrong
    // read.
    switch (notice.messageType) {
    case RVGroupNoticeMessage::Dismiss: return {"讨论组" + quoted(group) + "被解散", "group_head", 0};
    case RVGroupNoticeMessage::Invited:
        // Invitations and requests to join pass on their confirm value; the other kinds return 0
        // because their rows carry no answer state.
        if (auto invited = dynamic_cast<const RVInviterMsg*>(&notice))
            return {quoted(getMemberName(invited->admin, invited->nickName)) + "邀请您加入" + quoted(group) + "讨论组" +
                        reasonSuffix(invited->declared),
                    portraitOf(invited->admin), invited->confirm};
        break;
    case RVGroupNoticeMessage::Proposed:
        if (auto asked = dynamic_cast<const RVProposerMsg*>(&notice))
            return {quoted(getMemberName(asked->proposer, asked->nickName)) + "申请加入讨论组" + quoted(group) +
                        reasonSuffix(asked->declared),
                    portraitOf(asked->proposer), asked->confirm};
        break;
    case RVGroupNoticeMessage::Joined:
        if (auto joined = dynamic_cast<const RVJoinGroupMsg*>(&notice))
            return {quoted(getMemberName(joined->member, joined->nickName)) + "加入讨论组" + quoted(group),
                    portraitOf(joined->member), 0};
        break;
    case RVGroupNoticeMessage::Quit:
        if (auto quit = dynamic_cast<const RVQuitGroupMsg*>(&notice))
            return {quoted(getMemberName(quit->member, quit->nickName)) + "退出讨论组" + quoted(group),
                    portraitOf(quit->member), 0};
        break;
    case RVGroupNoticeMessage::Removed:
        if (auto removed = dynamic_cast<const RVRemoveMemberMsg*>(&notice))
            return {quoted(getMemberName(removed->member, removed->nickName)) + "被移除讨论组" + quoted(group),
                    portraitOf(removed->member), 0};
        break;
    case RVGroupNoticeMessage::InviteAnswered:
        // Here confirm is the answer somebody gave, so it goes into the wording through answerWord
        // and not into the row's state.
        if (auto answer = dynamic_cast<const RVReplyInviteGroupMsg*>(&notice))
            return {quoted(getMemberName(answer->member, answer->nickName)) + answerWord(answer->confirm) + "讨论组" +
                        quoted(group) + "的邀请加入",
                    portraitOf(answer->member), 0};
        break;
    case RVGroupNoticeMessage::JoinAnswered:
        if (auto answer = dynamic_cast<const RVReplyJoinGroupMsg*>(&notice))
            return {"讨论组" + quoted(group) + answerWord(answer->confirm) +
                        quoted(getMemberName(answer->member, answer->nickName)) + "的加入申请",
                    portraitOf(answer->member), 0};
        break;
    case RVGroupNoticeMessage::Modified:
        // The message is given no nick name here, so an unknown member shows as the account.
        if (auto modified = dynamic_cast<const RVModifyGroupMsg*>(&notice))
            return {quoted(getMemberName(modified->member, "")) + "修改讨论组" + quoted(group) +
                        "信息:" + changeText(modified->modifyDic),
                    portraitOf(modified->member), 0};
        break;
    default: break;
    }
    return {};
}

bool waitsForAnswer(const RVGroupNoticeMessage& notice) {
    // The two kinds differ: a request to join waits with any value but 2, an invitation only with
    // exactly 1. Both stop waiting once the value is set to 2.
    if (auto asked = dynamic_cast<const RVProposerMsg*>(&notice)) return asked->confirm != 2;
    if (auto invited = dynamic_cast<const RVInviterMsg*>(&notice)) return invited->confirm == 1;
    return false;
}

}  // namespace groups

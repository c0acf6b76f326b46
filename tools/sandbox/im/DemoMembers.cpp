/*
 * Picks fixed Chinese texts by a running count and dresses a member's text as a StoredMessage for
 * the asker; the caller adds the id and date and delivers it.
 */
#include "tools/sandbox/im/DemoMembers.h"

#include <iterator>

#include <nlohmann/json.hpp>

namespace sandbox::im {

namespace {

const char* const kMemberAnswers[] = {
    "好的，收到了，谢谢您！",
    "我今天早上的血糖是6.8，您看正常吗？",
    "药我都按时在吃，最近感觉还不错。",
    "请问下次复查是什么时候？",
};

const char* const kDeskAnswers[] = {
    "已收到您的问题，我们正在为您查询，请稍候。",
    "建议您按医嘱按时服药，如有不适请及时就医。",
    "请问还有其他可以帮您的吗？",
};

}  // namespace

StoredMessage demonstrationAnswer(const Account& member, const std::string& asker, std::size_t count) {
    StoredMessage answer;
    // Account and receiver are both the asker, since the message is one the asker gets.
    answer.account = asker;
    answer.sender = member.name;
    answer.receiver = asker;
    // The count wraps round the table: with four texts, count 5 gives index 1, the second text.
    answer.content = kMemberAnswers[count % std::size(kMemberAnswers)];
    answer.userData = nlohmann::json{{"head_url", ""},
                                     {"user_name", member.displayName},
                                     {"user_id", std::to_string(member.userId)},
                                     {"telephone", member.telephone}}
                          .dump();
    answer.senderNickname = member.displayName;
    return answer;
}

std::string deskGreeting() { return "您好，我是在线客服，请问有什么可以帮您？"; }

std::string deskAnswer(std::size_t count) { return kDeskAnswers[count % std::size(kDeskAnswers)]; }

}  // namespace sandbox::im

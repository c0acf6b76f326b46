// The customer-service channel with its scripted desk: starting a
// consultation is answered with a command (an agent takes it) and, after the
// reply delay, a greeting; every text to the desk gets an answer after the
// delay; finishing is answered with a command. The desk's messages are stored
// in the user's sequence with event 53, so that they are synchronised like
// any other; the commands are only pushed.

#include <memory>

#include "ZKQEventData.pb.h"
#include "tools/sandbox/im/DemoMembers.h"
#include "tools/sandbox/im/Handlers.h"
#include "tools/sandbox/im/ImLog.h"

namespace sandbox::im {

namespace {

constexpr std::uint32_t kDeskType = 126;
constexpr std::uint32_t kStart = 1;
constexpr std::uint32_t kFinish = 2;
constexpr std::uint32_t kText = 3;
constexpr const char* kAgentAccount = "kf001";
constexpr std::uint32_t kAgentId = 1001;

struct Desk {
    std::size_t answers = 0;
};

void pushCommand(Hub& hub, const std::string& account, std::uint32_t event) {
    ZKQDataInner command;
    command.set_zkqevent(event);
    command.set_msgdatecreated(hub.dateNow());
    command.set_osunityaccount(hub.options.deskAccount);
    command.set_useraccount(account);
    command.set_chantype("im");
    command.set_agentaccount(kAgentAccount);
    command.set_agentid(kAgentId);
    hub.push(account, kDeskType, command, true);
}

void answerLater(Hub& hub, const std::string& account, std::string text) {
    hub.after(std::chrono::milliseconds(hub.options.limits.replyDelayMs), [&hub, account, text = std::move(text)] {
        StoredMessage answer;
        answer.account = account;
        answer.msgId = hub.newMessageId();
        answer.sender = hub.options.deskAccount;
        answer.receiver = account;
        answer.content = text;
        answer.dateCreated = hub.dateNow();
        answer.senderNickname = "在线客服";
        answer.deskEvent = kDeskMessageEvent;
        hub.deliver(std::move(answer));
    });
}

void handle(Desk& desk, ImRequest& request) {
    ZKQDataInner event;
    if (!request.read(event)) return;
    Hub& hub = request.hub;
    if (event.osunityaccount() != hub.options.deskAccount) return request.reply(code::kUnknownAccount);
    const std::string& account = request.account();
    switch (event.zkqevent()) {
    case kStart:
        request.reply(code::kOk);
        pushCommand(hub, account, kStart);
        answerLater(hub, account, deskGreeting());
        imLog("desk consultation started by " + account);
        break;
    case kText:
        if (event.msgdata_size() == 0) return request.reply(code::kBadRequest);
        request.reply(code::kOk);
        answerLater(hub, account, deskAnswer(desk.answers++));
        imLog("desk message from " + account + " (" + std::to_string(event.msgdata(0).msgcontent().size()) + " bytes)");
        break;
    case kFinish:
        request.reply(code::kOk);
        pushCommand(hub, account, kFinish);
        imLog("desk consultation finished by " + account);
        break;
    default: request.reply(code::kBadRequest);
    }
}

}  // namespace

void addDeskHandlers(Dispatch& dispatch) {
    auto desk = std::make_shared<Desk>();
    dispatch.add(kDeskType, [desk](ImRequest& request) { handle(*desk, request); });
}

}  // namespace sandbox::im

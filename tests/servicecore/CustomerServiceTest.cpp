// The customer-service channel through the flat interface and the fake
// service: the requests of type 126, plain and scrambled, their replies, and
// the desk's pushed messages and commands.

#include <gtest/gtest.h>

#include "ZKQEventData.pb.h"
#include "tests/servicecore/ClientFixture.h"

namespace {

// The three valid requests, each with the call that makes it, the payload expected on the wire and
// the slot that reports its result. Several tests share the table, and one of them relies on its
// order.
std::vector<RequestCase> deskCases() {
    std::vector<RequestCase> cases;
    ZKQDataInner start;
    start.set_zkqevent(1);
    start.set_osunityaccount("abc");
    cases.push_back({"start", 126, [](std::uint32_t* n) { return KWBClient::sendZkqMessage(n, 1, "abc", nullptr); },
                     codec(start), "onSendZkqMessage", ""});
    ZKQDataInner finish;
    finish.set_zkqevent(2);
    finish.set_osunityaccount("abc");
    // Event 2 takes no text: the call passes one, but the expected payload has no message body.
    cases.push_back({"finish", 126, [](std::uint32_t* n) { return KWBClient::sendZkqMessage(n, 2, "abc", "ignored"); },
                     codec(finish), "onSendZkqMessage", ""});
    ZKQDataInner text;
    text.set_zkqevent(3);
    text.set_osunityaccount("abc");
    // Only event 3 carries a body, and its text goes out as message type 1.
    MSGDataInner* body = text.add_msgdata();
    body->set_msgtype(1);
    body->set_msgcontent("hi");
    cases.push_back({"text", 126, [](std::uint32_t* n) { return KWBClient::sendZkqMessage(n, 3, "abc", "hi"); },
                     codec(text), "onSendZkqMessage", ""});
    return cases;
}

class CustomerServiceTest : public ClientFixture {};

TEST_F(CustomerServiceTest, RequestsSendTheirEventAndReportTheReply) {
    loginAndWait();
    expectRequestCases(deskCases());
    // The three payloads as the service reads them.
    auto sent = requestsOf(126);
    // Indexes 0 and 6 below depend on how many requests expectRequestCases sends per case.
    // Changing that helper, or adding a case ahead of the text, moves them.
    ASSERT_GE(sent.size(), 7u);
    // Literal bytes rather than codec output, so a change made alike in codec and library still
    // shows. The first byte is the length of the rest: 7 of 8 bytes here, 15 of 16 in the text
    // case.
    EXPECT_EQ(sent[0].plainData, std::string("\x07\x08\x01\x2A\x03\x61\x62\x63", 8));
    EXPECT_EQ(sent[6].plainData, std::string("\x0F\x08\x03\x2A\x03\x61\x62\x63\x32\x06\x08\x01\x12\x02\x68\x69", 16));
}

TEST_F(CustomerServiceTest, EachRequestGetsOneLocalResultWhenUnsentOrUnanswered) {
    expectOneLocalResultEach(deskCases());
}

TEST_F(CustomerServiceTest, RequestsBeforeInitialisationAnswer171003) { expectNotInitialised(deskCases()); }

TEST_F(CustomerServiceTest, RefusesUnknownEventsAndMissingTexts) {
    // Each entry breaks a single rule: the event must be 1 to 3, the account must be present and
    // not empty, and event 3 also needs a text. A null text is fine for event 1, as the start case
    // shows.
    expectRefused({
        {"event 4", [](std::uint32_t* n) { return KWBClient::sendZkqMessage(n, 4, "abc", "hi"); }},
        {"event 0", [](std::uint32_t* n) { return KWBClient::sendZkqMessage(n, 0, "abc", "hi"); }},
        {"no account", [](std::uint32_t* n) { return KWBClient::sendZkqMessage(n, 1, nullptr, nullptr); }},
        {"empty account", [](std::uint32_t* n) { return KWBClient::sendZkqMessage(n, 3, "", "hi"); }},
        {"text without content", [](std::uint32_t* n) { return KWBClient::sendZkqMessage(n, 3, "abc", nullptr); }},
        {"empty text", [](std::uint32_t* n) { return KWBClient::sendZkqMessage(n, 3, "abc", ""); }},
    });
}

// With the encrypt switch on the payload is zero-filled to whole blocks of 8
// and scrambled; protoencrypt holds its plain length.
TEST_F(CustomerServiceTest, TheEncryptSwitchScramblesThePayload) {
    loginAndWait();
    ASSERT_EQ(KWBClient::setEncryptEnabled(1), 0);
    // The lengths cover both sides of the rounding. With "hi" the payload has 19 bytes and is
    // filled up to 24; with "exactly" it has 24 already and gets no filling.
    for (const char* content : {"hi", "a text of more than eight bytes", "exactly"}) {
        std::uint32_t clientNo = 0;
        ASSERT_EQ(KWBClient::sendZkqMessage(&clientNo, 3, "desk-7", content), 0);
        EXPECT_EQ(recorder().waitFor("onSendZkqMessage", clientNo).reason, 200u);
        // Waiting for the reply first ensures that the service has received this request, so the
        // last one of type 126 is the one just sent.
        const fakeim::Received sent = requestsOf(126).back();
        ZKQDataInner plain;
        plain.set_zkqevent(3);
        plain.set_osunityaccount("desk-7");
        MSGDataInner* body = plain.add_msgdata();
        body->set_msgtype(1);
        body->set_msgcontent(content);
        const std::string expected = codec(plain);
        EXPECT_EQ(sent.envelope.protoencrypt(), expected.size()) << content;
        EXPECT_EQ(sent.envelope.protodata().size(), (expected.size() + 7) / 8 * 8) << content;
        // Compares only as many bytes as the plain payload has; with the filling included, the
        // strings could differ by length alone.
        EXPECT_NE(sent.envelope.protodata().substr(0, expected.size()), expected) << "scrambled";
        EXPECT_EQ(sent.plainData, expected) << "the service unscrambles it";
    }
}

// Sets both the user and the desk account, so the sender shown in the result reveals which of the
// two the library chose. The body is left to the caller, since its absence is a case of its own.
ZKQDataInner deskPush(std::uint32_t event) {
    ZKQDataInner push;
    push.set_zkqevent(event);
    push.set_useraccount("clerk01");
    push.set_osunityaccount("desk-7");
    return push;
}

// Message events reach the message slot, every other event the command
// slot; the sender is the desk for event 53 and for commands, the user
// otherwise.
TEST_F(CustomerServiceTest, PushedMessagesAndCommandsReachTheirSlots) {
    loginAndWait();
    ZKQDataInner full = deskPush(3);
    // A double cannot hold 2^62 + 1 exactly, so a version that passed through one would come out
    // changed. The check on the raw JSON text below looks for that.
    full.set_version((1ull << 62) + 1);
    full.set_msgdatecreated("2026-01-02 03:04:05");
    MSGDataInner* body = full.add_msgdata();
    body->set_msgtype(2);
    body->set_msgcontent("您好");
    body->set_msgfileurl("http://files/1");
    body->set_msgfilename("1.amr");
    body->set_mailtitle("Re");
    // A second body, of which nothing appears in the expected JSON: only the first one is
    // reported.
    full.add_msgdata()->set_msgtype(1);
    full.set_chantype("im");
    full.set_agentaccount("agent01");
    full.set_agentid(17);
    full.set_transagentid(18);
    full.set_userphone("13800000000");
    full.set_appid("not read");

    ZKQDataInner fromDesk = deskPush(53);
    fromDesk.add_msgdata()->set_msgtype(1);
    ZKQDataInner fromUser = deskPush(4);
    // Content that is set but empty must appear as an empty string, whereas the push from the desk
    // sets none and its JSON has no such member.
    fromUser.add_msgdata()->set_msgcontent("");
    fromUser.mutable_msgdata(0)->set_msgtype(1);
    ZKQDataInner withoutBody = deskPush(5);
    ZKQDataInner command = deskPush(7);
    command.set_agentid(17);
    ZKQDataInner commandWithBody = deskPush(9);
    commandWithBody.add_msgdata()->set_msgtype(4);

    fake.pushMessage(126, full, true);
    fake.pushMessage(126, withoutBody);
    fake.pushMessage(126, fromDesk);
    fake.pushMessage(126, fromUser);
    fake.pushMessage(126, command, true);
    fake.pushMessage(126, commandWithBody);

    // Event 9 is pushed last, so once it arrives the pushes before it have been dealt with and the
    // recorded calls can be counted. For commands, clientNo holds the event.
    recorder().waitFor([](const SlotCall& c) { return c.slot == "onReceiveZkqCmdMessage" && c.clientNo == 9; });
    std::vector<SlotCall> messages;
    std::vector<SlotCall> commands;
    for (const SlotCall& call : recorder().calls()) {
        if (call.slot == "onReceiveZkqMessage") messages.push_back(call);
        if (call.slot == "onReceiveZkqCmdMessage") commands.push_back(call);
    }
    ASSERT_EQ(messages.size(), 3u) << "a message without body reaches nothing";
    EXPECT_EQ(messages[0].version, (1ull << 62) + 1);
    EXPECT_EQ(compactJson(messages[0].text),
              R"({"version":4611686018427387905,"msgContent":"您好","msgType":2,"msgFileName":"1.amr",)"
              R"("msgFileUrl":"http://files/1","mailTitle":"Re","msgDateCreated":"2026-01-02 03:04:05",)"
              R"("msgSender":"clerk01","chanType":"im","agentAccount":"agent01","agentId":17,"transAgentId":18,)"
              R"("userPhone":"13800000000","zkqEvent":3})");
    EXPECT_EQ(rawMember(messages[0].text, "version"), "4611686018427387905") << "exact";
    EXPECT_EQ(compactJson(messages[1].text), R"({"version":0,"msgType":1,"msgSender":"desk-7","zkqEvent":53})");
    EXPECT_EQ(compactJson(messages[2].text),
              R"({"version":0,"msgContent":"","msgType":1,"msgSender":"clerk01","zkqEvent":4})");

    ASSERT_EQ(commands.size(), 2u);
    EXPECT_EQ(commands[0].clientNo, 7u);
    EXPECT_EQ(compactJson(commands[0].text), R"({"event":7,"msgSender":"desk-7","agentId":17})");
    // A command with a body reports the message type as well; agentId is missing here because the
    // push did not set it.
    EXPECT_EQ(compactJson(commands[1].text), R"({"event":9,"msgType":4,"msgSender":"desk-7"})");
}

TEST_F(CustomerServiceTest, PushesThatCannotBeReadReachNothing) {
    loginAndWait();
    ZKQDataInner bodyWithoutType = deskPush(3);
    bodyWithoutType.add_msgdata()->set_msgcontent("no type");
    std::string incomplete;
    // The message type is a required field, so the ordinary serialising call does not accept this
    // message; the partial one writes it as it is.
    bodyWithoutType.SerializePartialToString(&incomplete);
    ZKQDataInner marker = deskPush(11);

    // The payload is readable and would give command 7; the error code, which is not 200, is what
    // keeps it from the slot.
    fake.push(126, codec(deskPush(7)), false, 404001);
    fake.push(126, "", false, 200);
    // Puts the length in front by hand as a single byte, which is enough because the message is
    // short.
    fake.push(126, std::string(1, static_cast<char>(incomplete.size())) + incomplete, false, 200);
    // The length 3 is passed explicitly because the data ends in a zero byte, which a plain
    // literal would drop.
    fake.push(126, std::string("\x02\x2A\x00", 3), false, 200);  // an account but no event
    MsgLiteInner overlong;
    overlong.set_prototype(126);
    overlong.set_protoerrorcode(200);
    overlong.set_protodata(codec(deskPush(7)));
    // protoencrypt gives the plain length of scrambled data, so a value beyond the actual size
    // cannot be met and the push has to be dropped.
    overlong.set_protoencrypt(1000);  // more than the data holds
    fake.sendRaw(fakeim::FakeImService::frame(overlong));
    fake.pushMessage(126, marker);

    // Accepts any command, not just the marker: a push that wrongly got through would end the wait
    // too and then fail the check for event 11.
    recorder().waitFor([](const SlotCall& c) { return c.slot == "onReceiveZkqCmdMessage"; });
    std::size_t pushes = 0;
    for (const SlotCall& call : recorder().calls()) {
        if (call.slot == "onReceiveZkqCmdMessage" || call.slot == "onReceiveZkqMessage") {
            ++pushes;
            EXPECT_EQ(call.clientNo, 11u);
        }
    }
    // The marker alone arrived, which also shows that the unreadable pushes before it did not stop
    // the connection from receiving.
    EXPECT_EQ(pushes, 1u);
}

}  // namespace
